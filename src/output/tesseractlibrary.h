#pragma once

#include <tesseract/capi.h>

/**
 * The Tesseract library, loaded when the first page is to be read, so that the program runs
 * (without its text layer) where the library is missing.
 */
class TesseractLibrary
{
public:
    /** The loaded library, or null when it is not installed; safe from any thread. */
    static const TesseractLibrary *instance();

    decltype(&TessBaseAPICreate) create = nullptr;
    decltype(&TessBaseAPIDelete) destroy = nullptr;
    decltype(&TessBaseAPISetVariable) setVariable = nullptr;
    decltype(&TessBaseAPIInit2) init = nullptr;
    decltype(&TessBaseAPISetImage) setImage = nullptr;
    decltype(&TessBaseAPIRecognize) recognize = nullptr;
    decltype(&TessBaseAPIClear) clear = nullptr;
    decltype(&TessBaseAPIGetIterator) iterator = nullptr;
    decltype(&TessResultIteratorDelete) deleteIterator = nullptr;
    decltype(&TessResultIteratorGetPageIteratorConst) pageIterator = nullptr;
    decltype(&TessResultIteratorNext) next = nullptr;
    decltype(&TessResultIteratorGetUTF8Text) text = nullptr;
    decltype(&TessResultIteratorConfidence) confidence = nullptr;
    decltype(&TessPageIteratorIsAtBeginningOf) isAtBeginningOf = nullptr;
    decltype(&TessPageIteratorBoundingBox) boundingBox = nullptr;
    decltype(&TessDeleteText) deleteText = nullptr;
    decltype(&TessBaseAPIGetLoadedLanguagesAsVector) loadedLanguages = nullptr;
    decltype(&TessDeleteTextArray) deleteTextArray = nullptr;
    decltype(&TessMonitorCreate) createMonitor = nullptr;
    decltype(&TessMonitorDelete) deleteMonitor = nullptr;
    decltype(&TessMonitorSetCancelFunc) setCancelFunction = nullptr;
    decltype(&TessMonitorSetCancelThis) setCancelData = nullptr;

    /**
     * Keeps the engines used on the calling thread to that one thread. The pages are read in
     * parallel, an engine on each core; the engine's own OpenMP threads, four for each of
     * them, would only compete with the other engines. The runtime's limit from the
     * environment (OMP_THREAD_LIMIT) cannot serve: it is read once, when the runtime is
     * loaded, and Qt loads it before main() runs.
     */
    void useOneThread() const;

private:
    TesseractLibrary() = default;
    bool load();

    // Absent where the library was built without OpenMP.
    void (*setMaxActiveLevels)(int) = nullptr;
};
