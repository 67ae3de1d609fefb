#pragma once

#include "update/releaseinfo.h"

#include <QDialog>
#include <QPixmap>

class QLabel;
class QPushButton;
class QTextBrowser;
class QUrl;

/**
 * The notice of a newer release: its version and notes, with the choices to open the
 * download page, be reminded at the next start or skip the version for good.
 */
class UpdateDialog : public QDialog
{
    Q_OBJECT

public:
    explicit UpdateDialog(const ReleaseInfo &info, QWidget *parent = nullptr);
    ~UpdateDialog() override;

    /** The release notes as HTML. The manifest's markup is rendered as far as
        ReleaseText::safeHtml() keeps it, each field capped to its length. */
    static QString buildReleaseNotesHtml(const ReleaseInfo &info);

    /** The 64 by 64 picture of the notice: a blue disc with a white arrow pointing up. */
    static QPixmap updateIconPixmap();

private slots:
    void onDownloadClicked();
    void onRemindLaterClicked();
    void onSkipVersionClicked();
    /** A link in the notes: web addresses open in the browser, anything else does nothing. */
    void onNotesLinkClicked(const QUrl &url);

private:
    void setupUi();
    void applyStyles();

    ReleaseInfo releaseInfo;
    QLabel *titleLabel = nullptr;
    QLabel *iconLabel = nullptr;
    QTextBrowser *notesBrowser = nullptr;
    QPushButton *downloadButton = nullptr;
    QPushButton *remindLaterButton = nullptr;
    QPushButton *skipVersionButton = nullptr;

    friend class tst_UpdateDialog;
    friend class tst_SimpleUpdater;
};
