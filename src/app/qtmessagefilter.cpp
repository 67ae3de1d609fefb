#include "app/qtmessagefilter.h"

#include <QString>

QtMessageFilter::Mode QtMessageFilter::mode = QtMessageFilter::Mode::Window;
QtMessageHandler QtMessageFilter::previous = nullptr;

void QtMessageFilter::install(Mode newMode)
{
    mode = newMode;
    const QtMessageHandler replaced = qInstallMessageHandler(&QtMessageFilter::handle);
    if (replaced != &QtMessageFilter::handle)
        previous = replaced;
}

void QtMessageFilter::handle(QtMsgType type, const QMessageLogContext &context,
                             const QString &message)
{
    if (isSessionNotice(message))
        return;
    if (mode == Mode::Export && (type == QtDebugMsg || type == QtInfoMsg || type == QtWarningMsg))
        return;
    previous(type, context, message);
}

bool QtMessageFilter::isSessionNotice(const QString &message)
{
    // Printed at every start in a container or a login without a session folder; Qt then
    // uses a private folder of its own, and nothing of ours needs the session's.
    return message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"));
}
