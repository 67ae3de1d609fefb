#pragma once

#include <QString>

class QLabel;
class QPushButton;

/**
 * The looks of the update indicator in the main window's status bar: a version label and the
 * button that opens the download dialog. Its texts belong to the main window's translation.
 */
class UpdateIndicator
{
public:
    /** Orange "v<running>→v<latest>" pill with the button shown. */
    static void showOffer(QLabel *label, QPushButton *button, const QString &latestVersion);
    /** Grey "v<running>" pill with the button hidden. */
    static void showUpToDate(QLabel *label, QPushButton *button);
};
