/*
 * Undoes and redoes a command by restoring whole document states, and folds successive keyboard
 * moves of one break into one step.
 */
#include "document/documentchange.h"

#include "document/document.h"

#include <utility>

namespace {
const int keyboardBreakMove = 1;
}

DocumentChange::DocumentChange(Document *document, DocumentState before, DocumentState after,
                               int steppedBreak)
    : document(document)
    , before(std::move(before))
    , after(std::move(after))
    , steppedBreak(steppedBreak)
{
}

void DocumentChange::undo()
{
    document->restore(before);
    applied = false;
}

void DocumentChange::redo()
{
    // QUndoStack::push() calls redo() itself, so that first call must not restore anything.
    if (!applied)
        document->restore(after);
    applied = true;
}

int DocumentChange::id() const
{
    return steppedBreak >= 0 ? keyboardBreakMove : -1;
}

bool DocumentChange::mergeWith(const QUndoCommand *other)
{
    const auto *next = static_cast<const DocumentChange *>(other);
    if (next->steppedBreak != steppedBreak)
        return false;
    // The earliest before stays, so one undo takes back the whole run.
    after = next->after;
    // Moved down and back up again: nothing is left to undo.
    setObsolete(after == before);
    return true;
}
