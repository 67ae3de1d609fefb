#pragma once

class QByteArray;
class QString;

// How the command line names a file in its messages. Each message is one line that a script
// may read, so a name that would break or disguise the line is written in double quotes with
// C escapes ("a\nb.png", "caf\xE9.png"), showing the very bytes of the name. Every other name
// is written as it is.

/** \a name, the bytes the system gave for a file's name, as a message shows it. */
QString shownName(const QByteArray &name);

/** \a path as a message shows it, in the platform's own separators. */
QString shownName(const QString &path);
