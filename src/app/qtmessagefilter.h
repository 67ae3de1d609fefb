#pragma once

#include <QtGlobal>

/**
 * Decides which of Qt's own diagnostic messages reach standard error. Install before the
 * application object exists: the platform prints some while it starts.
 */
class QtMessageFilter
{
public:
    enum class Mode {
        /** The window: everything but the notices about the session Qt copes with itself. */
        Window,
        /** A run that writes PDFs: its report is its own lines, so only Qt's errors remain. */
        Export,
    };

    static void install(Mode mode);

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message);
    static bool isSessionNotice(const QString &message);

    static Mode mode;
    static QtMessageHandler previous;
};
