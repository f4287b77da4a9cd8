// Doxtera for MS SQL: program entry.

#include "Error.h"
#include "Main.h"
#include "Theme.h"
#include "output/Preview.h"
#include "Startup.h"
#include "Version.h"

#include <QApplication>
#include <QIcon>


namespace {

const char* const kUsage =
    "Usage: doxtera [FILE]\n"
    "Documents a Microsoft SQL Server database: sign in, tick objects, Create.\n"
    "\n"
    "  FILE        a catalogue snapshot (.json) to open, with the .ini of the same\n"
    "              name beside it as its description file; or a description file\n"
    "              (.ini) with the snapshot of the same name beside it\n"
    "  --version   prints the version and the build's revision\n"
    "  --help      prints this text\n"
    "\n"
    "The same run without a window: doxtera-cli --help.\n";

} // namespace

// Sets up the application, then its services, then the window. Problems with the style or the key
// are shown in a box and the start goes on, while a question answered on the command line ends the
// program early.
int main(int argc, char* argv[]) {
    const int answered = startup::answerWithoutDisplay(argc, argv, "doxtera", kUsage);
    // Zero or more is the exit code of a command line already answered; a negative value means the
    // start goes on. This stands before QApplication, which needs a display.
    if (answered >= 0)
        return answered;
    startup::allowWebEngineAsRoot("doxtera");
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QLatin1String(dox::kCompany));
    QApplication::setApplicationVersion(QLatin1String(dox::kVersion));
    // The application title: message boxes carry it.
    QApplication::setApplicationName(QLatin1String(dox::kApplicationTitle));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/doxtera.svg")));
    QApplication::setDesktopFileName(QStringLiteral("doxtera"));

    // Has no parent, since the main window does not exist yet.
    WidgetPrompter startupPrompter;
    const QString styleProblem = applyInterfaceStyle(app, kInterfaceStyle);
    if (!styleProblem.isEmpty())
        startupPrompter.showError(styleProblem);

    MainServices services;
    services.programPath = QApplication::applicationFilePath();
    // When this throws, scrambleKey keeps its default value and the window still opens.
    try {
        services.scrambleKey = dox::ScrambleKey::installed();
    } catch (const std::exception& e) {
        startupPrompter.showError(dox::messageOf(e));
    }
    services.vault = dox::makeKeyringVault();

    // The services are moved into the window, so everything they need has to be set above this
    // line.
    Twnd_Main window(std::move(services));
    window.show();
    // Drops the program's own name. Only the first remaining argument is opened; further ones are
    // ignored.
    const QStringList files = app.arguments().mid(1);
    if (!files.isEmpty()) {
        const startup::OpenedFiles open = startup::filesToOpen(files.first());
        window.openFiles(open.snapshot, open.descriptionFile);
    }
    return app.exec();
}
