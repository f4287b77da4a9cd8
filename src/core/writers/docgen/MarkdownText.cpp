/*
 * Escapes text for Markdown in one pass; a CR is dropped and only an LF makes a break, so a CR LF
 * pair gives one, not two.
 */
#include "docgen/MarkdownText.h"

namespace dox {

QString markdownText(const QString& text) {
    static const QString special = QStringLiteral("\\`*_{}[]()<>#+-.!|~&");
    QString out;
    for (const QChar ch : text) {
        if (ch == QLatin1Char('\r'))
            continue;
        if (ch == QLatin1Char('\n')) {
            out += QStringLiteral("<br>");
            continue;
        }
        if (special.contains(ch))
            out += QLatin1Char('\\');
        out += ch;
    }
    return out;
}

} // namespace dox
