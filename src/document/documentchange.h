#pragma once

#include "document/documentstate.h"

#include <QUndoCommand>

class Document;

/** One step on the document's undo stack: a command's state before and after it ran. */
class DocumentChange : public QUndoCommand
{
public:
    /**
     * A change of \a document from \a before to \a after, which it already shows. A
     * \a steppedBreak of 0 or more marks a keyboard move of that break: a run of them on one
     * break is one step.
     */
    DocumentChange(Document *document, DocumentState before, DocumentState after,
                   int steppedBreak = -1);

    void undo() override;
    void redo() override;
    int id() const override;
    bool mergeWith(const QUndoCommand *other) override;

private:
    Document *document;
    DocumentState before;
    DocumentState after;
    int steppedBreak;
    /** The document shows the state after: true when pushed, since the command already ran. */
    bool applied = true;
};
