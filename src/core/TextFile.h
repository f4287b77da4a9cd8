#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace dox {

// Text files the program reads and writes: UTF-8 without byte-order mark,
// lines separated by CR LF.  Reading accepts LF or CR LF and drops a BOM.
QStringList readTextLines(const QString& path);

// Writes the bytes to a temporary file in the same folder that then
// replaces `path`, so a failure never leaves a half-written file; throws
// Error when that fails.
void writeFileWhole(const QString& path, const QByteArray& bytes);

// The path with the extension of its file name (if any) replaced by
// `extension` (with its dot): report.htm -> report.html, report -> report.html.
QString withExtension(const QString& path, const QString& extension);

enum class FinalBreak { No, Yes };

// Writes the lines joined by CR LF; throws Error when the file cannot be
// written.  FinalBreak::Yes also ends the last line with CR LF.
void writeTextLines(const QString& path, const QStringList& lines,
                    FinalBreak finalBreak = FinalBreak::No);

} // namespace dox
