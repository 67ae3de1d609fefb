#include "app/batchexporter.h"
#include "app/buildconfig.h"
#include "app/commandline.h"
#include "app/config.h"
#include "app/qtmessagefilter.h"
#include "mainwindow/mainwindow.h"
#include "update/simpleupdater.h"

#include <QApplication>
#include <QTranslator>

#include <cstdio>

int main(int argc, char *argv[])
{
    // Read before the application object exists, which is when the platform is chosen: an
    // export needs no display, and a usage error is one with or without a display.
    CommandLine commandLine;
    if (!commandLine.process(argc, argv))
        return commandLine.exitStatus();
    if (commandLine.exports()) {
        QtMessageFilter::install(QtMessageFilter::Mode::Export);
        if (!commandLine.namesPlatform())
            qputenv("QT_QPA_PLATFORM", "offscreen");
    } else if (commandLine.lacksDisplay()) {
        std::fputs("pagivo: no display to show the window on; to write PDFs without one, use\n"
                   "  pagivo -o PATH FILE...\n",
                   stderr);
        return 1;
    } else {
        QtMessageFilter::install(QtMessageFilter::Mode::Window);
    }
    QApplication app(commandLine.applicationArgc(), commandLine.applicationArgv());
    // The identity comes first: it names the folders where settings may live.
    QCoreApplication::setApplicationName(QStringLiteral("Pagivo"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(appVersion));
    QCoreApplication::setOrganizationName(QStringLiteral("norvane"));
    QCoreApplication::setOrganizationDomain(QString::fromLatin1(organizationDomain));

    if (commandLine.exports())
        return BatchExporter(commandLine.exportOptions()).run();

    const QString path = configFilePath();

    // Installed before any window exists, so every text is created already translated.
    QTranslator translator;
    QString language;
    if (readConfigValue(path, QStringLiteral("language"), language)) {
        language = languageSetting(language);
        if (language == QLatin1String("en")
            && translator.load(QStringLiteral("norvane_en.qm"), QStringLiteral(":/i18n")))
            QCoreApplication::installTranslator(&translator);
    }

    // The checker and any notice it opens live until the process ends; the static pointer
    // keeps it reachable for leak checkers.
    QString releaseHost;
    readConfigValue(path, QStringLiteral("updatehost"), releaseHost);
    static SimpleUpdater *const updater = new SimpleUpdater;
    updater->setUpdateUrl(manifestUrl(releaseHostSetting(releaseHost), language));
    updater->checkForUpdatesSilently();

    MainWindow window;
    // The release the start-up check reads drives the window's update indicator.
    QObject::connect(updater, &SimpleUpdater::versionInfoReceived, &window,
                     &MainWindow::onVersionInfoReceived);
    QObject::connect(updater, &SimpleUpdater::installerSizeReceived, &window,
                     &MainWindow::setInstallerSize);
    window.setLanguage(language);
    QString autoPage;
    if (readConfigValue(path, QStringLiteral("autopage"), autoPage))
        window.setAutoPage(autoPageSetting(autoPage));
    QString smartBreaks;
    readConfigValue(path, QStringLiteral("smartbreaks"), smartBreaks);
    window.setSmartBreaks(smartBreaksSetting(smartBreaks));
    window.show();
    const QString file = commandLine.fileToOpen();
    // A file reached through a handle is loaded as a dropped file is: the handle's folder is
    // no place for the open dialog to come back to.
    if (!file.isEmpty() && commandLine.fileToOpenHasItsName())
        window.openFile(file);
    else if (!file.isEmpty())
        window.loadImage(file);
    return app.exec();
}
