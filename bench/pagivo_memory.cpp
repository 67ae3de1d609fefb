// Peak memory of opening a 1080 x 100000 screenshot: loading the PNG, cutting it into pages,
// snapping every break and trimming the borders, against the decoded image's size.
//
//   pagivo_memory               measure (writes the PNG first, in a process of its own)
//   pagivo_memory --write FILE  only write the PNG

#include "document/blankrowfinder.h"
#include "document/bordertrimmer.h"
#include "document/imageloader.h"
#include "document/pagegeometry.h"

#include "support/textimage.h"

#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

const int pageWidth = 1080;
const int pageLength = 100000;

// The process's peak resident memory in bytes so far, from /proc/self/status.
qint64 peakResidentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    // Files under /proc report a size of 0, so read to the end instead of by size.
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return -1;
}

double megabytes(qint64 bytes)
{
    return double(bytes) / (1024.0 * 1024.0);
}

// What opening the file does to the image: the work of loading, pagination with snapping,
// and one trim.
bool openAndTrim(const QString &path)
{
    const QPixmap pixmap = ImageLoader::load(path);
    if (pixmap.isNull())
        return false;
    const int pageHeight = PageGeometry::pageHeight(pixmap.width());
    const int pages = PageGeometry::pageCount(pixmap.width(), pixmap.height());
    for (int i = 0; i + 1 < pages; ++i) {
        const double band = 0.3 * pageHeight;
        const QRectF area(0, double(i + 1) * pageHeight - band / 2, pixmap.width(), band);
        BlankRowFinder::findBlankRow(pixmap.copy(area.toAlignedRect()).toImage());
    }
    return !BorderTrimmer::contentRect(pixmap.toImage()).isNull();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() == 3 && arguments.at(1) == QLatin1String("--write"))
        return makeTextImage(pageWidth, pageLength).save(arguments.at(2)) ? EXIT_SUCCESS
                                                                          : EXIT_FAILURE;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.png"));
    // Written by another process, so that making the picture does not count here.
    if (QProcess::execute(app.applicationFilePath(), {QStringLiteral("--write"), path}) != 0) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return EXIT_FAILURE;
    }

    const qint64 before = peakResidentBytes();
    if (!openAndTrim(path)) {
        std::fprintf(stderr, "loading or trimming failed\n");
        return EXIT_FAILURE;
    }
    const qint64 peak = peakResidentBytes();
    const qint64 decoded = qint64(pageWidth) * pageLength * 4;
    std::printf("decoded image      %8.1f MB\n", megabytes(decoded));
    std::printf("peak before load   %8.1f MB\n", megabytes(before));
    std::printf("peak after trim    %8.1f MB (%.2f x decoded; %.2f x counting only the work)\n",
                megabytes(peak), double(peak) / double(decoded),
                double(peak - before) / double(decoded));
    return EXIT_SUCCESS;
}
