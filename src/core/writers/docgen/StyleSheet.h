#pragma once

#include <QStringList>

namespace dox {

// The eleven lines written next to the program when no usable style sheet
// exists there.
const QStringList& DefaultStyleSheetLines();

// The style sheet that belongs to a program file: its path with the
// extension changed to ".css" where the program runs from its build folder
// (the key file doxtera-key.ini lies beside it) and that folder is
// writable, else the same name in the user's configuration folder
// (~/.config/Varnost/).
QString DefaultStyleSheetPath(const QString& programPath);

// Replaces `lines` with the file's lines when the file exists; otherwise
// leaves them.  Returns whether the file was read.
bool LoadStyleSheet(const QString& path, QStringList& lines);

// Start-up: loads the file; when that leaves no lines (no file, or an empty
// one) puts the default lines in and writes them to `path`.  Throws Error
// when the file cannot be written.
void LoadOrCreateStyleSheet(const QString& path, QStringList& lines);

} // namespace dox
