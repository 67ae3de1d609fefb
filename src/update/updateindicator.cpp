/*
 * Switches a label and button owned by the caller between two looks. Both methods set the text,
 * style, tooltip and visibility, so either can follow the other in any order.
 */
#include "update/updateindicator.h"

#include "app/buildconfig.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

void UpdateIndicator::showOffer(QLabel *label, QPushButton *button, const QString &latestVersion)
{
    const QString running = QString::fromLatin1(appVersion);
    // The version comes from the release host.
    label->setTextFormat(Qt::PlainText);
    // Both places are filled in one pass, so a percent sign in either version is not taken for a
    // marker; 1.2 and 1.3 give "v1.2→v1.3".
    label->setText(QStringLiteral("v%1→v%2").arg(running, latestVersion));
    label->setStyleSheet(QStringLiteral(
            "QLabel {     color: #FF9F0A;     font-size: 12px;     font-weight: 500;     "
            "padding: 2px 6px;     background-color: rgba(255, 159, 10, 0.1);     "
            "border-radius: 4px; }"));
    // The versions go in after the lookup, so one translation entry serves them all.
    label->setToolTip(QCoreApplication::translate(
                              "MainWindow", "当前版本: %1\n服务器版本: %2\n点击右侧图标下载更新")
                              .arg(running, latestVersion));
    label->show();
    button->show();
}

void UpdateIndicator::showUpToDate(QLabel *label, QPushButton *button)
{
    const QString running = QString::fromLatin1(appVersion);
    label->setText(QStringLiteral("v%1").arg(running));
    label->setStyleSheet(QStringLiteral(
            "QLabel {     color: #8E8E93;     font-size: 12px;     font-weight: 500;     "
            "padding: 2px 6px;     background-color: rgba(142, 142, 147, 0.1);     "
            "border-radius: 4px; }"));
    label->setToolTip(
            QCoreApplication::translate("MainWindow", "当前版本: %1（已是最新）").arg(running));
    label->show();
    button->hide();
}
