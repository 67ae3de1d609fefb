#include "update/releasenotesdocument.h"

#include <QByteArray>
#include <QImage>
#include <QUrl>
#include <QVariant>

ReleaseNotesDocument::ReleaseNotesDocument(QObject *parent)
    : QTextDocument(parent)
{
}

ReleaseNotesDocument::~ReleaseNotesDocument() = default;

QVariant ReleaseNotesDocument::loadResource(int type, const QUrl &name)
{
    // An invalid QVariant would send the document on to its own loader, which reads local
    // files, and an image that fails to decode is then tried as a file name: only a real,
    // empty picture ends the search. Kept, so that every later lookup ends at once.
    QVariant nothing = QByteArray();
    if (type == ImageResource) {
        QImage blank(1, 1, QImage::Format_ARGB32_Premultiplied);
        blank.fill(Qt::transparent);
        nothing = blank;
    }
    addResource(type, name, nothing);
    return nothing;
}
