#pragma once

#include <QString>
#include <QStringList>

/**
 * The documents opened last, newest first, kept in user.ini as the list `recent`. A file
 * appears once, under its absolute path.
 */
class RecentFiles
{
public:
    /** How many documents the list keeps. */
    static constexpr int limit = 10;

    /** \a files with \a path moved or added to the front, cut to the limit. */
    static QStringList withFile(QStringList files, const QString &path);

    /** The stored list, newest first. */
    static QStringList stored();
    /** Puts \a path at the front of the stored list. */
    static void add(const QString &path);
    /** Takes \a path out of the stored list. */
    static void remove(const QString &path);

private:
    static QString absolute(const QString &path);
    static void store(const QStringList &files);
};
