#pragma once

#include <QString>
#include <QStringList>

namespace dox {

// Text files the program reads and writes: UTF-8 without byte-order mark,
// lines separated by CR LF.  Reading accepts LF or CR LF and drops a BOM.
QStringList readTextLines(const QString& path);

enum class FinalBreak { No, Yes };

// Writes the lines joined by CR LF; throws Error when the file cannot be
// written.  FinalBreak::Yes also ends the last line with CR LF.
void writeTextLines(const QString& path, const QStringList& lines,
                    FinalBreak finalBreak = FinalBreak::No);

} // namespace dox
