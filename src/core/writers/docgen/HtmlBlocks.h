#pragma once

#include "catalogue/TextConversions.h" // htmlEscape

#include <QList>
#include <QPair>
#include <QStringList>

namespace dox {

// The blocks of the HTML documentation page.  Each appends whole lines and
// inserts its text arguments unchanged (they are HTML already).  "&nbsp;",
// in any letter case, counts as an empty description, note, scope or foot
// note.

// "*" for true, "&nbsp;" for false.
QString MarkCell(bool flag);

// The page's policy, the first line inside its head: no script, frame,
// form or outside load; inline styles and data: images only.
constexpr const char* kContentSecurityPolicy =
    "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
    "style-src 'unsafe-inline'; img-src data:; form-action 'none'; base-uri 'none'\">";

void WriteHtmlHeader(QStringList& lines, const QStringList& style);
// A section's heading: `title` ("VIEW - dbo.Totals", HTML already) is
// its anchor, `count` ("(3)", may be empty) follows it; the parts are given
// apart, so a name holding "(" stays whole.
void WriteTitleBlock(QStringList& lines, const QString& title, const QString& count,
                     const QString& description, const QString& note, const QString& scope);
void WriteFieldTableHeader(QStringList& lines, const QString& title, const QString& count,
                           const QString& description, const QString& note, const QString& scope);
void WriteFieldRow(QStringList& lines, bool key, bool foreign, bool unique, bool notNull,
                   const QString& field, const QString& type, const QString& defaultHtml,
                   const QString& description, bool last);
// One line under the section in the subtitle style, HTML already.
void WriteSubtitleTable(QStringList& lines, const QString& text);
// A table of its own under the section: the title with the row count
// ("Triggers (2)"), a header row (width in pixels, 0 for none; caption) and
// the rows' cells, HTML already.
void WriteDetailTable(QStringList& lines, const QString& title,
                      const QList<QPair<int, QString>>& headers, const QList<QStringList>& rows);
// Entries "Kname=fields": K is P (primary key), U (unique), F (foreign) or
// another letter (secondary).
void WriteIndexTable(QStringList& lines, const QStringList& entries);
void WriteParamTableHeader(QStringList& lines, const QString& title, const QString& count,
                           const QString& description, const QString& note, const QString& scope);
void WriteParamRow(QStringList& lines, const QString& kind, const QString& name,
                   const QString& type, const QString& description, int attributes, bool last);
void WriteFooterBlock(QStringList& lines, const QString& footNote);

} // namespace dox
