#pragma once

#include <QtGlobal>

/**
 * Shows the wait cursor over the whole program for as long as the object lives, so that work
 * which blocks the interface (loading, pagination, trimming) says so, and the cursor comes back
 * on every way out of it. Nested guards stack.
 */
class WaitCursor
{
public:
    WaitCursor();
    ~WaitCursor();

    Q_DISABLE_COPY_MOVE(WaitCursor)
};
