/*
 * Turns the details read for one database object into titled tables of ready-made cells and blocks
 * of source text. detailTables() builds the tables through the callbacks and fixed texts of a
 * DetailFormat, so the same content can serve different outputs. visitDetails() sets the order,
 * passing each table and source to its caller's functions, and WriteObjectDetails() supplies the
 * HTML versions of these and appends the result to the page's lines.
 */
#include "docgen/DetailBlocks.h"

#include "catalogue/TextConversions.h"
#include "docgen/HtmlBlocks.h"

#include <QRegularExpression>

namespace dox {

namespace {

// The placeholder for an empty list bypasses f.text, because it is already in the output's own
// form; for the page it is "&nbsp;", which must not be escaped. The names are joined first and
// formatted once.
QString listOf(const DetailFormat& f, const QStringList& names) {
    return names.isEmpty() ? f.empty : f.text(names.join(QStringLiteral(", ")));
}

QString orEmpty(const DetailFormat& f, const QString& text) {
    return text.isEmpty() ? f.empty : f.text(text);
}

QString flag(const DetailFormat& f, bool on) { return on ? f.yes : f.no; }

} // namespace

// A negative number means the figure is not known and is left out; zero is a real value and is
// shown. 1200 rows and 64 KB give "1200 rows, 64 KB reserved"; with neither known the text is
// empty, and the caller then writes no size line.
QString sizeText(const ObjectDetails& d) {
    QStringList parts;
    if (d.rows >= 0)
        parts << QStringLiteral("%1 rows").arg(d.rows);
    if (d.reservedKB >= 0)
        parts << QStringLiteral("%1 KB reserved").arg(d.reservedKB);
    return parts.join(QStringLiteral(", "));
}

// The order of the blocks below is the order on the page. Cells are finished output: names and
// expressions pass through f.text, while descriptions and references have callbacks of their own,
// so a writer must not escape the cells again.
QList<DetailTable> detailTables(const ObjectDetails& d, const DetailFormat& f) {
    QList<DetailTable> tables;
    // A table without rows is dropped here, so callers never get a bare heading and the blocks
    // below need no checks for empty lists.
    const auto add = [&](DetailTable table) {
        if (!table.rows.isEmpty())
            tables << table;
    };

    DetailTable columns{QStringLiteral("Computed and identity columns"),
                        {{150, QStringLiteral("Field")}, {0, QStringLiteral("Definition")}}, {}};
    for (const ColumnDetail& c : d.columns) {
        QString definition;
        if (c.identity)
            definition = QStringLiteral("IDENTITY(%1, %2)").arg(c.seed, c.increment);
        // Comes after the identity case and replaces its text if both are set. A seed and
        // increment of 1 give "IDENTITY(1, 1)"; a persisted computed column (a+b) gives "AS (a+b)
        // PERSISTED".
        if (!c.computed.isEmpty())
            definition = QStringLiteral("AS %1%2").arg(c.computed, c.persisted ? QStringLiteral(" PERSISTED")
                                                                               : QString());
        columns.rows << QStringList{f.text(c.column), f.text(definition)};
    }
    add(columns);

    DetailTable unique{QStringLiteral("Unique constraints"),
                       {{150, QStringLiteral("Name")}, {200, QStringLiteral("Fields")},
                        {0, QStringLiteral("Description")}},
                       {}};
    // Unique constraints are held among the indexes. They are picked out here for their fields and
    // description, and appear again under the index options with the rest.
    for (const IndexDetail& x : d.indexes)
        if (x.uniqueConstraint)
            unique.rows << QStringList{f.text(x.name), listOf(f, x.columns), f.description(x.description)};
    add(unique);

    DetailTable checks{QStringLiteral("Check constraints"),
                       {{150, QStringLiteral("Name")}, {200, QStringLiteral("Expression")},
                        {50, QStringLiteral("Enabled")}, {0, QStringLiteral("Description")}},
                       {}};
    // The details record whether a check is disabled while the column says Enabled, hence the
    // negation; triggers do the same below.
    for (const CheckDetail& c : d.checks)
        checks.rows << QStringList{f.text(c.name), f.text(c.expression), flag(f, !c.disabled),
                                   f.description(c.description)};
    add(checks);

    DetailTable indexes{QStringLiteral("Index options"),
                        {{150, QStringLiteral("Name")}, {50, QStringLiteral("Unique")},
                         {50, QStringLiteral("Clustered")}, {200, QStringLiteral("Filter")},
                         {0, QStringLiteral("Included fields")}},
                        {}};
    for (const IndexDetail& x : d.indexes)
        indexes.rows << QStringList{f.text(x.name), flag(f, x.unique), flag(f, x.clustered),
                                    orEmpty(f, x.filter), listOf(f, x.included)};
    add(indexes);

    // visitDetails() compares this title to know where the triggers' sources go, so the two
    // literals must change together.
    DetailTable triggers{QStringLiteral("Triggers"),
                         {{150, QStringLiteral("Name")}, {120, QStringLiteral("Events")},
                          {80, QStringLiteral("Fires")}, {50, QStringLiteral("Enabled")},
                          {0, QStringLiteral("Description")}},
                         {}};
    for (const TriggerDetail& t : d.triggers)
        triggers.rows << QStringList{f.text(t.name), listOf(f, t.events),
                                     t.insteadOf ? QStringLiteral("INSTEAD OF") : QStringLiteral("AFTER"),
                                     flag(f, !t.disabled), f.description(t.description)};
    add(triggers);

    // Both lists hold the same kind of reference and differ only in title; pointers avoid copying
    // them.
    for (const auto& [title, refs] : {std::pair{QStringLiteral("Uses"), &d.uses},
                                      std::pair{QStringLiteral("Used by"), &d.usedBy}}) {
        DetailTable table{title, {{80, QStringLiteral("Kind")}, {0, QStringLiteral("Name")}}, {}};
        for (const ObjectRef& r : *refs)
            table.rows << QStringList{referenceKindName(r.type), f.reference(r)};
        add(table);
    }
    return tables;
}

// Appends to `lines` and puts `summary` in as it is, so the caller must have escaped any name in
// it.
void WriteSourceBlock(QStringList& lines, const QString& summary, const QString& source,
                      bool encrypted) {
    // Tested before the empty source, so an encrypted object gets its notice even when no text
    // could be read. An empty source that is not encrypted writes nothing.
    if (encrypted) {
        lines << QStringLiteral("<p class=\"source\">%1: encrypted</p>").arg(summary);
        return;
    }
    if (source.isEmpty())
        return;
    // One pane line per source line, whatever its line ends.  In a cell,
    // so the summary takes the tables' font; long lines wrap.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    // Escaped before the tags are added, so that only the source is escaped. The pattern tries the
    // two-character line end first; otherwise "a\r\nb" would give an empty line between a and b.
    QStringList text = htmlEscape(source).split(lineEnd);
    // split() returns at least one entry here, so first() and last() exist; for a source of one
    // line they are the same entry, which then holds both tags. Joining the tags to the text keeps
    // them from adding lines of their own to the preformatted block.
    text.first().prepend(QStringLiteral("<pre class=\"source\" style=\"white-space: pre-wrap; overflow-wrap: anywhere\">"));
    text.last().append(QStringLiteral("</pre>"));
    lines << QStringLiteral("<table width=\"100%\" border=\"0\" cellpadding=\"2\" cellspacing=\"0\"><tr><td "
                            "class=\"source\" style=\"border-width: 0; background-color: transparent\">")
          << QStringLiteral("<details class=\"source\"><summary>%1</summary>").arg(summary);
    lines += text;
    lines << QStringLiteral("</details>") << QStringLiteral("</td></tr></table>");
}

// The last argument given to `source` is true for the object's own source and false for a
// trigger's, which lets a caller treat the two differently.
void visitDetails(const ObjectDetails& d, const DetailFormat& f,
                  const std::function<void(const DetailTable&)>& table,
                  const std::function<void(const QString&, const QString&, bool, bool)>& source) {
    for (const DetailTable& t : detailTables(d, f)) {
        table(t);
        // Trigger sources follow directly after the triggers' table and before the next one. Each
        // trigger is passed on, even with an empty source; leaving it out is up to the callback.
        if (t.title == QLatin1String("Triggers"))
            for (const TriggerDetail& trigger : d.triggers)
                source(QStringLiteral("Source of trigger %1").arg(f.text(trigger.name)), trigger.source,
                       trigger.encrypted, false);
    }
    // The object's own source comes after all the tables.
    if (d.hasSource)
        source(QStringLiteral("Source"), d.source, d.encrypted, true);
}

void WriteObjectDetails(QStringList& lines, const ObjectDetails& d, const ReferenceHtml& reference,
                        const std::function<QString(const QString&)>& description) {
    const QString size = sizeText(d);
    if (!size.isEmpty())
        WriteSubtitleTable(lines, QStringLiteral("Size: %1").arg(size));
    // The format's values are given by position, so their order must match the members of
    // DetailFormat.
    visitDetails(
        d, {htmlEscape, description, reference, MarkCell(true),
            MarkCell(false), QStringLiteral("&nbsp;")},
        [&](const DetailTable& t) { WriteDetailTable(lines, t.title, t.headers, t.rows); },
        [&](const QString& summary, const QString& source, bool encrypted, bool) {
            // The flag for the object's own source is not used here: on the page both kinds of
            // source get the same collapsible block.
            WriteSourceBlock(lines, summary, source, encrypted);
        });
}

} // namespace dox
