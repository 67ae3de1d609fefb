/*
 * Builds a scroll through a chat as a series of overlapping captures, together with the picture a
 * perfect join must give, then times the stages of joining them. The constructor writes all the
 * pictures to disk, and measure reads them back from the stored paths, so the directory has to
 * outlive the calls. Decoding and searching are timed apart, while the join is timed as a whole,
 * from files to finished image.
 */
#include "joinbenchmark.h"

#include "document/imageloader.h"
#include "document/imagejoiner.h"
#include "document/imageseries.h"
#include "document/rowprofile.h"
#include "measuring.h"
#include "support/chatimage.h"

#include <QImage>
#include <QList>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

const int width = 1080;
const int screenHeight = 2340;
const int statusBar = 96;
const int inputBox = 210;
const int screens = 10;
// A thumb's scroll: a little more than half a screen of chat each time.
const int scroll = 1250;

// Draws a block at the left and four icons from the right edge, at x = 1000, 930, 860 and 790. The
// same bar goes into each capture, which gives the search fixed rows to find.
QImage bar(int height, QColor colour, QColor ink)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QPainter painter(&image);
    painter.fillRect(40, height / 3, 120, height / 3, ink);
    for (int icon = 0; icon < 4; ++icon)
        painter.fillRect(width - 80 - icon * 70, height / 3, 44, height / 3, ink);
    return image;
}

} // namespace

JoinBenchmark::JoinBenchmark(const QTemporaryDir &dir)
{
    // 2340 - 96 - 210 = 2034 rows of chat per capture. With a scroll of 1250, neighbours share 784
    // rows, and the whole chat has 1250 * 9 + 2034 = 13284.
    const int content = screenHeight - statusBar - inputBox;
    const QImage chat = makeChatImage(width, scroll * (screens - 1) + content, 11);
    const QImage top = bar(statusBar, QColor(237, 237, 237), QColor(20, 20, 20));
    const QImage bottom = bar(inputBox, QColor(247, 247, 247), QColor(120, 120, 120));
    for (int screen = 0; screen < screens; ++screen) {
        QImage capture(width, screenHeight, QImage::Format_RGB32);
        QPainter painter(&capture);
        painter.drawImage(0, 0, top);
        painter.drawImage(0, statusBar, chat.copy(0, screen * scroll, width, content));
        painter.drawImage(0, screenHeight - inputBox, bottom);
        painter.end();
        paths << dir.filePath(QStringLiteral("capture-%1.png").arg(screen + 1));
        capture.save(paths.last());
    }
    QImage expected(width, statusBar + chat.height() + inputBox, QImage::Format_RGB32);
    QPainter painter(&expected);
    painter.drawImage(0, 0, top);
    painter.drawImage(0, statusBar, chat);
    painter.drawImage(0, statusBar + chat.height(), bottom);
    painter.end();
    expectedPath = dir.filePath(QStringLiteral("expected.png"));
    expected.save(expectedPath);
}

JoinBenchmark::Figures JoinBenchmark::measure() const
{
    Figures figures;
    QList<QImage> decoded;
    // Clearing first keeps the list at one set of captures; the set from the last run is what the
    // search below works on.
    figures.decodeMs = bestMs(
            3, [&decoded] { decoded.clear(); },
            [this, &decoded] {
                for (const QString &path : paths)
                    decoded << ImageLoader::load(path).toImage();
            });
    figures.searchMs = bestMs(
            3, [] {},
            [&decoded] {
                std::vector<RowProfile> profiles;
                for (const QImage &capture : std::as_const(decoded))
                    profiles.emplace_back(capture);
                ImageJoiner::plan(profiles, true);
            });
    ImageSeries::Result result;
    figures.joinMs = bestMs(
            3, [] {}, [this, &result] { result = ImageSeries::join(paths, true); });
    const QImage joined = result.image.toImage();
    figures.joinedBytes = qint64(joined.width()) * joined.height() * 4;
    // QImage's comparison also demands equal formats, so the PNG read back is converted to RGB32
    // first.
    figures.exact = joined == QImage(expectedPath).convertToFormat(QImage::Format_RGB32);
    return figures;
}

int JoinBenchmark::measureMemory(const QStringList &paths)
{
    const qint64 before = peakResidentBytes();
    const ImageSeries::Result result = ImageSeries::join(paths, true);
    if (result.image.isNull())
        return 1;
    std::printf("%lld %lld\n", before, peakResidentBytes());
    return 0;
}
