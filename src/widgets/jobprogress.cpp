#include "widgets/jobprogress.h"

#include <QProgressDialog>

JobProgress::JobProgress(QWidget *parent, const QString &label, const QString &cancelText)
{
    // A window nobody sees (a run from the command line) gets no dialog either.
    if (!parent || !parent->isVisible())
        return;
    dialog = std::make_unique<QProgressDialog>(label, cancelText, 0, 1, parent);
    // The program's name, not the command's: the save dialog before it bore that one.
    dialog->setWindowTitle(parent->window()->windowTitle());
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setMinimumDuration(showAfterMs);
    // The dialog lives exactly as long as the job: it neither hides nor rewinds on its own.
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    // The value at the minimum starts the dialog's clock, from which it judges the job's length.
    dialog->setValue(0);
}

JobProgress::~JobProgress() = default;

bool JobProgress::advance(int done, int total)
{
    // The last step ends the job: a dialog shown now would only flash.
    if (!dialog || done >= total)
        return !wasCancelled();
    if (dialog->maximum() != total)
        dialog->setMaximum(total);
    dialog->setValue(done);
    return !dialog->wasCanceled();
}

bool JobProgress::wasCancelled() const
{
    return dialog && dialog->wasCanceled();
}
