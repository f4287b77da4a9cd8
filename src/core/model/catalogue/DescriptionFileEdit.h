#pragma once

#include <QList>
#include <QPair>
#include <QStringList>

namespace dox {

// Edits of a description file that keep everything they do not change:
// other sections, keys, comments, their order, the line ends, a final line
// break and a byte-order mark.

// The keys to set in one section, and the section as written when the file
// has none for it (its header line first).
struct SectionKeys {
    QString section;
    QList<QPair<QString, QString>> keys; // key, value, in order
    QStringList newLines;
};

// The lines with each section's keys set: a key the section holds (case
// ignored, comments passed over) gets the new value after its own "key=";
// the others are added after the section's last key.  Sections the file has
// none for are appended, after a blank line.  Every other line stays.
QStringList setSectionKeys(const QStringList& lines, const QList<SectionKeys>& edits);

// The lines without the entries named: (section, key) removes that key's
// lines from the section, (section, "") the section's header and keys.
// Comments and blank lines stay.
QStringList removeEntries(const QStringList& lines, const QList<std::pair<QString, QString>>& entries);

// How a text file is written, so that an edit writes it the same way.
struct TextShape {
    bool bom = false;
    bool crlf = true;
    bool finalBreak = false;
};

// The file's lines (none when it does not exist) and its shape; throws
// Error when it cannot be read.
QStringList readLinesWithShape(const QString& path, TextShape& shape);
// Replaces the file, once the new text is complete, in that shape.
void writeLinesWithShape(const QString& path, const QStringList& lines, const TextShape& shape);

// The sections of the description pane's lines, each with its keys.
QList<SectionKeys> paneSections(const QStringList& pane);

// Saves the description pane over the description file at `path`: the
// pane's sections update the file's, every other line of the file stays.
// Returns the number of sections written.
int mergeDescriptionPane(const QString& path, const QStringList& pane);

} // namespace dox
