#pragma once

#include "output/exportresult.h"
#include "output/interruptcleanup.h"

#include <QIODevice>
#include <QMutex>
#include <QTemporaryFile>

#include <functional>
#include <optional>
#include <vector>

/**
 * The encoded page bands of one export, kept in a temporary file beside the export's own
 * output rather than in memory. Encoders on worker threads append their streams a piece at
 * a time through a Writer; once every band is encoded, the PDF is written from the file one
 * band after another. The file is removed with the store, and by an interrupting signal
 * where it has a name (on Linux it usually has none, and goes with the process whatever
 * ends it).
 */
class BandStore
{
public:
    /** Sends a piece of a stream on; returns false to stop. */
    using Sink = std::function<bool(const char *data, qint64 size)>;

    /**
     * Buffers what an encoder writes and appends it to one band's stream in large pieces.
     * Safe to use on any one thread.
     */
    class Writer : public QIODevice
    {
    public:
        Writer(BandStore *store, qsizetype band);

        /** Appends what is left and closes; returns whether every byte written was stored. */
        bool finish();

    protected:
        qint64 readData(char *data, qint64 maxSize) override;
        qint64 writeData(const char *data, qint64 size) override;

    private:
        bool appendBuffered();

        BandStore *store;
        qsizetype band;
        QByteArray buffer;
        bool failed = false;
    };

    /** A store in a new temporary file in the folder of \a besideFile. */
    explicit BandStore(const QString &besideFile);

    /** Whether the temporary file could be made. */
    bool isOpen() const { return file.isOpen(); }
    /** Why the first append that failed did; a succeeded result while none has. */
    ExportResult failure() const;

    /** A new, empty band stream; its index counts the bands added from 0. */
    qsizetype addBand();
    /**
     * Appends \a size bytes to band \a band's stream. Safe to call from any thread; returns
     * false when the file cannot be written.
     */
    bool append(qsizetype band, const char *data, qint64 size);
    /** The bytes in band \a band's stream. */
    qint64 size(qsizetype band) const;
    /**
     * Sends band \a band's stream to \a sink in order. Returns false when the file cannot be
     * read or \a sink stops.
     */
    bool read(qsizetype band, const Sink &sink) const;

private:
    struct Piece
    {
        qint64 offset = 0;
        qint64 size = 0;
    };

    mutable QMutex mutex;
    // Declared before the file, so that the file is removed before the cleanup lets go.
    std::optional<InterruptCleanup> cleanup;
    mutable QTemporaryFile file;
    ExportResult firstFailure;
    qint64 end = 0;
    std::vector<std::vector<Piece>> bands;
};
