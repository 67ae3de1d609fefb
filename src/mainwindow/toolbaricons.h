#pragma once

#include <optional>

/**
 * Sizes of the painted command icons. The scale s is the primary screen's logical DPI
 * divided by 96; an empty value means there is no primary screen.
 */
class ToolbarIcons
{
public:
    /** Icon size given to the tool bar: one pixel less than the painted pixmaps. */
    static int toolbarIconSize(std::optional<double> s);
    /** Side of the square pixmap every tool-bar icon is painted into. */
    static int iconPixelSize(std::optional<double> s);
};
