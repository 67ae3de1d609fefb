#include "output/bandstore.h"

#include "output/outputtarget.h"
#include "output/writewhole.h"

#include <QMutexLocker>

#include <algorithm>
#include <vector>

namespace {

// What a Writer gathers before it appends, and what read() hands on at a time: large enough
// that the encoders rarely wait for each other on the file, small beside a band.
const qint64 pieceBytes = 64 * 1024;

} // namespace

BandStore::Writer::Writer(BandStore *store, qsizetype band)
    : store(store)
    , band(band)
{
    open(QIODevice::WriteOnly);
}

bool BandStore::Writer::finish()
{
    const bool stored = appendBuffered();
    close();
    return stored;
}

qint64 BandStore::Writer::readData(char *, qint64)
{
    return -1;
}

qint64 BandStore::Writer::writeData(const char *data, qint64 size)
{
    if (failed)
        return -1;
    // A large piece goes straight to the store: gathering it would only copy it.
    if (buffer.isEmpty() && size >= pieceBytes) {
        failed = !store->append(band, data, size);
        return failed ? -1 : size;
    }
    // One allocation for all the pieces, rather than one that grows with every piece.
    if (buffer.capacity() < pieceBytes)
        buffer.reserve(pieceBytes);
    buffer.append(data, qsizetype(size));
    if (buffer.size() >= pieceBytes && !appendBuffered())
        return -1;
    return size;
}

bool BandStore::Writer::appendBuffered()
{
    if (!failed && !buffer.isEmpty())
        failed = !store->append(band, buffer.constData(), buffer.size());
    buffer.resize(0);
    return !failed;
}

BandStore::BandStore(const QString &besideFile)
    : file(OutputTarget::hiddenTemplate(besideFile, QStringLiteral(".bands")))
{
    // Unbuffered, so that every append reaches the file or fails with the system's reason;
    // the pieces are large anyway. QFile's open() reaches the temporary file's own.
    const bool opened =
            static_cast<QFile &>(file).open(QIODevice::ReadWrite | QIODevice::Unbuffered);
    // Asking an unnamed file for its name would give it one: only a file that shows in its
    // folder is named to the cleanup.
    if (opened && file.exists())
        cleanup.emplace(file.fileName());
}

ExportResult BandStore::failure() const
{
    const QMutexLocker locker(&mutex);
    return firstFailure;
}

qsizetype BandStore::addBand()
{
    const QMutexLocker locker(&mutex);
    bands.emplace_back();
    return qsizetype(bands.size()) - 1;
}

bool BandStore::append(qsizetype band, const char *data, qint64 size)
{
    const QMutexLocker locker(&mutex);
    if ((file.pos() != end && !file.seek(end)) || !writeWhole(&file, data, size)) {
        if (firstFailure)
            firstFailure = ExportResult::fromWriteError(file);
        return false;
    }
    std::vector<Piece> &pieces = bands.at(size_t(band));
    // Pieces that follow each other in the file are one read later.
    if (!pieces.empty() && pieces.back().offset + pieces.back().size == end)
        pieces.back().size += size;
    else
        pieces.push_back({end, size});
    end += size;
    return true;
}

qint64 BandStore::size(qsizetype band) const
{
    const QMutexLocker locker(&mutex);
    qint64 total = 0;
    for (const Piece &piece : bands.at(size_t(band)))
        total += piece.size;
    return total;
}

bool BandStore::read(qsizetype band, const Sink &sink) const
{
    const QMutexLocker locker(&mutex);
    std::vector<char> chunk(static_cast<size_t>(pieceBytes));
    for (const Piece &piece : bands.at(size_t(band))) {
        if (!file.seek(piece.offset))
            return false;
        for (qint64 left = piece.size; left > 0;) {
            const qint64 read = file.read(chunk.data(), std::min(left, pieceBytes));
            if (read <= 0 || !sink(chunk.data(), read))
                return false;
            left -= read;
        }
    }
    return true;
}
