#include "app/rawarguments.h"

#include <QFile>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <unistd.h>
#endif

RawArguments::RawArguments(int argc, char **argv)
{
    // The program's own name is never opened as a file.
    if (argc > 0)
        arguments.append(QFile::decodeName(argv[0]));
    for (int i = 1; i < argc; ++i)
        arguments.append(decode(QByteArray(argv[i])));
}

RawArguments::~RawArguments()
{
#ifdef Q_OS_LINUX
    for (const int handle : handles)
        ::close(handle);
#endif
}

QString RawArguments::decode(const QByteArray &argument)
{
    const QString name = QFile::decodeName(argument);
    if (QFile::encodeName(name) == argument)
        return name;
    QString reachable = name;
#ifdef Q_OS_LINUX
    // O_PATH only names the file: a FIFO does not block, a device does nothing, and no
    // right to read is needed, so opening it here decides nothing the image loader decides.
    const int handle = ::open(argument.constData(), O_PATH | O_CLOEXEC);
    if (handle >= 0) {
        handles.push_back(handle);
        reachable = QStringLiteral("/proc/self/fd/%1").arg(handle);
    }
#endif
    unspelled.insert(reachable, argument);
    return reachable;
}
