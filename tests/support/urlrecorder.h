#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

/**
 * Takes the place of the browser and the desktop shell: while it lives, every address of the
 * given schemes that the program hands to QDesktopServices::openUrl is recorded here instead
 * of being opened.
 */
class UrlRecorder : public QObject
{
    Q_OBJECT

public:
    explicit UrlRecorder(const QStringList &schemes = {QStringLiteral("file"),
                                                       QStringLiteral("http"),
                                                       QStringLiteral("https")},
                         QObject *parent = nullptr);
    ~UrlRecorder() override;

    QList<QUrl> urls;

public slots:
    void openUrl(const QUrl &url);

private:
    QStringList schemes;
};
