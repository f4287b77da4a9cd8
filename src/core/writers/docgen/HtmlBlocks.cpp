/*
 * Builds the documentation page as HTML source by appending whole lines to the caller's list.
 * Nothing is kept between calls, so the order of calls is the order on the page. A section starts
 * with a title block and a field or parameter header that leaves its table open; the rows follow,
 * and the row flagged as last closes it. Index and other detail tables close themselves and can
 * come next, then the footer block. The stacked full-width tables share out their border widths so
 * that they look like one grid with single lines.
 */
#include "HtmlBlocks.h"

#include "db/Catalogue.h"

namespace dox {

namespace {

// Both the filler of a blank cell and the marker for an absent text. A zero-length string is not
// the marker: passed as a note, it would still get a row of its own.
const QString kEmpty = QStringLiteral("&nbsp;");
const QString kTableOpen =
    QStringLiteral("<table width=\"100%\" border=\"0\" cellpadding=\"2\" cellspacing=\"0\">");

bool isEmptyMarker(const QString& text) { return text.compare(kEmpty, Qt::CaseInsensitive) == 0; }

// Every body row draws its own top line, so a bottom line on inner rows would double it. The last
// row has no row below it and must close the grid itself.
QString bottom(bool last) { return last ? QStringLiteral("1px") : QStringLiteral("0"); }

// The title block and the header row's opening; the header cells follow.
void openTable(QStringList& lines, const QString& title, const QString& count, const QString& description,
               const QString& note, const QString& scope, const QStringList& cells) {
    WriteTitleBlock(lines, title, count, description, note, scope);
    // A note or scope row ends in a bottom border right above the header row, so the header then
    // leaves out its top line. With neither, the header draws it.
    const QString top = isEmptyMarker(note) && isEmptyMarker(scope) ? QStringLiteral("1px")
                                                                    : QStringLiteral("0");
    lines << kTableOpen << QStringLiteral("<tr class=\"header\">");
    // Each cell text holds one placeholder, %1, for the top border width. The table stays open
    // after the header row for the body rows to follow.
    for (const QString& cell : cells)
        lines << cell.arg(top);
    lines << QStringLiteral("</tr>");
}

} // namespace

QString MarkCell(bool flag) { return flag ? QStringLiteral("*") : kEmpty; }

// The policy must stay ahead of the style and the body, because a policy in a meta element does
// not cover content that comes before it. The body is left open for the sections.
void WriteHtmlHeader(QStringList& lines, const QStringList& style) {
    // Descriptions are HTML from the database: wherever the page is opened,
    // it runs no script, shows no frame, sends no form and loads nothing
    // from outside itself (its own styles and data: images aside).
    lines << QStringLiteral(
                 "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\"><html><head>")
          << QLatin1String(kContentSecurityPolicy)
          << QStringLiteral("<style type=\"text/css\"><!--");
    // The style lines go in unescaped, inside an HTML comment that the style element still reads
    // as CSS.
    lines += style;
    lines << QStringLiteral("--> </style>") << QStringLiteral("</head><body>") << QString();
}

// For title "VIEW - dbo.Totals", count "(3)" and description "Sums" the heading reads "VIEW -
// dbo.Totals (3) - Sums", with a non-breaking space before the count. An absent description adds
// no dash, just the marker.
void WriteTitleBlock(QStringList& lines, const QString& title, const QString& count,
                     const QString& description, const QString& note, const QString& scope) {
    const QString descriptionPart =
        isEmptyMarker(description) ? description : QStringLiteral(" - ") + description;
    // The title fills %1 twice, as anchor name and as visible text, so it must be escaped for a
    // quoted attribute too. Passing all three texts in one arg call keeps a "%2" inside a title
    // from being taken for a placeholder.
    lines << QStringLiteral("<h3 class=\"\"><a name=\"%1\">%1</a>%2%3</h3>")
                 .arg(title, count.isEmpty() ? QString() : kEmpty + count, descriptionPart);
    const bool hasNote = !isEmptyMarker(note);
    const bool hasScope = !isEmptyMarker(scope);
    if (!hasNote && !hasScope)
        return;
    lines << kTableOpen;
    if (hasNote)
        lines << QStringLiteral("<tr class=\"subtitle\"><td class=\"subtitle\" style=\"border-width: "
                                "1px 1px 1px 1px;\">%1</td></tr>")
                     .arg(note);
    // Below a note the scope row drops its top border, since the note's bottom border is already
    // there; alone, it draws all four sides.
    if (hasScope)
        lines << QStringLiteral("<tr class=\"scope\"><td class=\"scope\" style=\"%1\">%2</td></tr>")
                     .arg(hasNote ? QStringLiteral("border-width: 0px 1px 1px 1px;")
                                  : QStringLiteral("border-width: 1px 1px 1px 1px;"),
                          scope);
    lines << QStringLiteral("</table>");
}

// The eight columns must keep the order in which WriteFieldRow writes its cells: four flags,
// field, type, default, description. Border widths run top, right, bottom, left, so the
// description cell alone draws the right edge.
void WriteFieldTableHeader(QStringList& lines, const QString& title, const QString& count,
                           const QString& description, const QString& note, const QString& scope) {
    openTable(lines, title, count, description, note, scope,
              {QStringLiteral("<td align=\"center\" width=\"20\" class=\"header\" "
                              "style=\"border-width: %1 0 0 1px;\">PK</td>"),
               QStringLiteral("<td align=\"center\" width=\"20\" class=\"header\" "
                              "style=\"border-width: %1 0 0 1px;\">FK</td>"),
               QStringLiteral("<td align=\"center\" width=\"20\" class=\"header\" "
                              "style=\"border-width: %1 0 0 1px;\">UNQ</td>"),
               QStringLiteral("<td align=\"center\" width=\"30\" class=\"header\" "
                              "style=\"border-width: %1 0 0 1px;\">NOT NULL</td>"),
               QStringLiteral("<td width=\"150\" class=\"header\" style=\"border-width: %1 0 0 "
                              "1px;\">Field</td>"),
               QStringLiteral("<td width=\"150\" class=\"header\" style=\"border-width: %1 0 0 "
                              "1px;\">Type</td>"),
               QStringLiteral("<td width=\"75\" class=\"header\" style=\"border-width: %1 0 0 "
                              "1px;\">Default</td>"),
               QStringLiteral("<td class=\"header\" style=\"border-width: %1 1px 0 "
                              "1px;\">Description</td>")});
}

// The caller must set last on the final row and on no other: it draws the bottom border and closes
// the table that WriteFieldTableHeader opened.
void WriteFieldRow(QStringList& lines, bool key, bool foreign, bool unique, bool notNull,
                   const QString& field, const QString& type, const QString& defaultHtml,
                   const QString& description, bool last) {
    const QString b = bottom(last);
    lines << QStringLiteral("<tr class=\"cell\">");
    for (bool flag : {key, foreign, unique, notNull})
        lines << QStringLiteral("<td align=\"center\" class=\"cell\" style=\"border-width: 1px 0 "
                                "%1 1px;\">%2</td>")
                     .arg(b, MarkCell(flag));
    for (const QString& text : {field, type, defaultHtml})
        lines << QStringLiteral("<td class=\"cell\" style=\"border-width: 1px 0 %1 1px;\">%2</td>")
                     .arg(b, text);
    lines << QStringLiteral("<td class=\"cell\" style=\"border-width: 1px 1px %1 1px;\">%2</td>")
                 .arg(b, description)
          << QStringLiteral("</tr>");
    if (last)
        lines << QStringLiteral("</table>");
}

// There is no top border because the block is meant to sit directly under a table whose last row
// has drawn its bottom line.
void WriteSubtitleTable(QStringList& lines, const QString& text) {
    lines << kTableOpen
          << QStringLiteral("<tr class=\"subtitle\"><td class=\"subtitle\" style=\"border-width: "
                            "0px 1px 1px 1px;\">%1</td></tr>")
                 .arg(text)
          << QStringLiteral("</table>");
}

// Opens and closes its own tables, so it must not be called while a field or parameter table still
// waits for its last row. Cells are placed by position; a row should have as many as there are
// headers.
void WriteDetailTable(QStringList& lines, const QString& title,
                      const QList<QPair<int, QString>>& headers, const QList<QStringList>& rows) {
    WriteSubtitleTable(lines, QStringLiteral("%1 (%2)").arg(title).arg(rows.size()));
    lines << kTableOpen << QStringLiteral("<tr class=\"header\">");
    for (int i = 0; i < headers.size(); ++i) {
        const auto& [width, caption] = headers.at(i);
        // The trailing space separates the attribute from the class that follows it. A width of 0
        // leaves the attribute out, so the browser sizes that column.
        const QString widthAttribute =
            width > 0 ? QStringLiteral("width=\"%1\" ").arg(width) : QString();
        lines << QStringLiteral("<td %1class=\"header\" style=\"border-width: 0 %2 0 1px;\">%3</td>")
                     .arg(widthAttribute,
                          i == headers.size() - 1 ? QStringLiteral("1px") : QStringLiteral("0"),
                          caption);
    }
    lines << QStringLiteral("</tr>");
    for (int r = 0; r < rows.size(); ++r) {
        // The same grid rule as in the field rows: the bottom line belongs to the last row, the
        // right line to the last cell of each row.
        const QString b = bottom(r == rows.size() - 1);
        lines << QStringLiteral("<tr class=\"cell\">");
        const QStringList& cells = rows.at(r);
        for (int i = 0; i < cells.size(); ++i)
            lines << QStringLiteral("<td class=\"cell\" style=\"border-width: 1px %1 %2 1px;\">%3</td>")
                         .arg(i == cells.size() - 1 ? QStringLiteral("1px") : QStringLiteral("0"), b,
                              cells.at(i));
        lines << QStringLiteral("</tr>");
    }
    lines << QStringLiteral("</table>");
}

// Splits each entry into kind letter, name and field list. "PPK_Orders=Id" gives the row "Primary
// Key", "PK_Orders", "Id".
void WriteIndexTable(QStringList& lines, const QStringList& entries) {
    QList<QStringList> rows;
    for (const QString& entry : entries) {
        // The first "=" splits the entry, so later ones stay in the field list. Without one, the
        // whole entry is the name and the fields are blank.
        const int eq = entry.indexOf(QLatin1Char('='));
        const QString name = eq < 0 ? entry : entry.left(eq);
        const QString value = eq < 0 ? QString() : entry.mid(eq + 1);
        // The letter counts in either case. An empty entry gives a null character, which falls
        // through to "Secondary" with an empty name.
        const QChar letter = name.isEmpty() ? QChar() : name.at(0).toUpper();
        const QString label = letter == QLatin1Char('U')   ? QStringLiteral("Unique")
                              : letter == QLatin1Char('F') ? QStringLiteral("Foreign")
                              : letter == QLatin1Char('P') ? QStringLiteral("Primary Key")
                                                           : QStringLiteral("Secondary");
        // Skips the kind letter and keeps at most 254 characters of the name.
        rows << QStringList{label, name.mid(1, 254).trimmed(), value};
    }
    WriteDetailTable(lines, QStringLiteral("Indices"),
                     {{80, QStringLiteral("Type")}, {150, QStringLiteral("Name")}, {0, QStringLiteral("Fields")}},
                     rows);
}

// Five columns, in the order in which WriteParamRow writes its cells; as with the field table, the
// row flagged as last closes the table.
void WriteParamTableHeader(QStringList& lines, const QString& title, const QString& count,
                           const QString& description, const QString& note, const QString& scope) {
    openTable(lines, title, count, description, note, scope,
              {QStringLiteral("<td align=\"center\" width=\"40\" class=\"header\" "
                              "style=\"border-width: %1 0 0 1px;\">Kind</td>"),
               QStringLiteral("<td align=\"center\" width=\"30\" class=\"header\" "
                              "style=\"border-width: %1 0 0 1px;\">Default</td>"),
               QStringLiteral("<td width=\"150\" class=\"header\" style=\"border-width: %1 0 0 "
                              "1px;\">Name</td>"),
               QStringLiteral("<td width=\"150\" class=\"header\" style=\"border-width: %1 0 0 "
                              "1px;\">Type</td>"),
               QStringLiteral("<td class=\"header\" style=\"border-width: %1 1px 0 "
                              "1px;\">Description</td>")});
}

void WriteParamRow(QStringList& lines, const QString& kind, const QString& name,
                   const QString& type, const QString& description, int attributes, bool last) {
    const QString b = bottom(last);
    // A template for the name and type cells: arg returns a new string, so the template can be
    // filled twice.
    const QString cell =
        QStringLiteral("<td class=\"cell\" style=\"border-width: 1px 0 %1 1px;\">%2</td>");
    lines << QStringLiteral("<tr class=\"cell\">")
          << QStringLiteral("<td align=\"center\" class=\"cell\" style=\"border-width: 1px 0 %1 "
                            "1px;\">%2</td>")
                 .arg(b, kind)
          << QStringLiteral("<td align=\"center\" class=\"cell\" style=\"border-width: 1px 0 %1 "
                            "1px;\">%2</td>")
                 .arg(b, MarkCell(attributes & codes::AttrHasDefault))
          << cell.arg(b, name) << cell.arg(b, type)
          << QStringLiteral("<td class=\"cell\" style=\"border-width: 1px 1px %1 1px;\">%2</td>")
                 .arg(b, description)
          << QStringLiteral("</tr>");
    if (last)
        lines << QStringLiteral("</table>");
}

// Ends a section. The foot note has no top border, as it continues the table above; the line break
// and the blank line are written with or without a note, to set off the next section.
void WriteFooterBlock(QStringList& lines, const QString& footNote) {
    if (!isEmptyMarker(footNote))
        lines << kTableOpen
              << QStringLiteral("<tr class=\"footer\"><td class=\"footer\" style=\"border-width: 0 "
                                "1px 1px 1px;\">%1</td></tr>")
                     .arg(footNote)
              << QStringLiteral("</table>");
    lines << QStringLiteral("<br/>") << QString();
}

} // namespace dox
