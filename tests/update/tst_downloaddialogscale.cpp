#include "update/downloadupdatedialog.h"

#include <QLayout>
#include <QTest>

// Runs on a screen of 144 logical DPI: the dialog follows the screen scale of 1.5.
class tst_DownloadDialogScale : public QObject
{
    Q_OBJECT

private slots:
    void followsTheScreenScale();
};

void tst_DownloadDialogScale::followsTheScreenScale()
{
    DownloadUpdateDialog dialog(
            {QStringLiteral("2.8.0"), QString(), QString(), QString(), QString()});
    QCOMPARE(dialog.size(), QSize(720, 870));
    QCOMPARE(dialog.font().pointSizeF(), 11.0);
    QCOMPARE(dialog.layout()->contentsMargins(), QMargins(45, 45, 45, 45));
    QCOMPARE(dialog.pos(), QPoint((1920 - 720) / 2, (1080 - 870) / 2));
}

QTEST_MAIN(tst_DownloadDialogScale)
#include "tst_downloaddialogscale.moc"
