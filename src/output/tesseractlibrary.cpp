/*
 * Binds the Tesseract C functions at run time: one shared object holds a pointer for each, filled
 * by name from the dynamic library at the first request. Loading is all or nothing, apart from two
 * optional functions, one that silences Leptonica and one that limits OpenMP. A caller therefore
 * gets an object with its required pointers set, or null, and has a single pointer to check before
 * calling through it.
 */
#include "output/tesseractlibrary.h"

#include <QLibrary>

#include <leptonica/allheaders.h>

namespace {

const int libraryVersion = 5;

template<typename Function>
bool resolve(QLibrary &library, Function &function, const char *name)
{
    // Nothing checks this cast: the pointer's type, taken from the header, has to match the
    // function exported under the name.
    function = reinterpret_cast<Function>(library.resolve(name));
    return function != nullptr;
}

} // namespace

void TesseractLibrary::useOneThread() const
{
    // No level of parallel regions active: each runs on the thread that meets it.
    if (setMaxActiveLevels)
        setMaxActiveLevels(0);
}

const TesseractLibrary *TesseractLibrary::instance()
{
    // Threads that arrive together wait for one initialisation. A failure is remembered as well,
    // so a library installed later is found only after a restart.
    static TesseractLibrary *const library = [] {
        auto *loaded = new TesseractLibrary;
        if (loaded->load())
            return loaded;
        delete loaded;
        return static_cast<TesseractLibrary *>(nullptr);
    }();
    return library;
}

bool TesseractLibrary::load()
{
    // Kept loaded until the process ends: engines may live as long.
    static QLibrary library(QStringLiteral("tesseract"), libraryVersion);
    if (!library.load())
        return false;
    // Leptonica, Tesseract's image library, reports on stderr unless told to keep quiet.
    decltype(&setMsgSeverity) severity = nullptr;
    if (resolve(library, severity, "setMsgSeverity"))
        severity(L_SEVERITY_NONE);
    // The result is left out of the return value: without this symbol the pointer stays null and
    // useOneThread() does nothing.
    resolve(library, setMaxActiveLevels, "omp_set_max_active_levels");
    // The chain stops at the first missing name and leaves the later pointers null; instance()
    // then deletes the object.
    return resolve(library, create, "TessBaseAPICreate")
            && resolve(library, destroy, "TessBaseAPIDelete")
            && resolve(library, setVariable, "TessBaseAPISetVariable")
            && resolve(library, init, "TessBaseAPIInit2")
            && resolve(library, setImage, "TessBaseAPISetImage")
            && resolve(library, recognize, "TessBaseAPIRecognize")
            && resolve(library, clear, "TessBaseAPIClear")
            && resolve(library, iterator, "TessBaseAPIGetIterator")
            && resolve(library, deleteIterator, "TessResultIteratorDelete")
            && resolve(library, pageIterator, "TessResultIteratorGetPageIteratorConst")
            && resolve(library, next, "TessResultIteratorNext")
            && resolve(library, text, "TessResultIteratorGetUTF8Text")
            && resolve(library, confidence, "TessResultIteratorConfidence")
            && resolve(library, isAtBeginningOf, "TessPageIteratorIsAtBeginningOf")
            && resolve(library, boundingBox, "TessPageIteratorBoundingBox")
            && resolve(library, deleteText, "TessDeleteText")
            && resolve(library, loadedLanguages, "TessBaseAPIGetLoadedLanguagesAsVector")
            && resolve(library, deleteTextArray, "TessDeleteTextArray")
            && resolve(library, createMonitor, "TessMonitorCreate")
            && resolve(library, deleteMonitor, "TessMonitorDelete")
            && resolve(library, setCancelFunction, "TessMonitorSetCancelFunc")
            && resolve(library, setCancelData, "TessMonitorSetCancelThis");
}
