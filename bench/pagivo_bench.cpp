// Break snapping and border trimming on a 1080 x 100000 page of text, each against the
// pixel-by-pixel rule it must match; prints how many times faster the library is.

#include "document/blankrowfinder.h"
#include "document/bordertrimmer.h"
#include "document/pagegeometry.h"

#include "support/literalrules.h"
#include "support/textimage.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

const QImage &page()
{
    static const QImage image = makeTextImage(1080, 100000);
    return image;
}

// The search band of every break, as snapping cuts it: 0.3 page heights centred on the
// break, clipped to the image.
const std::vector<QRect> &searchBands()
{
    static const std::vector<QRect> bands = [] {
        const QImage &image = page();
        const int pageHeight = PageGeometry::pageHeight(image.width());
        const int pages = PageGeometry::pageCount(image.width(), image.height());
        std::vector<QRect> result;
        for (int i = 0; i + 1 < pages; ++i) {
            const double band = 0.3 * pageHeight;
            const double edge = double(i + 1) * pageHeight;
            result.push_back(QRectF(0, edge - band / 2, image.width(), band).toAlignedRect()
                             & image.rect());
        }
        return result;
    }();
    return bands;
}

// Snapping copies each band out of the page and searches the copy at once; the copy is the
// same for both versions and is left out of the time.
template<int (*findBlankRow)(const QImage &)>
void snapAllBreaks(benchmark::State &state)
{
    for (auto _ : state) {
        for (const QRect &rect : searchBands()) {
            state.PauseTiming();
            const QImage band = page().copy(rect);
            state.ResumeTiming();
            benchmark::DoNotOptimize(findBlankRow(band));
        }
    }
    state.counters["breaks"] = double(searchBands().size());
}

template<QRect (*contentRect)(const QImage &)>
void trim(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(contentRect(page()));
}

BENCHMARK_TEMPLATE(snapAllBreaks, LiteralRules::findBlankRow)
        ->Name("snap/literal")
        ->Unit(benchmark::kMillisecond)
        ->MinTime(2);
BENCHMARK_TEMPLATE(snapAllBreaks, BlankRowFinder::findBlankRow)
        ->Name("snap/fast")
        ->Unit(benchmark::kMillisecond)
        ->MinTime(2);
BENCHMARK_TEMPLATE(trim, LiteralRules::contentRect)
        ->Name("trim/literal")
        ->Unit(benchmark::kMillisecond)
        ->MinTime(5);
BENCHMARK_TEMPLATE(trim, BorderTrimmer::contentRect)
        ->Name("trim/fast")
        ->Unit(benchmark::kMillisecond)
        ->MinTime(5);

// Remembers each benchmark's time per iteration so that the ratios can be printed.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            times[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }

    void printRatio(const std::string &task) const
    {
        const auto literal = times.find(task + "/literal");
        const auto fast = times.find(task + "/fast");
        if (literal != times.end() && fast != times.end())
            std::printf("%s: fast version %.1f times faster\n", task.c_str(),
                        literal->second / fast->second);
    }

private:
    std::map<std::string, double> times;
};

// The timings mean nothing unless both versions agree.
bool resultsAgree()
{
    for (const QRect &rect : searchBands()) {
        const QImage band = page().copy(rect);
        if (BlankRowFinder::findBlankRow(band) != LiteralRules::findBlankRow(band))
            return false;
    }
    return BorderTrimmer::contentRect(page()) == LiteralRules::contentRect(page());
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (!resultsAgree()) {
        std::fprintf(stderr, "the fast and the literal versions disagree\n");
        return EXIT_FAILURE;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("snap");
    reporter.printRatio("trim");
    benchmark::Shutdown();
    return EXIT_SUCCESS;
}
