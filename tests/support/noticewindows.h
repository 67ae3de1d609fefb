#pragma once

#include <QList>

class UpdateDialog;

/** The update notices on screen: the checker opens them as windows of their own. */
class NoticeWindows
{
public:
    static QList<UpdateDialog *> open();
    static void closeAll();
};
