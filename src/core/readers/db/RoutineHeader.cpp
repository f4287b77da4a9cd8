#include "RoutineHeader.h"

#include <QStringList>

namespace dox {

namespace {

// Splits T-SQL into tokens: words and @names, quoted strings and bracketed
// names as one token each, single punctuation characters.  Comments vanish.
QStringList tokens(const QString& text) {
    QStringList out;
    const int n = text.size();
    int i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('-') && i + 1 < n && text.at(i + 1) == QLatin1Char('-')) {
            while (i < n && text.at(i) != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && text.at(i + 1) == QLatin1Char('*')) {
            int depth = 0; // block comments nest in T-SQL
            do {
                if (text.mid(i, 2) == QLatin1String("/*"))
                    ++depth, i += 2;
                else if (text.mid(i, 2) == QLatin1String("*/"))
                    --depth, i += 2;
                else
                    ++i;
            } while (i < n && depth > 0);
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            const int start = i++;
            while (i < n) {
                if (text.at(i) == close) {
                    if (i + 1 < n && text.at(i + 1) == close) { // doubled: stays inside
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            out << text.mid(start, i - start);
        } else if (c.isLetterOrNumber() || c == QLatin1Char('@') || c == QLatin1Char('_') ||
                   c == QLatin1Char('#') || c == QLatin1Char('$')) {
            const int start = i;
            while (i < n && (text.at(i).isLetterOrNumber() || text.at(i) == QLatin1Char('@') ||
                             text.at(i) == QLatin1Char('_') || text.at(i) == QLatin1Char('#') ||
                             text.at(i) == QLatin1Char('$')))
                ++i;
            out << text.mid(start, i - start);
        } else {
            out << QString(c);
            ++i;
        }
    }
    return out;
}

bool is(const QString& token, const char* word) {
    return token.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

} // namespace

QSet<QString> parametersWithDefaults(const QString& definition) {
    const QStringList t = tokens(definition);
    QSet<QString> out;
    // Find CREATE/ALTER … PROC/PROCEDURE/FUNCTION and skip the routine's name.
    int i = 0;
    while (i < t.size() && !(is(t[i], "PROC") || is(t[i], "PROCEDURE") || is(t[i], "FUNCTION")))
        ++i;
    if (i == t.size())
        return out;
    const bool function = is(t[i], "FUNCTION");
    i += 2; // the keyword and the first part of the name
    while (i + 1 < t.size() && t[i] == QLatin1String("."))
        i += 2; // schema.name
    if (i + 1 < t.size() && t[i] == QLatin1String(";"))
        i += 2; // a numbered procedure: name;2

    int depth = 0;
    int listDepth = -1; // the depth at which the parameters are declared
    QString current;    // the parameter being declared
    for (; i < t.size(); ++i) {
        const QString& tok = t[i];
        if (tok == QLatin1String("(")) {
            ++depth;
            continue;
        }
        if (tok == QLatin1String(")")) {
            --depth;
            if ((function && depth == 0) || depth < listDepth)
                break; // the parameter list is closed
            continue;
        }
        if (listDepth >= 0 && depth != listDepth)
            continue; // inside a type such as decimal(10,2) or a default's call
        if (tok.startsWith(QLatin1Char('@')) && current.isEmpty()) {
            current = tok.toLower();
            listDepth = depth;
        } else if (tok == QLatin1String(",")) {
            current.clear();
        } else if (tok == QLatin1String("=") && !current.isEmpty()) {
            out.insert(current);
        } else if (!function && depth == 0 &&
                   (is(tok, "WITH") || is(tok, "FOR") ||
                    (is(tok, "AS") && !t[i - 1].startsWith(QLatin1Char('@'))))) {
            break; // the procedure's options or body begin
        }
    }
    return out;
}

} // namespace dox
