#pragma once

#include "document/paper.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

/** What a run that writes PDFs without a window was asked to do. */
struct ExportOptions
{
    /** The images to convert, as given; for a name Qt cannot spell, a path to its file. */
    QStringList inputs;
    /** The bytes given for each input whose name Qt cannot spell, by its entry in inputs. */
    QHash<QString, QByteArray> inputNames;
    /** The PDF to write, or the folder to write one PDF per image into, as given. */
    QString output;
    bool outputIsFolder = false;
    bool fourUp = false;
    bool pageNumbers = false;
    /** Empty: the stored marginsc applies, as in the window. */
    std::optional<int> marginPercent;
    /** Empty: the stored papersize applies, else the system's paper, as in the window. */
    std::optional<Paper> paper;
    bool trim = false;
    bool noSnap = false;
    /** The smart break rule; otherwise the stored smartbreaks applies, as in the window. */
    bool smartBreaks = false;
    /** A text layer; otherwise the stored ocr applies, as in the window. */
    bool ocr = false;
    /** The text layer's languages; empty: the stored ocrlang applies, as in the window. */
    QString ocrLanguages;
    /** Only the failures are reported. */
    bool quiet = false;
    /** All inputs, in the order given, joined into one document and one PDF. */
    bool join = false;
    /** Joined images are stacked whole; otherwise the stored joinoverlap applies. */
    bool keepOverlaps = false;
};
