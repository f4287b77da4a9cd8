#pragma once

#include "db/ObjectDetails.h"

#include <QList>
#include <QPair>
#include <QStringList>
#include <functional>

namespace dox {

// How the cells of the details tables are written in one output format.
struct DetailFormat {
    std::function<QString(const QString&)> text;        // a name, expression or list as text
    std::function<QString(const QString&)> description; // description markup
    std::function<QString(const ObjectRef&)> reference; // a referenced object
    QString yes, no;                                    // a flag's cell
    QString empty;                                      // a cell with nothing to show
};

// One table of details: its title, header (width in pixels, 0 for none;
// caption) and rows of finished cells.
struct DetailTable {
    QString title;
    QList<QPair<int, QString>> headers;
    QList<QStringList> rows;
};

// The details' tables that have rows, in the order the sections show them:
// computed and identity columns, unique constraints, check constraints,
// index options, triggers, uses, used by.  Descriptions in `details` are the
// resolved ones.
QList<DetailTable> detailTables(const ObjectDetails& details, const DetailFormat& format);

// The details in the order a section shows them: each table, the source
// of each trigger after the triggers ("Source of trigger NAME", the name
// through the format's `text`), then the object's own source ("Source";
// `own` set).
void visitDetails(const ObjectDetails& details, const DetailFormat& format,
                  const std::function<void(const DetailTable&)>& table,
                  const std::function<void(const QString& summary, const QString& source,
                                           bool encrypted, bool own)>& source);

// "1200 rows, 72 KB reserved"; empty where the server told no size.
QString sizeText(const ObjectDetails& details);

// A referenced or referencing object as the page shows it: a link to its
// section where the run documents it, else its schema-qualified name as
// text.
using ReferenceHtml = std::function<QString(const ObjectRef&)>;

// The details blocks under an object's section of the page, each only where
// it has something to show: size, the tables above (each trigger's source
// after the triggers) and the object's own source, collapsed.  References
// and descriptions are written as the page writes its own.
void WriteObjectDetails(QStringList& lines, const ObjectDetails& details, const ReferenceHtml& reference,
                        const std::function<QString(const QString&)>& description);

// A source text as stored, collapsed under `summary`; HTML-escaped, so
// whatever it holds stays text.  Encrypted: "encrypted".
void WriteSourceBlock(QStringList& lines, const QString& summary, const QString& source,
                      bool encrypted);

} // namespace dox
