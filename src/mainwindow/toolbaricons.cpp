#include "mainwindow/toolbaricons.h"

int ToolbarIcons::toolbarIconSize(std::optional<double> s)
{
    return iconPixelSize(s) - 1;
}

int ToolbarIcons::iconPixelSize(std::optional<double> s)
{
    if (!s || *s <= 1.0)
        return 33;
    if (*s > 1.6 || *s >= 1.4)
        return 41;
    if (*s >= 1.15)
        return 37;
    return 33;
}
