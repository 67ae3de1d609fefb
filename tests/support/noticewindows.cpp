/*
 * Picks the visible UpdateDialog windows out of the application's top-level widgets; closing walks
 * a list gathered beforehand, not the live set of windows.
 */
#include "support/noticewindows.h"

#include "update/updatedialog.h"

#include <QApplication>

QList<UpdateDialog *> NoticeWindows::open()
{
    QList<UpdateDialog *> notices;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *notice = qobject_cast<UpdateDialog *>(widget); notice && notice->isVisible())
            notices.append(notice);
    }
    return notices;
}

void NoticeWindows::closeAll()
{
    for (UpdateDialog *notice : open())
        notice->close();
}
