/*
 * Settles what has to be decided before a display is opened: arguments answered on the console,
 * environment variables Qt reads when it starts, and the paths of the files to open. The two
 * functions that set variables have to run before the application object exists, and neither
 * replaces a value already set.
 */
#include "Startup.h"

#include "Version.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace startup {

// The first match wins: `--version --help` prints only the version.
int answerWithoutDisplay(int argc, char** argv, const char* program, const char* usage) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("%s %s\n", program, qPrintable(dox::versionText()));
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(usage, stdout);
            return 0;
        }
    }
    return -1;
}

void allowWebEngineAsRoot(const char* program) {
    // A variable that is set but empty counts as set too, so it is kept and nothing is printed.
    if (geteuid() != 0 || qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        return;
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    std::fprintf(stderr, "%s: running as root, so the web engine's sandbox is off.\n", program);
}

void offscreenWithoutDisplay() {
    if (!qEnvironmentVariableIsSet("DISPLAY") && !qEnvironmentVariableIsSet("WAYLAND_DISPLAY") &&
        !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

QString bundledSample(const QString& programPath) {
    const QDir programs = QFileInfo(programPath).absoluteDir();
    for (const QString& place : {QLatin1String(dox::kDataDirFromPrograms) + QStringLiteral("/shop.json"),
                                 QStringLiteral("../../samples/shop.json")}) // a build folder's
        if (QFileInfo(programs.filePath(place)).isFile())
            return QDir::cleanPath(programs.filePath(place));
    return QString();
}

OpenedFiles filesToOpen(const QString& path) {
    const QFileInfo info(path);
    // Only the last suffix is cut: /d/shop.v2.json gives /d/shop.v2, so its partner is
    // /d/shop.v2.ini.
    const QString base = info.absolutePath() + QLatin1Char('/') + info.completeBaseName();
    const auto beside = [&](const char* extension) {
        const QString other = base + QLatin1String(extension);
        return QFileInfo::exists(other) ? other : QString();
    };
    // Any suffix other than ini counts as a snapshot. The given path is returned unchecked; a
    // missing partner becomes an empty string.
    if (info.suffix().compare(QLatin1String("ini"), Qt::CaseInsensitive) == 0)
        return {beside(".json"), info.absoluteFilePath()};
    return {info.absoluteFilePath(), beside(".ini")};
}

} // namespace startup
