#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

/**
 * The process's arguments as Qt strings, with every file they name still reachable. Qt reads
 * every name as UTF-8, so a name that is not (an old Latin-1 file, a name from a broken
 * archive) would decode to another name and its file could never be opened. On Linux such an
 * argument stands for a handle opened on the very bytes given, as the path /proc/self/fd/N,
 * which Qt opens like any other; the handles stay open as long as this object lives.
 */
class RawArguments
{
public:
    RawArguments(int argc, char **argv);
    ~RawArguments();
    RawArguments(const RawArguments &) = delete;
    RawArguments &operator=(const RawArguments &) = delete;

    /** Every argument, the program's own name first. */
    QStringList list() const { return arguments; }

    /**
     * The bytes given for each argument whose name Qt cannot spell, by the argument in
     * list(): a handle's path, or, for a name that opens nothing, its nearest spelling.
     */
    const QHash<QString, QByteArray> &unspelledNames() const { return unspelled; }

private:
    QString decode(const QByteArray &argument);

    QStringList arguments;
    QHash<QString, QByteArray> unspelled;
    std::vector<int> handles;
};
