#include "widgets/jobprogress.h"

#include <QCoreApplication>
#include <QEvent>
#include <QProgressDialog>
#include <QWidget>

namespace {

// What a modal dialog keeps from the window under it.
bool isUserInput(const QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        return true;
    default:
        return false;
    }
}

} // namespace

JobProgress::JobProgress(QWidget *parent, const QString &label, const QString &cancelText)
{
    // A window nobody sees (a run from the command line) gets no dialog either.
    if (!parent || !parent->isVisible())
        return;
    window = parent->window();
    dialog = std::make_unique<QProgressDialog>(label, cancelText, 0, 1, parent);
    // The program's name, not the command's: the save dialog before it bore that one.
    dialog->setWindowTitle(window->windowTitle());
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setMinimumDuration(showAfterMs);
    // The dialog lives exactly as long as the job: it neither hides nor rewinds on its own.
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    connect(dialog.get(), &QProgressDialog::canceled, this, &JobProgress::cancelled);
    // The value at the minimum starts the dialog's clock, from which it judges the job's length.
    dialog->setValue(0);
    QCoreApplication::instance()->installEventFilter(this);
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

bool JobProgress::eventFilter(QObject *watched, QEvent *event)
{
    if (!isUserInput(event) || !watched->isWidgetType() || !window
        || static_cast<QWidget *>(watched)->window() != window)
        return false;
    // An override taken keeps a shortcut from firing; the key itself is then dropped too.
    event->accept();
    return true;
}
