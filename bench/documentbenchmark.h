#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>

class MainWindow;

/**
 * Drives the main window's own commands on one generated image and times them against the
 * references they must beat: the pixel-by-pixel rules and the bare decode.
 */
class DocumentBenchmark
{
public:
    struct Timing
    {
        double pagivoMs = 0;
        double referenceMs = 0;
        bool agrees = true;
    };

    /** \a image is also written to \a pngPath, from which the load is timed. */
    DocumentBenchmark(const QImage &image, const QString &pngPath);
    ~DocumentBenchmark();

    Timing snapping();
    /**
     * Snapping with the smart rule against the light-row rule, both in milliseconds per
     * break; agrees when the smart breaks are those of the pixel-by-pixel smart rule.
     */
    Timing smartSnapping();
    Timing trimming();
    Timing loading();

    /**
     * What a user waits for: open the PNG (decode, paginate, snap) and export the layout
     * to \a pdfPath, against the bare decode.
     */
    Timing wholeJob(bool fourUp, const QString &pdfPath);

    /** Exports the single layout of the loaded image to \a pdfPath; returns its time. */
    double exportPdf(const QString &pdfPath);
    /** The image rows each exported page shows, from the first page down. */
    QList<QRect> pageBands() const;

    /**
     * Converting the colours of the image in \a taggedPngPath, decoded, to sRGB as a load
     * does, against decoding the file; agrees when the colours were converted.
     */
    static Timing colourConversion(const QString &taggedPngPath);

    /**
     * The peak memory run in a process of its own: load, paginate, snap, trim and export.
     * Prints the peak resident size before and after.
     */
    static int measureMemory(const QString &pngPath, const QString &pdfPath);

private:
    void showImage();
    QList<double> pageHeights() const;
    /** The row a rule picks in a band, given the row that keeps the break where it is. */
    using BandRule = std::function<int(const QImage &band, double nominalRow)>;
    QList<double> literalSnapHeights(const BandRule &rule) const;

    QImage image;
    QString path;
    std::unique_ptr<MainWindow> window;
};
