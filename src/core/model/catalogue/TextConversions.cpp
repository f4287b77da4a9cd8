/*
 * Converts description text with its line break and link marks into HTML, SQL literals or plain
 * text, and upper-cases ASCII letters. The functions share no changing state; the shorter
 * FormatDescription calls the longer one with a builder of anchor links.
 */
#include "TextConversions.h"

#include "db/Catalogue.h"

namespace dox {

namespace {
const QString kLinkMark = QStringLiteral("@@");
} // namespace

QString FormatDescription(const QString& text) {
    return FormatDescription(text, [](const QString& name) {
        return QStringLiteral("<a href=\"#%1\">%1</a>").arg(name);
    });
}

QString FormatDescription(const QString& text, const std::function<QString(const QString&)>& link) {
    if (text.isEmpty())
        return QStringLiteral("&nbsp;");
    QString out = unmarkLineBreaks(text, QStringLiteral("<br/>"));
    // Each pass takes the first pair of marks, replaces that name in all its letter cases and
    // searches again from the start. What `link` returns must therefore hold no "@@", or it would
    // be read as a new mark.
    for (;;) {
        const int open = out.indexOf(kLinkMark);
        if (open < 0)
            break;
        const int close = out.indexOf(kLinkMark, open + kLinkMark.size());
        if (close < 0)
            break; // an unmatched mark and all after it stay
        const QString name = out.mid(open + kLinkMark.size(), close - open - kLinkMark.size());
        out.replace(kLinkMark + name + kLinkMark, link(name), Qt::CaseInsensitive);
    }
    return out;
}

QString withoutLinkMarks(QString text) { return text.remove(kLinkMark); }

QStringList linkParts(const QString& text) { return text.split(kLinkMark); }

QString QuoteSQLString(const QString& text, bool lineBreaks) {
    QString out = withoutLinkMarks(text);
    if (lineBreaks)
        out = unmarkLineBreaks(out, QStringLiteral("\r\n"));
    // Inner quotes are doubled before the outer ones are added: O'Brien becomes 'O''Brien'.
    out.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

QString asciiUpper(const QString& text) {
    QString out = text;
    for (QChar& c : out)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 32);
    return out;
}

} // namespace dox
