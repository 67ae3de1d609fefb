#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QProgressDialog;
class QWidget;

/**
 * Feedback for a job that runs step by step, such as the sheets of an export or a printout: a
 * progress dialog with a cancel button, modal to \a parent's window, that appears only once
 * the job looks like it will run longer than showAfterMs. Until then the window takes no
 * input either (clicks, keys, shortcuts, drops), as if the dialog were already up, so that a
 * job running on another thread while the events go through meets no command of the user's.
 * A job on the GUI thread lets the events through at every step once the dialog is shown, so
 * that the cancel button answers. A job for a hidden window runs without a dialog.
 */
class JobProgress : public QObject
{
    Q_OBJECT

public:
    /** How long, in milliseconds, a job must look like it will still run before the dialog shows.
     */
    static constexpr int showAfterMs = 500;

    /** The dialog bears the title of \a parent's window, \a label and a \a cancelText button. */
    JobProgress(QWidget *parent, const QString &label, const QString &cancelText);
    ~JobProgress() override;

    /** Whether the user cancelled the job (the button, Escape or closing the dialog). */
    bool wasCancelled() const;

public slots:
    /** Records that \a done of \a total steps are finished. Returns false once cancelled. */
    bool advance(int done, int total);

signals:
    /** The user cancelled the job. */
    void cancelled();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::unique_ptr<QProgressDialog> dialog;
    QPointer<QWidget> window;
};
