#pragma once

#include <optional>

/** The screen scale s: the primary screen's logical DPI divided by 96. */
class ScreenScale
{
public:
    /** s of the primary screen, or nothing when there is no primary screen. */
    static std::optional<double> primary();
};
