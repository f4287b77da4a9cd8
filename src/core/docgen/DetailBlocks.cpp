/*
 * Turns the gathered details of one database object into HTML lines, appended to a list the caller
 * owns. WriteObjectDetails hands the same list to one helper per block, so the order of its calls
 * is the order on the page. The table helpers collect their rows first and write nothing when
 * there are none, which keeps a heading from standing over an empty table. Names, definitions and
 * source text are escaped here, before they are joined with tags.
 */
#include "docgen/DetailBlocks.h"

#include "catalogue/TextConversions.h"
#include "docgen/HtmlBlocks.h"

#include <QRegularExpression>

namespace dox {

namespace {

// Each name is escaped before the join: "a<b" and "c" give "a&lt;b, c". An empty list gives
// "&nbsp;", so the cell is never blank.
QString escapedList(const QStringList& names) {
    QStringList out;
    for (const QString& n : names)
        out << htmlEscape(n);
    return out.isEmpty() ? QStringLiteral("&nbsp;") : out.join(QStringLiteral(", "));
}

// Takes text that is already escaped; escaping the result again would turn "&nbsp;" into visible
// text.
QString orEmpty(const QString& html) { return html.isEmpty() ? QStringLiteral("&nbsp;") : html; }

void writeSize(QStringList& lines, const ObjectDetails& d) {
    QStringList parts;
    // A negative figure is left out, but zero is shown: rows 0 with reservedKB -1 gives "Size: 0
    // rows".
    if (d.rows >= 0)
        parts << QStringLiteral("%1 rows").arg(d.rows);
    if (d.reservedKB >= 0)
        parts << QStringLiteral("%1 KB reserved").arg(d.reservedKB);
    if (parts.isEmpty())
        return;
    WriteSubtitleTable(lines, QStringLiteral("Size: %1").arg(parts.join(QStringLiteral(", "))));
}

void writeColumns(QStringList& lines, const ObjectDetails& d) {
    QList<QStringList> rows;
    for (const ColumnDetail& c : d.columns) {
        QString definition;
        if (c.identity)
            definition = QStringLiteral("IDENTITY(%1, %2)").arg(c.seed, c.increment);
        // A computed expression replaces an identity definition set just above. Both parts go in
        // through one arg() call, so a "%2" inside an expression such as "Id%2" stays text and is
        // not taken for a placeholder.
        if (!c.computed.isEmpty())
            definition = QStringLiteral("AS %1%2").arg(c.computed, c.persisted ? QStringLiteral(" PERSISTED")
                                                                               : QString());
        rows << QStringList{htmlEscape(c.column), htmlEscape(definition)};
    }
    if (!rows.isEmpty())
        WriteDetailTable(lines, QStringLiteral("Computed and identity columns"),
                         {{150, QStringLiteral("Field")}, {0, QStringLiteral("Definition")}}, rows);
}

void writeConstraints(QStringList& lines, const ObjectDetails& d) {
    QList<QStringList> unique;
    for (const IndexDetail& x : d.indexes)
        if (x.uniqueConstraint)
            unique << QStringList{htmlEscape(x.name), escapedList(x.columns),
                                  FormatDescription(x.description)};
    if (!unique.isEmpty())
        WriteDetailTable(lines, QStringLiteral("Unique constraints"),
                         {{150, QStringLiteral("Name")}, {200, QStringLiteral("Fields")},
                          {0, QStringLiteral("Description")}},
                         unique);
    QList<QStringList> checks;
    // The stored flag says disabled while the column says Enabled, hence the negation: a
    // constraint that is not disabled gets the "*".
    for (const CheckDetail& c : d.checks)
        checks << QStringList{htmlEscape(c.name), htmlEscape(c.expression), MarkCell(!c.disabled),
                              FormatDescription(c.description)};
    if (!checks.isEmpty())
        WriteDetailTable(lines, QStringLiteral("Check constraints"),
                         {{150, QStringLiteral("Name")}, {200, QStringLiteral("Expression")},
                          {50, QStringLiteral("Enabled")}, {0, QStringLiteral("Description")}},
                         checks);
}

void writeIndexOptions(QStringList& lines, const ObjectDetails& d) {
    QList<QStringList> rows;
    // Takes every index, so one that backs a unique constraint is listed here as well as in the
    // table of unique constraints.
    for (const IndexDetail& x : d.indexes)
        rows << QStringList{htmlEscape(x.name), MarkCell(x.unique), MarkCell(x.clustered),
                            orEmpty(htmlEscape(x.filter)),
                            x.included.isEmpty() ? QStringLiteral("&nbsp;") : escapedList(x.included)};
    if (!rows.isEmpty())
        WriteDetailTable(lines, QStringLiteral("Index options"),
                         {{150, QStringLiteral("Name")}, {50, QStringLiteral("Unique")},
                          {50, QStringLiteral("Clustered")}, {200, QStringLiteral("Filter")},
                          {0, QStringLiteral("Included fields")}},
                         rows);
}

void writeTriggers(QStringList& lines, const ObjectDetails& d) {
    QList<QStringList> rows;
    for (const TriggerDetail& t : d.triggers)
        rows << QStringList{htmlEscape(t.name), escapedList(t.events),
                            t.insteadOf ? QStringLiteral("INSTEAD OF") : QStringLiteral("AFTER"),
                            MarkCell(!t.disabled), FormatDescription(t.description)};
    if (rows.isEmpty())
        return;
    WriteDetailTable(lines, QStringLiteral("Triggers"),
                     {{150, QStringLiteral("Name")}, {120, QStringLiteral("Events")},
                      {80, QStringLiteral("Fires")}, {50, QStringLiteral("Enabled")},
                      {0, QStringLiteral("Description")}},
                     rows);
    // A second pass puts the sources after the finished table. The name is escaped again because
    // WriteSourceBlock inserts its summary as it stands.
    for (const TriggerDetail& t : d.triggers)
        WriteSourceBlock(lines, QStringLiteral("Source of trigger %1").arg(htmlEscape(t.name)),
                         t.source, t.encrypted);
}

// The result of `reference` goes into the cell unescaped, so the callback must return finished
// HTML. It must also hold a function whenever `refs` is not empty, since calling an empty
// std::function throws.
void writeReferences(QStringList& lines, const QString& title, const QList<ObjectRef>& refs,
                     const ReferenceHtml& reference) {
    QList<QStringList> rows;
    for (const ObjectRef& r : refs)
        rows << QStringList{referenceKindName(r.type), reference(r)};
    if (!rows.isEmpty())
        WriteDetailTable(lines, title, {{80, QStringLiteral("Kind")}, {0, QStringLiteral("Name")}},
                         rows);
}

} // namespace

void WriteSourceBlock(QStringList& lines, const QString& summary, const QString& source,
                      bool encrypted) {
    // Tested before the empty text, so an encrypted object gets its line even when `source` is
    // empty. An empty source that is not encrypted adds nothing.
    if (encrypted) {
        lines << QStringLiteral("<p class=\"source\">%1: encrypted</p>").arg(summary);
        return;
    }
    if (source.isEmpty())
        return;
    // One pane line per source line, whatever its line ends.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    // split() gives at least one element, so first() and last() below are valid. A source of one
    // line gets both tags on that line.
    QStringList text = htmlEscape(source).split(lineEnd);
    text.first().prepend(QStringLiteral("<pre class=\"source\">"));
    text.last().append(QStringLiteral("</pre>"));
    lines << QStringLiteral("<details class=\"source\"><summary>%1</summary>").arg(summary);
    lines += text;
    lines << QStringLiteral("</details>");
}

void WriteObjectDetails(QStringList& lines, const ObjectDetails& d, const ReferenceHtml& reference) {
    writeSize(lines, d);
    writeColumns(lines, d);
    writeConstraints(lines, d);
    writeIndexOptions(lines, d);
    writeTriggers(lines, d);
    writeReferences(lines, QStringLiteral("Uses"), d.uses, reference);
    writeReferences(lines, QStringLiteral("Used by"), d.usedBy, reference);
    // Objects without a source of their own skip this block; trigger sources were already written
    // by writeTriggers.
    if (d.hasSource)
        WriteSourceBlock(lines, QStringLiteral("Source"), d.source, d.encrypted);
}

} // namespace dox
