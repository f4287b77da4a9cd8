#pragma once

#include "db/Catalogue.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace dox {

class Catalogue;
class DescFile;

// One side of a comparison: a catalogue, the description file that may
// override its descriptions, and how the report names it.  Without a
// catalogue, `open` gives it when the comparison comes to the side (the
// old side first), and `close`, where given, lets it go once the
// comparison has read it.
struct DiffSide {
    Catalogue* catalogue = nullptr;
    const DescFile* descriptions = nullptr; // may be none
    QString name;                           // e.g. the snapshot's path or "server/database"
    std::function<Catalogue&()> open;
    std::function<void()> close;
};

struct DiffOptions {
    QStringList schemas;          // empty: every schema of either side
    bool caseSensitive = false;   // names compare without regard to case unless set
    bool descriptions = true;     // report description changes (apart from structure)
    QString property = defaultDescriptionProperty();
};

// One change between the old and the new catalogue.
struct Change {
    QString schema, object;
    QString kind;   // "table", "view", "procedure", "function" (of the new side, else the old)
    QString part;   // "object", "column", "column order", "primary key", "index",
                    // "foreign key", "parameter", "return type", "description"; where
                    // both sides know details: "trigger", "trigger source",
                    // "check constraint", "source"
    QString name;   // the column, index, key or parameter; empty for the object itself
    QString change; // "added", "removed", "changed"
    QString before, after; // what it was and is, as text; empty where it does not apply
    bool structural = true; // false: a description
    QStringList diff;       // a changed source: its unified diff, "-"/"+"/" " lines and "@@" hunks
};

struct DiffReport {
    QString oldName, newName;
    QList<Change> changes; // by schema, then object name, then part
    bool structuralChanges() const;
};

// Compares the catalogues schema by schema, each read set-based.  Renames
// are reported as removed and added.
DiffReport compareCatalogues(const DiffSide& before, const DiffSide& after, const DiffOptions& options);

// The lines that turn `before` into `after`, as a unified diff without its
// file header: "@@ -a,b +c,d @@" hunks with `context` lines around each
// change, removed lines "-", added "+", the same " ".
QStringList unifiedDiff(const QStringList& before, const QStringList& after, int context = 2);

// The report as plain text, Markdown, an HTML page (with the style sheet's
// lines, the page's Content-Security-Policy line, and each object linked to
// `page`#object when a page is named), or JSON (see the README).
QString diffText(const DiffReport& report);
QString diffMarkdown(const DiffReport& report);
QString diffHtml(const DiffReport& report, const QStringList& styleSheet, const QString& page = QString());
// The report's heading, summary and table, for a page of its own.
QStringList diffHtmlBody(const DiffReport& report, const QString& page = QString());
QString diffJson(const DiffReport& report);

} // namespace dox
