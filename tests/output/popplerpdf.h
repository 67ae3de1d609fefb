#pragma once

#include <QImage>
#include <QList>
#include <QSize>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

/**
 * A PDF file read back the way a user's tools see it, through poppler's command-line
 * programs (pdfinfo, pdfimages, pdftoppm). Every query runs the program anew.
 */
class PopplerPdf
{
public:
    explicit PopplerPdf(const QString &fileName);

    /** The number of pages, or -1 when poppler cannot read the file. */
    int pageCount() const;
    /**
     * The entry \a key ("Title", "Creator", ...) of the document's information as pdfinfo
     * shows it, or an empty text when the document has none.
     */
    QString information(const QString &key) const;
    /** The size of page \a page (counted from 1) in points. */
    QSizeF pageSize(int page = 1) const;
    /** The pixel sizes of the images embedded in the file, in page order. */
    QList<QSize> imageSizes() const;
    /**
     * The horizontal resolution of each embedded image on its page in pixels per inch, as
     * poppler rounds it, in page order: higher for an image drawn smaller.
     */
    QList<int> imageResolutions() const;
    /** How each embedded image is stored ("jpeg", "image" for Flate, ...), in page order. */
    QStringList imageEncodings() const;
    /**
     * The embedded images of \a type as poppler decodes them, in page order: "image" for
     * the pictures, "smask" for their soft masks (their alpha).
     */
    QList<QImage> images(const QString &type = QStringLiteral("image")) const;
    /** A word of the text a viewer finds on a page, with its box in points from the top left. */
    struct Word
    {
        QString text;
        QRectF box;
        int page = 0;
    };

    /** The text a viewer searches and copies, as pdftotext reads it; pages end with a form feed. */
    QString text() const;
    /** The words of every page with their boxes, as pdftotext -bbox reads them. */
    QList<Word> words() const;
    /** The fonts the document uses, by name, as pdffonts lists them. */
    QStringList fonts() const;
    /** Page \a page (counted from 1) rendered at \a dpi. */
    QImage renderPage(int page, int dpi) const;

private:
    static QString run(const QString &program, const QStringList &arguments);

    QString file;
};
