#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace dox {

// The published HTML site's frame around the blocks the documentation page
// writes: a head of its own (the site's style sheet and search script, a
// user style sheet after them), a header with the database and the search
// box, the navigation beside the page and breadcrumbs.  `root` is the path
// from a page to the site's folder ("" or "../").

// The site's own files, written beside index.html.
extern const char* const kSiteStyleSheet;   // "site.css"
extern const char* const kSiteSearchScript; // "search.js"
extern const char* const kSiteSearchIndex;  // "search-index.js"
QByteArray siteFile(const char* name);      // site.css or search.js

// The policy of a site page: the site's own scripts and style sheet, no
// inline script, nothing from outside, no frame and no form.
constexpr const char* kSiteContentSecurityPolicy =
    "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; script-src 'self'; "
    "style-src 'self' 'unsafe-inline'; img-src 'self' data:; form-action 'none'; base-uri 'none'\">";

struct Crumb {
    QString text; // plain
    QString path; // empty: the page itself
};

// The head and the header up to the navigation.  `userStyle`: lines of a
// style sheet placed after the site's; none for the built-in page sheet,
// which is the single documentation page's look, not the site's.
QStringList siteHead(const QString& title, const QString& root, const QStringList& userStyle,
                     const QString& database, const QString& server);
// Between the navigation and the page's content.
QStringList siteMainStart(const QList<Crumb>& crumbs);
// After the content.
QStringList siteEnd();

// A description as plain text for the search: marks and tags removed,
// one line, at most `limit` characters.
QString searchText(const QString& description, int limit = 300);

// The search index: every object with its schema, kind, page and
// description, and every member of it.  Written as search-index.js, a
// script of the site that sets window.doxteraSearchIndex.
class SearchIndex {
public:
    // `kind`: 0 table, 1 view, 2 procedure, 3 function.
    void addObject(const QString& schema, int kind, const QString& name, const QString& path,
                   const QString& description);
    // A member of the object added last; `parameter`: else a column.
    void addMember(const QString& name, const QString& description, bool parameter);
    QByteArray script() const;

private:
    QByteArray m_objects, m_members;
    QStringList m_schemas;
    int m_count = 0;
};

} // namespace dox
