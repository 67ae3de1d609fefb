/*
 * Spreads the pages over a thread pool of its own and gathers one layer for each. Tasks borrow
 * engines from a shelf that lasts for one call, while the calling thread counts finished tasks
 * through a semaphore, reports progress and decides when to stop. Atomic flags carry a stop or a
 * failure between them.
 */
#include "output/textrecognizer.h"

#include "output/ocrengine.h"

#include <QImage>
#include <QMutex>
#include <QSemaphore>
#include <QThreadPool>

#include <atomic>
#include <memory>
#include <utility>
#include <vector>

namespace {

const int progressIntervalMs = 100;

// Engines are slow to load: a task takes a free one, or makes one, and gives it back, so
// that there are never more than the pool's threads and each serves many pages.
class EngineShelf
{
public:
    explicit EngineShelf(QString languages)
        : languages(std::move(languages))
    {
    }

    std::unique_ptr<OcrEngine> take()
    {
        {
            const QMutexLocker lock(&mutex);
            if (!engines.empty()) {
                std::unique_ptr<OcrEngine> engine = std::move(engines.back());
                engines.pop_back();
                return engine;
            }
        }
        // Made outside the lock, so that a slow load does not hold up the other threads.
        return std::make_unique<OcrEngine>(languages);
    }

    void giveBack(std::unique_ptr<OcrEngine> engine)
    {
        const QMutexLocker lock(&mutex);
        engines.push_back(std::move(engine));
    }

private:
    const QString languages;
    QMutex mutex;
    std::vector<std::unique_ptr<OcrEngine>> engines;
};

} // namespace

TextRecognizer::TextRecognizer(QString languages)
    : names(languages.isEmpty() ? QStringLiteral("chi_sim+eng") : std::move(languages))
{
}

std::optional<QList<TextLayer>> TextRecognizer::recognize(const QList<QImage> &pages,
                                                          const Progress &progress) const
{
    // Sized beforehand: each task writes only its own element, which needs no lock as long as the
    // list is not resized.
    QList<TextLayer> layers(pages.size());
    EngineShelf shelf(names);
    std::atomic_bool stopped = false;
    std::atomic_bool failed = false;
    QSemaphore finished;
    QThreadPool pool;
    pool.setMaxThreadCount(QThread::idealThreadCount());
    const OcrEngine::Cancelled cancelled = [&stopped] { return stopped.load(); };
    for (qsizetype i = 0; i < pages.size(); ++i) {
        pool.start([&, i] {
            if (!stopped) {
                std::unique_ptr<OcrEngine> engine = shelf.take();
                if (engine->isReady())
                    layers[i] = engine->recognize(pages.at(i), cancelled);
                else
                    failed = true;
                shelf.giveBack(std::move(engine));
            }
            // Reached for skipped pages and failed engines too, as the loop below counts tasks,
            // not results.
            finished.release();
        });
    }
    const int total = int(pages.size());
    int done = 0;
    while (done < total && !failed) {
        if (finished.tryAcquire(1, progressIntervalMs))
            ++done;
        if (progress && !progress(done, total))
            stopped = true;
        if (stopped)
            break;
    }
    // A failure becomes a stop before the wait, so that engines still reading are cancelled. The
    // wait has to precede any return, since the tasks refer to these locals.
    stopped = stopped || failed;
    pool.waitForDone();
    if (stopped)
        return std::nullopt;
    return layers;
}
