// Doxtera for MS SQL: program entry.

#include "Error.h"
#include "Main.h"
#include "Theme.h"
#include "output/Preview.h"
#include "Version.h"

#include <QApplication>
#include <QIcon>

#include <cstdio>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QLatin1String(dox::kCompany));
    QApplication::setApplicationVersion(QLatin1String(dox::kVersion));
    // The application title: message boxes carry it.
    QApplication::setApplicationName(QLatin1String(dox::kApplicationTitle));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/doxtera.svg")));
    QApplication::setDesktopFileName(QStringLiteral("doxtera"));
    if (app.arguments().contains(QLatin1String("--version"))) {
        std::printf("doxtera %s\n", qPrintable(dox::versionText()));
        return 0;
    }

    WidgetPrompter startupPrompter;
    const QString styleProblem = applyInterfaceStyle(app, kInterfaceStyle);
    if (!styleProblem.isEmpty())
        startupPrompter.showError(styleProblem);

    MainServices services;
    services.programPath = QApplication::applicationFilePath();
    try {
        services.scrambleKey = dox::ScrambleKey::installed();
    } catch (const std::exception& e) {
        startupPrompter.showError(dox::messageOf(e));
    }
    services.vault = dox::makeKeyringVault();

    Twnd_Main window(std::move(services));
    window.show();
    return app.exec();
}
