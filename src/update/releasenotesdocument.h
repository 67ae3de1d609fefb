#pragma once

#include <QTextDocument>

/**
 * A text document for text from the release host. It never loads a resource: an image, a
 * style sheet or a page that the markup names, on disk or anywhere else, comes back empty.
 * A plain QTextDocument would read any local file named, /dev/zero included.
 */
class ReleaseNotesDocument : public QTextDocument
{
    Q_OBJECT

public:
    explicit ReleaseNotesDocument(QObject *parent = nullptr);
    ~ReleaseNotesDocument() override;

protected:
    QVariant loadResource(int type, const QUrl &name) override;
};
