#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace dox {

// Description markup: "\n" (the two characters) is a line break, "@@name@@"
// a link to the anchor "name".  Everything else is literal, HTML included.

// An HTML fragment for a description: "&nbsp;" for an empty text, "<br/>"
// for every "\n" (either letter case), and a link <a href="#name">name</a>
// for every "@@name@@"; all letter-case forms of one name take the form of
// its first occurrence.  An unmatched "@@" stays as it is.
QString FormatDescription(const QString& text);
// The same, but each mark becomes the HTML `link` gives for its name: a link
// where the name leads somewhere, else the name alone.
QString FormatDescription(const QString& text, const std::function<QString(const QString&)>& link);

// "&", "<", ">" and '"' as entities: names from the database become text.
inline QString htmlEscape(const QString& text) { return text.toHtmlEscaped(); }
// What htmlEscape escapes, back as it was.
inline QString htmlUnescape(QString text) {
    return text.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
}

// The text with its ASCII letters upper-cased and nothing else changed: how
// the program and the page's anchors fold names.
QString asciiUpper(const QString& text);

// The text without its links' "@@" marks, as a property stores it.
QString withoutLinkMarks(QString text);
// The text cut at its "@@" marks: the odd parts are the names linked, but
// for a last one, which an unmatched mark opened.
QStringList linkParts(const QString& text);

// An SQL string literal in single quotes: "@@" removed, single quotes
// doubled, and with `lineBreaks` on every "\n" mark turned into CR LF.
QString QuoteSQLString(const QString& text, bool lineBreaks);

} // namespace dox
