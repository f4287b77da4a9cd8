/*
 * Turns description texts, which mark line breaks with a backslash and n and links with a pair of
 * @@, into HTML or into SQL string literals, and upper-cases ASCII letters.
 */
#include "TextConversions.h"

namespace dox {

namespace {
const QString kBreakMark = QStringLiteral("\\n");
const QString kLinkMark = QStringLiteral("@@");
} // namespace

QString FormatDescription(const QString& text) { return FormatDescription(text, {}); }

QString FormatDescription(const QString& text, const std::function<QString(const QString&)>& target) {
    if (text.isEmpty())
        return QStringLiteral("&nbsp;");
    QString out = text;
    out.replace(kBreakMark, QStringLiteral("<br/>"), Qt::CaseInsensitive);
    // In "See @@Orders@@" the marks stand at 4 and 12, so the name is the 6 characters from 6 on.
    // Each pass replaces all uses of that name, whatever their case, and searches again from the
    // start; an anchor from target must therefore not contain the mark. An empty anchor leaves the
    // bare name without a link.
    for (;;) {
        const int open = out.indexOf(kLinkMark);
        if (open < 0)
            break;
        const int close = out.indexOf(kLinkMark, open + kLinkMark.size());
        if (close < 0)
            break; // an unmatched mark and all after it stay
        const QString name = out.mid(open + kLinkMark.size(), close - open - kLinkMark.size());
        const QString anchor = target ? target(name) : name;
        out.replace(kLinkMark + name + kLinkMark,
                    target && anchor.isEmpty() ? name
                                               : QStringLiteral("<a href=\"#%1\">%2</a>").arg(anchor, name),
                    Qt::CaseInsensitive);
    }
    return out;
}

QString QuoteSQLString(const QString& text, bool lineBreaks) {
    QString out = text;
    out.remove(kLinkMark);
    if (lineBreaks)
        out.replace(kBreakMark, QStringLiteral("\r\n"), Qt::CaseInsensitive);
    // Doubled before the outer quotes are added, which must stay single: It's becomes 'It''s'.
    out.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

QString asciiUpper(const QString& text) {
    QString out = text;
    // Changes a to z only, so the result depends on no locale and keeps its length.
    for (QChar& c : out)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 32);
    return out;
}

} // namespace dox
