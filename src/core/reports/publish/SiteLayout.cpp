/*
 * Builds the HTML frame of the site's pages and the data for their search. A page is put together
 * in a fixed order: siteHead opens the body and the layout div, siteMainStart opens main with the
 * breadcrumbs, and siteEnd closes them all, so the markup balances only when the three are used
 * together. SearchIndex gathers rows as JSON text while objects and members are added, and script
 * wraps them into one JavaScript assignment. Rows refer to schemas and objects by position, so the
 * order of calls matters.
 */
#include "publish/SiteLayout.h"

#include "Error.h"
#include "catalogue/TextConversions.h"
#include "db/Catalogue.h"
#include "docgen/StyleSheet.h"

#include <QFile>
#include <QRegularExpression>

namespace dox {

// siteHead links the first two directly behind its root prefix, so they belong at the top of the
// site.
const char* const kSiteStyleSheet = "site.css";
const char* const kSiteSearchScript = "search.js";
const char* const kSiteSearchIndex = "search-index.js";

// Reads from the Qt resources built into the program, not from the disk, so a failure means the
// build lacks the file.
QByteArray siteFile(const char* name) {
    QFile f(QStringLiteral(":/site/") + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("The site's file \"%1\" is missing from the program.").arg(QLatin1String(name)));
    return f.readAll();
}

// `root` is put straight in front of file names, so it must be empty or end in "/", for example
// "../" for a page one folder down.
QStringList siteHead(const QString& title, const QString& root, const QStringList& userStyle,
                     const QString& database, const QString& server) {
    QStringList lines{QStringLiteral("<!DOCTYPE html>"),
                      QStringLiteral("<html lang=\"en\"><head>"),
                      QStringLiteral("<meta charset=\"utf-8\">"),
                      QLatin1String(kSiteContentSecurityPolicy),
                      QStringLiteral("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"),
                      QStringLiteral("<title>%1</title>").arg(htmlEscape(title)),
                      QStringLiteral("<link rel=\"stylesheet\" href=\"%1%2\">").arg(root, QLatin1String(kSiteStyleSheet))};
    // Placed after the link to the site's style sheet, so that user rules win over equally
    // specific ones there. The default lines are left out.
    if (!userStyle.isEmpty() && userStyle != DefaultStyleSheetLines())
        lines << QStringLiteral("<style>") << userStyle << QStringLiteral("</style>");
    // Names go into each template through a single arg call: a database name that contains "%3" is
    // then kept as text and not filled with the server.
    lines << QStringLiteral("<script src=\"%1%2\"></script>").arg(root, QLatin1String(kSiteSearchScript))
          << QStringLiteral("</head><body>")
          << QStringLiteral("<header class=\"site-header\"><a class=\"site-name\" href=\"%1index.html\">%2</a>"
                            "<span class=\"site-server\">%3</span>")
                 .arg(root, htmlEscape(database), htmlEscape(server))
          // Shown by the search script; without script the data dictionary
          // and the browser's own find do the work.
          << QStringLiteral("<div class=\"site-search\" role=\"search\" data-root=\"%1\" hidden>"
                            "<input type=\"search\" placeholder=\"Search names and descriptions\" "
                            "aria-label=\"Search names and descriptions\" autocomplete=\"off\">"
                            "<ol class=\"site-search-hits\"></ol></div></header>")
                 .arg(root)
          << QStringLiteral("<div class=\"site-layout\">");
    return lines;
}

QStringList siteMainStart(const QList<Crumb>& crumbs) {
    QStringList parts;
    // A crumb without a path is the current page and gets no link.
    for (const Crumb& c : crumbs)
        parts << (c.path.isEmpty() ? QStringLiteral("<span aria-current=\"page\">%1</span>").arg(htmlEscape(c.text))
                                   : QStringLiteral("<a href=\"%1\">%2</a>").arg(c.path, htmlEscape(c.text)));
    return {QStringLiteral("<main class=\"site-main\">"),
            QStringLiteral("<nav class=\"crumbs\" aria-label=\"Breadcrumbs\">%1</nav>")
                .arg(parts.join(QStringLiteral(" \u203a ")))};
}

QStringList siteEnd() {
    return {QStringLiteral("</main></div>"), QStringLiteral("</body></html>")};
}

// Reduces a description to one line of plain text. `limit` counts UTF-16 units and must be at
// least 1; the ellipsis comes on top of it.
QString searchText(const QString& description, int limit) {
    static const QRegularExpression tag(QStringLiteral("<[^>]*>")), blanks(QStringLiteral("\\s+"));
    QString text = unmarkLineBreaks(description);
    text.remove(QStringLiteral("@@"));
    // A tag becomes a blank so that the words around it don't run together. Tags go before
    // entities are decoded, or escaped text would be taken for markup: "a<br>b &lt;c&gt;" gives "a
    // b <c>".
    text.replace(tag, QStringLiteral(" "));
    text = htmlUnescape(text.replace(QStringLiteral("&nbsp;"), QStringLiteral(" ")));
    text = text.replace(blanks, QStringLiteral(" ")).trimmed();
    if (text.size() > limit) {
        text.truncate(limit);
        // The cut may fall inside a surrogate pair; a lone first half is no valid character and
        // could not be encoded as UTF-8.
        if (text.at(text.size() - 1).isHighSurrogate())
            text.chop(1);
        text += QChar(0x2026);
    }
    return text;
}

namespace {

// A JSON string: quotes, backslashes and control characters escaped, and
// the two line separators JavaScript once took for line ends.
void appendJson(QByteArray& out, const QString& text) {
    QString escaped;
    escaped.reserve(text.size() + 2);
    escaped += QLatin1Char('"');
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u == '"' || u == '\\') {
            escaped += QLatin1Char('\\');
            escaped += ch;
        } else if (u < 0x20 || u == 0x2028 || u == 0x2029) {
            escaped += QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0'));
        } else {
            escaped += ch;
        }
    }
    escaped += QLatin1Char('"');
    out += escaped.toUtf8();
}

} // namespace

// Adds the row [schema position, kind, name, path, description]. `kind` is a position in the
// "kinds" list of script, so 0 is a table and 3 a function; the two must stay in step.
void SearchIndex::addObject(const QString& schema, int kind, const QString& name, const QString& path,
                            const QString& description) {
    // Each schema name is stored once, and its rows carry the position instead.
    int s = m_schemas.indexOf(schema);
    if (s < 0) {
        s = int(m_schemas.size());
        m_schemas << schema;
    }
    m_objects += m_count == 0 ? "\n[" : ",\n[";
    m_objects += QByteArray::number(s) + ',' + QByteArray::number(kind) + ',';
    appendJson(m_objects, name);
    m_objects += ',';
    appendJson(m_objects, path);
    m_objects += ',';
    appendJson(m_objects, searchText(description));
    m_objects += ']';
    ++m_count;
}

// Adds the row [object position, name, description, 0 or 1], the last value being a position in
// "memberKinds". The member belongs to the object added last, so call this after that object's
// addObject and before the next one.
void SearchIndex::addMember(const QString& name, const QString& description, bool parameter) {
    m_members += m_members.isEmpty() ? "\n[" : ",\n[";
    m_members += QByteArray::number(m_count - 1) + ',';
    appendJson(m_members, name);
    m_members += ',';
    appendJson(m_members, searchText(description));
    m_members += parameter ? ",1]" : ",0]";
}

// The rows are already escaped JSON, so they are joined in as they are; only the schema names are
// escaped here. With nothing added, the lists come out empty but the script is still valid.
QByteArray SearchIndex::script() const {
    QByteArray out = "window.doxteraSearchIndex = {\n\"kinds\": [\"table\", \"view\", \"procedure\", \"function\"],\n"
                     "\"memberKinds\": [\"column\", \"parameter\"],\n\"schemas\": [";
    for (int i = 0; i < m_schemas.size(); ++i) {
        if (i > 0)
            out += ", ";
        appendJson(out, m_schemas.at(i));
    }
    out += "],\n\"objects\": [" + m_objects + "],\n\"members\": [" + m_members + "]\n};\n";
    return out;
}

} // namespace dox
