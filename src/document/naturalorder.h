#pragma once

#include <QStringList>

/**
 * The order in which people number their files: "shot-2.png" before "shot-10.png", and
 * letters compared regardless of case, as a file manager lists them.
 */
class NaturalOrder
{
public:
    /** \a paths ordered by their file names; equal names keep their order. */
    static QStringList sorted(QStringList paths);
};
