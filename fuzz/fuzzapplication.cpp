#include "fuzzapplication.h"

#include "app/buildconfig.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

QtMessageHandler qtHandler = nullptr;

// Warnings tell nothing a fuzzer acts on; a critical message or a fatal one is kept.
void keepSeriousMessages(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        qtHandler(type, context, text);
}

} // namespace

void FuzzApplication::ensure(const char *programName)
{
    if (QCoreApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qtHandler = qInstallMessageHandler(keepSeriousMessages);
    QStandardPaths::setTestModeEnabled(true);

    // QApplication keeps the argument count by reference: both outlive the run. The
    // fuzzer's own options are not the program's, so only the program name is passed on.
    static int argc = 1;
    static char *argv[] = {const_cast<char *>(programName), nullptr};
    static QApplication *const application = new QApplication(argc, argv);
    Q_UNUSED(application);
    QCoreApplication::setApplicationName(QStringLiteral("Pagivo"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(appVersion));
    QCoreApplication::setOrganizationName(QStringLiteral("norvane"));
    QCoreApplication::setOrganizationDomain(QString::fromLatin1(organizationDomain));
}

QString FuzzApplication::workFolder()
{
    // Removed when the run ends normally; a crash leaves it for the one who looks into it.
    static const QTemporaryDir folder;
    return folder.path();
}
