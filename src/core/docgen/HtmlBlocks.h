#pragma once

#include <QStringList>

namespace dox {

// The blocks of the HTML documentation page.  Each appends whole lines and
// inserts its text arguments unchanged (they are HTML already).  "&nbsp;",
// in any letter case, counts as an empty description, note, scope or foot
// note.

// "*" for true, "&nbsp;" for false.
QString MarkCell(bool flag);

// "&", "<", ">" and '"' as entities: names from the database become text.
QString htmlEscape(const QString& text);

// The page's policy, the first line inside its head: no script, frame,
// form or outside load; inline styles and data: images only.
constexpr const char* kContentSecurityPolicy =
    "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
    "style-src 'unsafe-inline'; img-src data:; form-action 'none'; base-uri 'none'\">";

void WriteHtmlHeader(QStringList& lines, const QStringList& style);
void WriteTitleBlock(QStringList& lines, const QString& caption, const QString& description,
                     const QString& note, const QString& scope);
void WriteFieldTableHeader(QStringList& lines, const QString& caption, const QString& description,
                           const QString& note, const QString& scope);
void WriteFieldRow(QStringList& lines, bool key, bool foreign, bool unique, bool notNull,
                   const QString& field, const QString& type, const QString& defaultHtml,
                   const QString& description, bool last);
// Entries "Kname=fields": K is P (primary key), U (unique), F (foreign) or
// another letter (secondary).
void WriteIndexTable(QStringList& lines, const QStringList& entries);
void WriteParamTableHeader(QStringList& lines, const QString& caption, const QString& description,
                           const QString& note, const QString& scope);
void WriteParamRow(QStringList& lines, const QString& kind, const QString& name,
                   const QString& type, const QString& description, int attributes, bool last);
void WriteFooterBlock(QStringList& lines, const QString& footNote);

} // namespace dox
