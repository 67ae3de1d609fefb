#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

/** The bytes of the file \a fileName; empty when it cannot be read. */
inline QByteArray contentsOf(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/** Writes \a contents to \a fileName, replacing it; returns whether all of it was written. */
inline bool writeFile(const QString &fileName, const QByteArray &contents)
{
    QFile file(fileName);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}
