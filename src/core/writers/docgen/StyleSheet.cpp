/*
 * Finds, loads and, when needed, creates the style sheet that goes with a program. The path is
 * worked out from the program's own path and then handed to the loader; the built-in lines come in
 * only when loading leaves the list empty, and are written to that path so that the next start
 * reads them from disk.
 */
#include "StyleSheet.h"

#include "TextFile.h"

#include "Version.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace dox {

const QStringList& DefaultStyleSheetLines() {
    static const QStringList lines = {
        QStringLiteral("body {background-color: #A6CAF0;}"),
        QStringLiteral("h3 {font-size: 10pt; font-family: Tahoma,sans-serif; color: black; "
                       "margin-bottom: 0}"),
        QStringLiteral("table {font-size: 8pt; font-family: Tahoma,sans-serif; color: black;}"),
        QStringLiteral("tr {height: 10px}"),
        QStringLiteral("td {border-style: solid; border-color: black; background-color: white}"),
        QStringLiteral("td.title {background-color: black; color: white; font-weight: bold}"),
        QStringLiteral("td.subtitle {background-color: #FFFBF0 }"),
        QStringLiteral("td.scope {background-color: #F3F3F3 }"),
        QStringLiteral("td.header {background-color: silver; color: black}"),
        QStringLiteral("td.cell {}"),
        QStringLiteral("td.footer {background-color: #FFFBF0 }"),
    };
    return lines;
}

QString DefaultStyleSheetPath(const QString& programPath) {
    const QFileInfo info(programPath);
    const QFileInfo folder(info.absolutePath());
    // A program run from its build folder (the key file lies beside it)
    // keeps the sheet beside itself; an installed one never writes there,
    // whoever runs it.
    const bool buildFolder = QFileInfo::exists(info.absolutePath() + QStringLiteral("/doxtera-key.ini"));
    if (buildFolder && folder.isDir() && folder.isWritable()) {
        // The suffix goes with its dot: /b/app.exe loses 3 + 1 characters and becomes /b/app.css,
        // while /b/app loses nothing and only gains the new ending.
        const QString suffix = info.suffix();
        QString base = info.absoluteFilePath();
        if (!suffix.isEmpty())
            base.chop(suffix.size() + 1);
        return base + QStringLiteral(".css");
    }
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QLatin1Char('/') + QLatin1String(kCompany) + QLatin1Char('/') +
           info.completeBaseName() + QStringLiteral(".css");
}

bool LoadStyleSheet(const QString& path, QStringList& lines) {
    if (!QFileInfo(path).isFile())
        return false;
    lines = readTextLines(path);
    return true;
}

void LoadOrCreateStyleSheet(const QString& path, QStringList& lines) {
    // The result is not needed, since emptiness covers both a missing and an empty file. Lines the
    // caller passes in survive a missing file, and then nothing is written.
    LoadStyleSheet(path, lines);
    if (lines.isEmpty()) {
        // The per-user folder may not exist on a first start, and writing a file does not create
        // its folders.
        QDir().mkpath(QFileInfo(path).absolutePath());
        lines = DefaultStyleSheetLines();
        writeTextLines(path, lines, FinalBreak::Yes);
    }
}

} // namespace dox
