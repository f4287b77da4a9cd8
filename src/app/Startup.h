#pragma once

#include <QString>

// What the programs with a window do before they open a display.
namespace startup {

// Answers --version and --help (-h) without a display: prints the version
// or `usage` and returns the exit code; -1 when neither was asked for.
int answerWithoutDisplay(int argc, char** argv, const char* program, const char* usage);

// The web engine refuses to start as root with its sandbox: run as root,
// the sandbox is turned off, and stderr says so in one line.
void allowWebEngineAsRoot(const char* program);

// A program that needs no window of its own (doxtera-pdf) renders off
// screen where there is no display.
void offscreenWithoutDisplay();

// The snapshot and description file a program given `path` opens: a
// snapshot (.json) with the .ini of the same name beside it, or a
// description file (.ini) with the snapshot of the same name beside it.
struct OpenedFiles {
    QString snapshot, descriptionFile;
};
OpenedFiles filesToOpen(const QString& path);

// The sample snapshot shipped with the program (installed beside its data,
// or the source tree's beside a build folder); empty when there is none.
QString bundledSample(const QString& programPath);

} // namespace startup
