#pragma once

#include <QString>

#include <memory>

class QProgressDialog;
class QWidget;

/**
 * Feedback for a job that runs step by step on the GUI thread, such as the sheets of an export
 * or a printout: a progress dialog with a cancel button, modal to \a parent's window, that
 * appears only once the job looks like it will run longer than showAfterMs. While it is shown,
 * every step lets the events through, so that the cancel button answers; before that nothing
 * but the job runs. A job for a hidden window runs without a dialog.
 */
class JobProgress
{
public:
    /** How long, in milliseconds, a job must look like it will still run before the dialog shows.
     */
    static constexpr int showAfterMs = 500;

    /** The dialog bears the title of \a parent's window, \a label and a \a cancelText button. */
    JobProgress(QWidget *parent, const QString &label, const QString &cancelText);
    ~JobProgress();

    /** Records that \a done of \a total steps are finished. Returns false once cancelled. */
    bool advance(int done, int total);

    /** Whether the user cancelled the job (the button, Escape or closing the dialog). */
    bool wasCancelled() const;

private:
    std::unique_ptr<QProgressDialog> dialog;
};
