/*
 * Publishes a database's documentation into a folder, as an HTML or Markdown site or as its data
 * dictionary alone in CSV or a workbook. publishSite settles which schemas are wanted, compares
 * with the last publish where history is asked for, reads the schemas through readSchema and gives
 * them their folders. writeSite then drives HtmlSite or MarkdownSite through index, schema and
 * objects, and the changes pages come last. Both sites share SiteParts, whose Links turns names
 * into relative paths from the stems and folders, so these must be settled before a page is
 * written. Output goes through one SiteWriter, which is finished with false when writing fails.
 */
#include "publish/Publish.h"

#include "Error.h"
#include "Session.h"
#include "coverage/Coverage.h"
#include "catalogue/DescriptionFile.h"
#include "catalogue/DescriptionInventory.h"
#include "catalogue/ObjectTree.h"
#include "catalogue/SchemaModel.h"
#include "catalogue/TextConversions.h"
#include "db/Catalogue.h"
#include "db/SnapshotCatalogue.h"
#include "diff/CatalogueDiff.h"
#include "diagram/LargeDiagram.h"
#include "docgen/DetailBlocks.h"
#include "docgen/Generation.h"
#include "docgen/HtmlBlocks.h"
#include "docgen/MarkdownText.h"
#include "lint/Lint.h"
#include "publish/DataDictionary.h"
#include "publish/DictionaryWorkbook.h"
#include "publish/SiteFiles.h"
#include "publish/SiteLayout.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <optional>

namespace dox {

namespace {

// One documented object as the site shows it: the run's model of it, its
// descriptions resolved (the file's, else the database's) and its file.
struct SiteObject : ModelObject {
    // The name of the object's page without its extension, set by readSchema once the objects are
    // sorted. Page paths, links and the search index are all built from it.
    QString stem;
};

// What the pages of one schema are made from, filled by readSchema except for dir, which
// publishSite sets when the names of the other schemas are known too. The hashes and kindBegins
// hold positions in the lists beside them, not copies, so a list must not be reordered or
// shortened once its positions are taken.
struct SiteSchema {
    QString name, dir;
    QList<SiteObject> objects; // by kind, then name
    int kindBegins[KindFunction + 2] = {}; // where each kind's objects begin, then the end
    QHash<QString, int> index; // folded name -> objects
    QList<DiagramObject> diagramObjects;
    QList<DiagramKey> diagramKeys;
    QHash<QString, Neighbourhood> around;
    QHash<QString, int> diagramIndex;     // folded name -> diagramObjects
    QHash<QString, QList<int>> keysOf;    // folded name -> diagramKeys from or to it
    CoverageReport coverage;
    QList<Finding> findings;                 // under the configured rules
    QHash<QString, QList<int>> findingsOf;   // folded object name -> findings
};

// Indexed by an object's kind, so the order here must follow KindTable to KindFunction.
const char* const kKindTitles[] = {"Tables", "Views", "Stored Procedures", "Functions"};

// Reads the schema's model once and derives from it what the pages need. The steps depend on each
// other: the objects are sorted before kindBegins and index record positions, and the findings are
// complete before findingsOf points into them.
SiteSchema readSchema(Catalogue& c, const QString& schema, const PublishOptions& options) {
    SiteSchema s;
    s.name = schema;
    // The callback sees the objects as they are read, in the order of reading and before the sort
    // below. diagramObjects therefore has another order than objects, and needs its own index,
    // diagramIndex. Routines are passed over, so the diagrams and neighbourhoods know tables and
    // views only.
    SchemaModel model =
        readSchemaModel(c, schema, options.property, options.descriptions, [&](ModelObject& o) {
            if (o.kind == KindTable || o.kind == KindView)
                s.diagramObjects << diagramObject(o, o.kind == KindView, s.diagramKeys);
        });
    for (ModelObject& o : model.objects) {
        o.described = {}; // the pages show the resolved descriptions only
        SiteObject x;
        // Moves the model part across without copying its lists; the stem stays empty until the
        // sorted names are known.
        static_cast<ModelObject&>(x) = std::move(o);
        s.objects << std::move(x);
    }
    s.coverage = measureCoverage(model.inventory);
    // Names are compared without regard to case, and the stable sort leaves names that compare
    // equal in the order they were read. The navigation relies on the objects of one kind lying
    // side by side.
    std::stable_sort(s.objects.begin(), s.objects.end(), [](const SiteObject& a, const SiteObject& b) {
        if (a.kind != b.kind)
            return a.kind < b.kind;
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    // Walks the sorted objects once, noting where each kind starts. Three tables, no views, two
    // procedures and no functions give 0, 3, 3, 5, 5: a kind without objects starts where the next
    // one does, and the last entry closes the functions, so kindBegins[kind + 1] can be read for
    // each kind.
    for (int kind = KindTable, at = 0; kind <= KindFunction + 1; ++kind) {
        while (at < s.objects.size() && s.objects.at(at).kind < kind)
            ++at;
        s.kindBegins[kind] = at;
    }
    QStringList names;
    for (const SiteObject& o : s.objects)
        names << o.name;
    const QHash<QString, QString> stems = siteFileStems(names);
    for (int i = 0; i < s.objects.size(); ++i) {
        s.objects[i].stem = stems.value(s.objects[i].name);
        // The test ignores case because a file system may do so too: an object "Index" gets the
        // stem "Index~", which cannot fall together with the schema's index page there.
        if (s.objects[i].stem.compare(QLatin1String("index"), Qt::CaseInsensitive) == 0)
            s.objects[i].stem += QLatin1Char('~'); // the schema's page is index
        s.index.insert(s.objects[i].name.toCaseFolded(), i);
    }
    // Pointers into s.objects, so the list must not grow or be reordered before lintSchema has
    // returned.
    QList<const ModelObject*> linted;
    for (const SiteObject& o : s.objects)
        linted << &o;
    s.findings = lintSchema(schema, linted, options.lint);
    // Positions rather than copies, by folded object name, let an object's page pick its findings
    // without going through those of the whole schema.
    for (int i = 0; i < s.findings.size(); ++i)
        s.findingsOf[s.findings.at(i).object.toCaseFolded()] << i;
    s.around = neighbourhoods(s.diagramObjects, s.diagramKeys);
    for (int i = 0; i < s.diagramObjects.size(); ++i)
        s.diagramIndex.insert(s.diagramObjects.at(i).name.toCaseFolded(), i);
    for (int i = 0; i < s.diagramKeys.size(); ++i) {
        const DiagramKey& k = s.diagramKeys.at(i);
        s.keysOf[k.from.toCaseFolded()] << i;
        // A key from a table to itself is entered once; with a second entry the table's page would
        // draw it twice.
        if (k.to.compare(k.from, Qt::CaseInsensitive) != 0)
            s.keysOf[k.to.toCaseFolded()] << i;
    }
    return s;
}

// Where pages link: an object by name, first in the page's own schema,
// else in the one other schema that has it.
class Links {
public:
    // Notes for each name the schemas that have it, so that object() can tell whether a name is
    // found in exactly one of them. The schemas are kept by reference: the list must outlive this
    // object and keep its order, since the numbers stored are positions in it.
    Links(const QList<SiteSchema>& schemas, QString extension)
        : m_schemas(schemas), m_extension(std::move(extension)) {
        for (int s = 0; s < schemas.size(); ++s)
            for (const SiteObject& o : schemas.at(s).objects)
                m_elsewhere[o.name.toCaseFolded()] << s;
    }
    // The path from a page of schema `from` to the object's page; empty
    // when the site has no such object.
    QString object(int from, const QString& name, const QString& schema = QString()) const {
        // A schema given by the caller is binding: the name is looked up there alone, without
        // falling back to the page's own schema. Without one, a name that the page's schema lacks
        // and two others have gets no link, as either could be meant. "from" must be a valid
        // position, because the page's schema is read without a test.
        const QString key = name.toCaseFolded();
        int s = -1;
        if (!schema.isEmpty()) {
            for (int i = 0; i < m_schemas.size(); ++i)
                if (m_schemas.at(i).name.compare(schema, Qt::CaseInsensitive) == 0 &&
                    m_schemas.at(i).index.contains(key))
                    s = i;
        } else if (m_schemas.at(from).index.contains(key)) {
            s = from;
        } else if (m_elsewhere.value(key).size() == 1) {
            s = m_elsewhere.value(key).first();
        }
        if (s < 0)
            return QString();
        const SiteSchema& schemaOf = m_schemas.at(s);
        const QString file = schemaOf.objects.at(schemaOf.index.value(key)).stem + m_extension;
        // Relative to a page inside a schema's folder. From a page of "dbo" with the extension
        // ".html", an object with the stem "Orders" gives "Orders.html" in "dbo" itself, and
        // "../Sales/Orders.html" where it belongs to a schema with the folder "Sales". Pages in
        // the site's root cannot use these paths.
        return s == from ? file : QStringLiteral("../%1/%2").arg(schemaOf.dir, file);
    }

private:
    const QList<SiteSchema>& m_schemas;
    QString m_extension;
    QHash<QString, QList<int>> m_elsewhere;
};

// Where a page of schema `at` leads: an object of the site to its page;
// a name the site has no page for stays text, and a diagram's box keeps
// its in-page target.
class SiteLinks : public LinkPolicy {
public:
    SiteLinks(const Links& links, int at) : m_links(links), m_at(at) {}
    QString object(const ObjectRef& to, const QString& html) const override {
        // What has a parent has no page of its own, so the link leads to the parent's page while
        // its text still names the thing itself.
        return linked(m_links.object(m_at, to.parent.isEmpty() ? to.name : to.parent, to.schema), html);
    }
    QString mark(const QString& name) const override {
        // The name comes escaped for HTML, but the index holds plain names: "R&amp;D" is looked up
        // as "R&D", and the escaped form then serves as the link's text.
        return linked(m_links.object(m_at, htmlUnescape(name)), name);
    }
    QString diagramTarget(const QString& name) const override {
        const QString path = m_links.object(m_at, name);
        return path.isEmpty() ? sectionTarget(name) : path;
    }

private:
    // Puts the text in as it is, so the caller must hand over HTML that is escaped already. An
    // empty path, which is how Links says that there is no page, leaves the text without a link.
    static QString linked(const QString& path, const QString& html) {
        return path.isEmpty() ? html : QStringLiteral("<a href=\"%1\">%2</a>").arg(path, html);
    }
    const Links& m_links;
    int m_at;
};

QString firstLine(const QString& description) {
    // Looks for the mark of a line break, a backslash followed by n in either case, and not for a
    // real line break. Descriptions still carry these marks here; they are taken out when the text
    // is formatted.
    const int mark = description.indexOf(QStringLiteral("\\n"), 0, Qt::CaseInsensitive);
    return mark < 0 ? description : description.left(mark);
}

// The tables and views whose foreign keys lead to this object.
QStringList referrers(const SiteSchema& s, const QString& name) {
    // A name without a neighbourhood, such as a routine's, gives an empty list.
    return s.around.value(name.toCaseFolded()).referrers;
}

// A schema's row of the index after its name: objects per kind, objects
// described, members described.
QStringList schemaCounts(const SiteSchema& s) {
    // Both ways out append two cells after the counts of the four kinds, so a row has six cells
    // and fits the index's headings after the schema's name, also for a schema without objects.
    QStringList cells;
    for (int kind = KindTable; kind <= KindFunction; ++kind)
        cells << QString::number(s.coverage.kinds.value(kind).objects);
    // A schema without objects has nothing to be described.
    if (s.coverage.schema.objects == 0)
        return cells << QStringLiteral("no objects") << QString();
    return cells << QStringLiteral("%1/%2").arg(s.coverage.schema.objectsDescribed).arg(s.coverage.schema.objects)
                 << QString::number(s.coverage.schema.memberPercent(), 'f', 1) + QLatin1Char('%');
}

// What both site writers work from.
class SiteParts {
protected:
    // The writer, the options and the schemas are held by reference and belong to publishSite,
    // which keeps them until the site is written. The extension decides what the links end in, so
    // each site passes the one it writes its pages with.
    SiteParts(Catalogue& c, const PublishOptions& options, const QList<SiteSchema>& schemas,
              SiteWriter& out, const QString& extension)
        : m_c(c), m_options(options), m_schemas(schemas), m_links(schemas, extension), m_out(out) {}

    Catalogue& m_c;
    const PublishOptions& m_options;
    const QList<SiteSchema>& m_schemas;
    Links m_links;
    SiteWriter& m_out;
};

// ---------------------------------------------------------------- history

// The model a publish published is kept beside its files; the next publish
// compares it with what it publishes and, when something changed, adds the
// change report under changes/ (named by the time of the publish), which
// later publishes keep.
const QString kPublishedModel = QStringLiteral(".doxtera-published.json");
// The form of the names readHistory gives its reports: "20261217-015400" or, with a number,
// "20261217-015400-2". Another file in changes/ does not match, is not taken for a report and so
// is not carried over.
const QRegularExpression kReportStem(QStringLiteral("^\\d{8}-\\d{6}(-\\d+)?$"));

// Gathered by readHistory before the site's schemas are read, and used by the sites' changes()
// after their other pages are written.
struct History {
    QByteArray model;              // this publish's snapshot
    QStringList earlier;           // stems of the reports kept, newest first
    std::optional<DiffReport> now; // what changed since the last publish
    QString stamp;                 // this publish's stem
};

// "20261217-015400" as "2026-12-17 01:54:00 UTC"; a second report of the
// same second, "20261217-015400-2", adds " (2)".
QString stampText(const QString& stem) {
    // The first 15 characters are the date and time. A number, where there is one, starts at
    // position 16 behind its hyphen, so a stem longer than 16 characters has one.
    const QString text = QDateTime::fromString(stem.left(15), QStringLiteral("yyyyMMdd-HHmmss"))
                             .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
                         QStringLiteral(" UTC");
    return stem.size() > 16 ? text + QStringLiteral(" (%1)").arg(stem.mid(16)) : text;
}

// Finds the reports kept in the folder, picks a stem for this publish, compares the last published
// model with the database, and takes the new model. It writes nothing into the folder itself; that
// is left to keepHistory, so the last model is still in place while it is compared.
History readHistory(Catalogue& c, const PublishOptions& options, const QStringList& schemas,
                    const QString& extension) {
    History h;
    const QDir folder(options.folder);
    // Only reports with the extension of the site being written count, so the reports of an HTML
    // site are not listed by a Markdown site in the same folder, or the other way round.
    for (const QFileInfo& f : QDir(folder.filePath(QStringLiteral("changes")))
                                  .entryInfoList({QLatin1Char('*') + extension}, QDir::Files))
        if (kReportStem.match(f.completeBaseName()).hasMatch())
            h.earlier << f.completeBaseName();
    // Newest first: by time, then by number within a second.
    std::sort(h.earlier.begin(), h.earlier.end(), [](const QString& a, const QString& b) {
        // The numbers within a second are compared as numbers, since as text "-10" would come
        // before "-9". A stem without a number gives 0 here and so comes after the numbered ones
        // of its second, being the oldest.
        const int byTime = QString::compare(a.left(15), b.left(15));
        return byTime != 0 ? byTime > 0 : a.mid(16).toInt() > b.mid(16).toInt();
    });
    // UTC keeps the names in the order of the publishes when the local clock is set back for
    // winter.
    const QString now = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    h.stamp = now;
    // Starts with 2, as the report without a number counts as the first: where "20261217-015400"
    // is taken, the next is "20261217-015400-2".
    for (int n = 2; h.earlier.contains(h.stamp); ++n)
        h.stamp = now + QStringLiteral("-%1").arg(n);
    // The last publish's model against the database, then this publish's
    // model written: one of them in memory at a time.
    const QString previous = folder.filePath(kPublishedModel);
    if (QFileInfo::exists(previous)) {
        std::optional<SnapshotCatalogue> before;
        try {
            // Built in place within the optional, so that an Error leaves it empty and the
            // comparison is skipped. This publish then reports no changes, but still takes its
            // model for the next one to compare with.
            before.emplace(previous);
        } catch (const Error&) {
            // a model that cannot be read starts the history again
        }
        if (before) {
            DiffOptions diff;
            // Holds the comparison to the schemas published now. An empty list would take in every
            // schema of either side, and one that was published last time but is not wanted now
            // would be compared as well.
            diff.schemas = schemas;
            diff.property = options.property;
            const QString then =
                QStringLiteral("the publish of %1 UTC")
                    .arg(QFileInfo(previous).lastModified().toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
            // The side points into "before", which its close function empties once the comparison
            // has read it. The pointer is dead from then on, so nothing after the comparison may
            // use this side.
            DiffSide published{&*before, options.descriptions, then};
            published.close = [&] { before.reset(); }; // read: not held while the database is
            DiffReport report = compareCatalogues(published,
                                                  {&c, options.descriptions, QStringLiteral("this publish")}, diff);
            // An unchanged database leaves "now" empty; then no report is written and the Changes
            // page gets no new entry.
            if (!report.changes.isEmpty())
                h.now = std::move(report);
        }
    }
    // The snapshot is written to a temporary folder and read back as bytes, because the site's
    // files go through SiteWriter. The temporary folder is deleted when the function returns.
    QTemporaryDir work;
    const QString model = work.filePath(QStringLiteral("published.json"));
    // The snapshot covers the same schemas and the same property as the pages, so the next publish
    // compares like with like.
    writeSnapshot(c, options.server, options.database, {options.property}, model, true, schemas);
    QFile written(model);
    if (!written.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Cannot read the published model \"%1\".").arg(model));
    h.model = written.readAll();
    return h;
}

// Writes the model and keeps the earlier reports as they are.
void keepHistory(SiteWriter& out, const PublishOptions& options, const History& h, const QString& extension) {
    // The model goes out together with the earlier reports, which are read from the folder and
    // handed to the writer with their bytes unchanged. In this way they count among the files of
    // this publish. A report that cannot be read ends the publish with an error, as the Changes
    // page would otherwise list a report that was not carried over.
    out.write(kPublishedModel, h.model);
    for (const QString& stem : h.earlier) {
        const QString path = QStringLiteral("changes/") + stem + extension;
        QFile f(QDir(options.folder).filePath(path));
        if (!f.open(QIODevice::ReadOnly))
            throw Error(QStringLiteral("Cannot read \"%1\".").arg(f.fileName()));
        out.write(path, f.readAll());
    }
}

// The reports, newest first: this publish's, then the kept ones.
QStringList reportStems(const History& h) {
    // This publish's stem is put in front only when it has a report; without one the Changes page
    // would link to a page that does not exist.
    return h.now ? QStringList{h.stamp} + h.earlier : h.earlier;
}

// ---------------------------------------------------------------- HTML

class HtmlSite : SiteParts {
public:
    HtmlSite(Catalogue& c, const PublishOptions& options, const QList<SiteSchema>& schemas,
             SiteWriter& out)
        : SiteParts(c, options, schemas, out, QStringLiteral(".html")),
          m_colours(diagramColours(options.styleSheet)) {}

    // Writes the start page and, with it, the files that belong to the whole site: the style
    // sheet, the search script and its index, the dictionary and the findings. The pages of the
    // schemas count on these files through the path to the site's folder that open() is given.
    void index() {
        QStringList lines = open(titled({}), QString(), QStringLiteral("index.html"), -1, nullptr,
                                 {{m_options.database, QString()}});
        lines << QStringLiteral("<h3 class=\"\">Database %1</h3>").arg(htmlEscape(m_options.database));
        WriteDetailTable(lines, QStringLiteral("Server"),
                         {{200, QStringLiteral("Server")}, {200, QStringLiteral("Collation")},
                          {0, QStringLiteral("Version")}},
                         {{cell(m_options.server), cell(m_c.databaseCollation(m_options.database)),
                           cell(m_c.serverVersion())}});
        QList<QStringList> rows;
        for (const SiteSchema& s : m_schemas) {
            rows << QStringList{QStringLiteral("<a href=\"%1/index.html\">%2</a>").arg(s.dir, htmlEscape(s.name))} +
                        schemaCounts(s);
        }
        WriteDetailTable(lines, QStringLiteral("Schemas"),
                         {{150, QStringLiteral("Schema")}, {60, QStringLiteral("Tables")},
                          {60, QStringLiteral("Views")}, {60, QStringLiteral("Procedures")},
                          {60, QStringLiteral("Functions")}, {90, QStringLiteral("Described")},
                          {0, QStringLiteral("Members described")}},
                         rows);
        lines << QStringLiteral("<p><a href=\"dictionary.html\">Data dictionary</a>: every column "
                                "and parameter on one page</p>")
              << QStringLiteral("<p><a href=\"findings.html\">Findings</a>: what a reviewer of the "
                                "schemas would point at</p>");
        if (m_options.history)
            lines << QStringLiteral("<p><a href=\"changes.html\">Changes</a>: what changed from one "
                                    "publish to the next</p>");
        write(QStringLiteral("index.html"), lines);
        m_out.write(QLatin1String(kSiteStyleSheet), siteFile(kSiteStyleSheet));
        m_out.write(QLatin1String(kSiteSearchScript), siteFile(kSiteSearchScript));
        searchIndex();
        dictionary();
        findings();
    }

    // The Changes page and this publish's report.
    void changes(const History& h) {
        // The report's page lies one folder down, so its links back start with "../", while the
        // Changes page lies beside index.html. No page is named to diffHtmlBody, so the objects in
        // the report stay without links: one that was removed has no page any more.
        keepHistory(m_out, m_options, h, QStringLiteral(".html"));
        if (h.now) {
            QStringList report = open(titled({QStringLiteral("Changes"), stampText(h.stamp)}), QStringLiteral("../"),
                                      QString(), -1, nullptr,
                                      {{m_options.database, QStringLiteral("../index.html")},
                                       {QStringLiteral("Changes"), QStringLiteral("../changes.html")},
                                       {stampText(h.stamp), QString()}});
            report += diffHtmlBody(*h.now);
            write(QStringLiteral("changes/") + h.stamp + QStringLiteral(".html"), report);
        }
        QStringList lines = sitePage(QStringLiteral("Changes"), QStringLiteral("changes.html"));
        lines << QStringLiteral("<h3 class=\"\">Changes</h3>");
        const QStringList stems = reportStems(h);
        if (stems.isEmpty())
            lines << QStringLiteral("<p>No changes since the first publish to this folder.</p>");
        else
            lines << QStringLiteral("<p>Each publish that found the database changed since the one "
                                    "before, newest first:</p>")
                  << QStringLiteral("<ul>");
        for (const QString& stem : stems)
            lines << QStringLiteral("<li>%1</li>")
                         .arg(htmlLink(QStringLiteral("changes/") + stem + QStringLiteral(".html"), stampText(stem)));
        if (!stems.isEmpty())
            lines << QStringLiteral("</ul>");
        write(QStringLiteral("changes.html"), lines);
    }

    // The findings of every schema's objects under the configured rules, each
    // leading to its object.
    void findings() {
        QStringList lines = sitePage(QStringLiteral("Findings"), QStringLiteral("findings.html"));
        lines << QStringLiteral("<h3 class=\"\">Findings</h3>");
        int found = 0;
        for (const SiteSchema& s : m_schemas) {
            QList<QStringList> rows;
            for (const Finding& f : s.findings) {
                // Finds the object for its stem and its own spelling. This counts on the finding
                // naming an object of the schema that was checked, since value() gives 0, the
                // first object, for a name it does not have.
                const SiteObject& o = s.objects.at(s.index.value(f.object.toCaseFolded()));
                rows << QStringList{htmlLink(QStringLiteral("%1/%2.html").arg(s.dir, o.stem), o.name),
                                    cell(f.member), cell(severityName(f.severity)), cell(f.rule),
                                    cell(f.message)};
            }
            // Counted over the schemas because a schema without findings gets no table; only when
            // none has any does the page say so.
            found += int(rows.size());
            if (!rows.isEmpty())
                WriteDetailTable(lines, QStringLiteral("Schema ") + htmlEscape(s.name),
                                 {{150, QStringLiteral("Object")}, {120, QStringLiteral("Member")},
                                  {60, QStringLiteral("Severity")}, {170, QStringLiteral("Rule")},
                                  {0, QStringLiteral("Finding")}},
                                 rows);
        }
        if (found == 0)
            lines << QStringLiteral("<p>No findings.</p>");
        write(QStringLiteral("findings.html"), lines);
    }

    // Every column and parameter of the site on one page, without script:
    // the browser's own find searches it.  It grows with the whole database,
    // so it is written as lean rows straight into its bytes, its borders
    // from the site's style sheet rather than on every cell.
    void dictionary() {
        QStringList lines = sitePage(QStringLiteral("Data dictionary"), QStringLiteral("dictionary.html"));
        lines << QStringLiteral("<h3 class=\"\">Data dictionary</h3>");
        QByteArray page = lines.join(QStringLiteral("\r\n")).toUtf8();
        const auto cellOf = [&](const QString& plain) {
            page += "<td>";
            // Escapes first and puts in the breaks afterwards, as the "<br/>" would otherwise be
            // escaped too and show up as text.
            page += htmlEscape(plain).replace(QLatin1Char('\n'), QStringLiteral("<br/>")).toUtf8();
            page += "</td>";
        };
        for (const SiteSchema& s : m_schemas) {
            if (s.objects.isEmpty())
                continue; // the index says the schema has no objects
            // The heading has one column for the object and then the seven captions, in the order
            // in which DictionaryRecord::cells() gives its texts.
            page += QStringLiteral("\r\n<h4>Schema %1</h4>\r\n<table class=\"dictionary\"><tr><th>Object</th><th>%2</th></tr>")
                        .arg(htmlEscape(s.name), dictionaryCaptions().join(QStringLiteral("</th><th>")))
                        .toUtf8();
            for (const SiteObject& o : s.objects) {
                // Made once per object and repeated on its rows, so each row can be read, and
                // found by the browser, without the ones above it.
                const QByteArray link = htmlLink(QStringLiteral("%1/%2.html").arg(s.dir, o.stem), o.name).toUtf8();
                for (const DictionaryRecord& r : dataDictionaryRecords(s.name, o)) {
                    page += "\r\n<tr><td>" + link + "</td>";
                    for (const QString& text : r.cells())
                        cellOf(text);
                    page += "</tr>";
                }
            }
            page += "\r\n</table>";
        }
        // The page is put together as bytes and does not pass through write(), so the end of the
        // frame that open() began has to be added here.
        page += "\r\n" + siteEnd().join(QStringLiteral("\r\n")).toUtf8() + "\r\n";
        m_out.write(QStringLiteral("dictionary.html"), page);
    }

    void schema(int at) {
        // The schema's page lists its objects kind by kind with the first line of each
        // description, then draws its diagram. With more than kWholeDiagramUpTo tables and views,
        // the diagram is an overview of groups instead of the whole picture.
        const SiteSchema& s = m_schemas.at(at);
        const SiteLinks links(m_links, at);
        QStringList lines = open(titled({s.name}), QStringLiteral("../"), QString(), at, nullptr,
                                 {{m_options.database, QStringLiteral("../index.html")}, {s.name, QString()}});
        lines << QStringLiteral("<h3 class=\"\">Schema %1</h3>").arg(htmlEscape(s.name));
        for (int kind = KindTable; kind <= KindFunction; ++kind) {
            QList<QStringList> rows;
            for (const SiteObject& o : s.objects)
                if (o.kind == kind)
                    rows << QStringList{QStringLiteral("<a href=\"%1.html\">%2</a>").arg(o.stem, htmlEscape(o.name)),
                                        FormatDescription(firstLine(o.description), links.marks())};
            if (!rows.isEmpty())
                WriteDetailTable(lines, QLatin1String(kKindTitles[kind]),
                                 {{250, QStringLiteral("Name")}, {0, QStringLiteral("Description")}}, rows);
        }
        if (!s.diagramObjects.isEmpty()) {
            lines << QStringLiteral("<h3 class=\"\">Diagram</h3>");
            const DiagramTarget target = links.diagramTargets();
            const QString svg = s.diagramObjects.size() > kWholeDiagramUpTo
                                    ? renderOverview(s.diagramObjects, s.diagramKeys, m_colours, kOverviewGroups, target)
                                    : renderDiagram(s.diagramObjects, s.diagramKeys, m_colours, target);
            // Split into lines so that write() ends them like the rest of the page.
            lines += svg.split(QLatin1Char('\n'));
        }
        write(s.dir + QStringLiteral("/index.html"), lines);
    }

    // The objects of one schema, each documented by the page's writer.
    void objects(int at, const std::function<void()>& next) {
        // One Documenter serves the whole schema and leaves its result in "panes", from which each
        // page takes its lines. To these the page adds what the site alone knows: the
        // neighbourhood, the tables that refer to the object, and the findings.
        const SiteSchema& s = m_schemas.at(at);
        Session session;
        session.sl = m_options.styleSheet;
        RunSettings settings;
        settings.schema = s.name;
        settings.property = m_options.property;
        settings.includeDetails = true;
        settings.database = m_options.database;
        Panes panes;
        Documenter documenter(m_c, session, m_options.descriptions, settings, panes);
        const SiteLinks links(m_links, at);
        documenter.setLinks(links);
        // The names in the schema, folded, which tell the neighbourhood drawing which of the boxes
        // stand for documented objects.
        QSet<QString> documented;
        for (const SiteObject& o : s.objects)
            documented.insert(o.name.toCaseFolded());
        for (const SiteObject& o : s.objects) {
            // Reported before the object is written, so the count is that of the objects already
            // done.
            next();
            // Emptied by assignment, as the Documenter was given this very variable. Without this,
            // the page would start with the lines of the object before it.
            panes = Panes();
            // The page's own blocks, from the model read with the schema, its
            // descriptions as resolved there.
            if (o.kind == KindTable || o.kind == KindView)
                documenter.DocumentTable(o);
            else
                documenter.DocumentRoutine(o);
            QStringList lines = open(titled({o.name, s.name}), QStringLiteral("../"), QString(), at, &o,
                                     {{m_options.database, QStringLiteral("../index.html")},
                                      {s.name, QStringLiteral("index.html")},
                                      {o.name, QString()}});
            lines += panes.Memo;
            // Routines have no entry, and a table without keys may have one that is empty on both
            // sides; neither gets a drawing, which would be a single box at most.
            const auto around = s.around.constFind(o.name.toCaseFolded());
            if (around != s.around.constEnd() &&
                (!around->references.isEmpty() || !around->referrers.isEmpty()))
                lines += neighbourhoodSvg(o.name, *around, documented, m_colours, kNeighboursASide,
                                          links.diagramTargets())
                             .split(QLatin1Char('\n'));
            QList<QStringList> rows;
            for (const QString& r : referrers(s, o.name))
                rows << QStringList{htmlLink(m_links.object(at, r), r)};
            if (!rows.isEmpty())
                WriteDetailTable(lines, QStringLiteral("Referenced by"), {{0, QStringLiteral("Name")}}, rows);
            rows.clear();
            for (const int i : s.findingsOf.value(o.name.toCaseFolded())) {
                const Finding& f = s.findings.at(i);
                rows << QStringList{cell(f.member), cell(severityName(f.severity)), cell(f.rule), cell(f.message)};
            }
            if (!rows.isEmpty())
                WriteDetailTable(lines, QStringLiteral("Findings"),
                                 {{120, QStringLiteral("Member")}, {60, QStringLiteral("Severity")},
                                  {170, QStringLiteral("Rule")}, {0, QStringLiteral("Finding")}},
                                 rows);
            write(s.dir + QLatin1Char('/') + o.stem + QStringLiteral(".html"), lines);
        }
    }

private:
    // Takes plain text and gives HTML, so a text must pass through here once and not be escaped
    // before. An empty text becomes a space that keeps the cell from being empty.
    static QString cell(const QString& text) { return text.isEmpty() ? QStringLiteral("&nbsp;") : htmlEscape(text); }
    static QString htmlLink(const QString& path, const QString& name) {
        return path.isEmpty() ? htmlEscape(name)
                              : QStringLiteral("<a href=\"%1\">%2</a>").arg(path, htmlEscape(name));
    }
    // The page's frame up to its content, its title ("Orders \u2014 dbo \u2014
    // Shop") saying which page a tab or a bookmark is.  `root` leads to the
    // site's folder, `here` names a page of the site's own (index.html, …),
    // `at` the schema open in the navigation and `current` its object shown.
    QStringList open(const QString& title, const QString& root, const QString& here, int at,
                     const SiteObject* current, const QList<Crumb>& crumbs) const {
        // Opens the page's frame and leaves it open: write() adds the matching end from siteEnd(),
        // so a page begun here has to be written through it or, like the dictionary, add the end
        // itself.
        QStringList lines = siteHead(title, root, m_options.styleSheet, m_options.database, m_options.server);
        lines += navigation(root, here, at, current);
        lines += siteMainStart(crumbs);
        return lines;
    }
    // A page of the site's own beside index.html.
    QStringList sitePage(const QString& caption, const QString& file) const {
        // For pages in the site's root: the way to the root is empty, and -1 as the schema opens
        // none of them in the navigation.
        return open(titled({caption}), QString(), file, -1, nullptr,
                    {{m_options.database, QStringLiteral("index.html")}, {caption, QString()}});
    }
    QString titled(const QStringList& parts) const {
        return (parts + QStringList{m_options.database}).join(QStringLiteral(" \u2014 "));
    }

    // The navigation beside the page: the site's own pages, the schemas,
    // and the open schema's objects by kind, the current one marked.  A
    // kind of more than kNavAllUpTo objects lists those around the current
    // one, so that no page grows with its schema.
    static constexpr int kNavAllUpTo = 100;
    // So many objects are listed on either side of the current one, which makes 41 entries with
    // the object itself.
    static constexpr int kNavAround = 20;
    // Builds the list for one page. The paths start with "root", which is empty for the site's own
    // pages and "../" for those in a schema's folder. With "at" at -1 no schema is opened, and
    // with no current object the schema's own link is the one marked.
    QStringList navigation(const QString& root, const QString& here, int at, const SiteObject* current) const {
        const auto link = [](const QString& path, const QString& text, bool isCurrent) {
            return QStringLiteral("<a href=\"%1\"%2>%3</a>")
                .arg(path, isCurrent ? QStringLiteral(" aria-current=\"page\"") : QString(), htmlEscape(text));
        };
        const auto item = [&](const QString& path, const QString& text, bool isCurrent) {
            return QStringLiteral("<li>%1</li>").arg(link(path, text, isCurrent));
        };
        QStringList lines{QStringLiteral("<nav class=\"site-nav\" aria-label=\"Site\"><ul>")};
        QList<QPair<QString, QString>> pages{{QStringLiteral("index.html"), QStringLiteral("Overview")},
                                             {QStringLiteral("dictionary.html"), QStringLiteral("Data dictionary")},
                                             {QStringLiteral("findings.html"), QStringLiteral("Findings")}};
        if (m_options.history)
            pages << qMakePair(QStringLiteral("changes.html"), QStringLiteral("Changes"));
        for (const auto& [file, caption] : pages)
            lines << item(root + file, caption, file == here);
        lines << QStringLiteral("</ul><ul class=\"schemas\">");
        for (int i = 0; i < m_schemas.size(); ++i) {
            const SiteSchema& s = m_schemas.at(i);
            const QString schemaPage = root + s.dir + QStringLiteral("/index.html");
            if (i != at) {
                lines << item(schemaPage, s.name, false);
                continue;
            }
            lines << QStringLiteral("<li>%1<ul>").arg(link(schemaPage, s.name, current == nullptr));
            const int currentAt = current ? s.index.value(current->name.toCaseFolded(), -1) : -1;
            for (int kind = KindTable; kind <= KindFunction; ++kind) {
                const int first = s.kindBegins[kind], end = s.kindBegins[kind + 1];
                const int count = end - first;
                if (count == 0)
                    continue;
                int from = first, to = end;
                // The window holds 41 objects and is moved inwards at either end. With 300 tables
                // from position 0, the table at 150 gives 130 up to but not including 171. The one
                // at 295 first gives 275 to 300, and the last step pulls the start back to 259 so
                // that 41 remain.
                if (count > kNavAllUpTo) {
                    // On a page of another kind, or on the schema's own page, there is no current
                    // object to centre on, and the window shows the first 41 of the kind.
                    const int centre = currentAt >= first && currentAt < end ? currentAt : first;
                    from = qMax(first, centre - kNavAround);
                    to = qMin(end, from + 2 * kNavAround + 1);
                    from = qMax(first, to - (2 * kNavAround + 1));
                }
                // An object's page opens its own kind and leaves the others folded. The schema's
                // page opens the kinds that are listed in full and keeps the long ones folded.
                const bool opened = current ? current->kind == kind : count <= kNavAllUpTo;
                lines << QStringLiteral("<li><details%1><summary>%2 (%3)</summary><ul>")
                             .arg(opened ? QStringLiteral(" open") : QString(), QLatin1String(kKindTitles[kind]))
                             .arg(count);
                if (from > first)
                    lines << QStringLiteral("<li class=\"more\">\u2026</li>");
                for (int o = from; o < to; ++o)
                    lines << item(root + s.dir + QLatin1Char('/') + s.objects.at(o).stem + QStringLiteral(".html"),
                                  s.objects.at(o).name, o == currentAt);
                // Leads to the schema's page, where the whole kind is listed, whenever the window
                // stops short of the end.
                if (to < end)
                    lines << QStringLiteral("<li class=\"more\"><a href=\"%1\">All %2 on the schema's page</a></li>")
                                 .arg(schemaPage)
                                 .arg(count);
                lines << QStringLiteral("</ul></details></li>");
            }
            lines << QStringLiteral("</ul></li>");
        }
        lines << QStringLiteral("</ul></nav>");
        return lines;
    }

    // Every object, column and parameter of the site with its description,
    // for the search box.
    void searchIndex() {
        SearchIndex index;
        for (const SiteSchema& s : m_schemas)
            for (const SiteObject& o : s.objects) {
                // The object has to be added before its members: addMember is not told an object,
                // so a member belongs to the one added last. The flag tells parameters, true, from
                // columns, false.
                index.addObject(s.name, o.kind, o.name, s.dir + QLatin1Char('/') + o.stem + QStringLiteral(".html"),
                                o.description);
                for (qsizetype i = 0; i < o.columns.size(); ++i)
                    index.addMember(o.columns.at(i).COLUMN_NAME, o.memberDescriptions.value(i), false);
                for (qsizetype i = 0; i < o.arguments.size(); ++i)
                    index.addMember(o.arguments.at(i).PARAM_NAME, o.memberDescriptions.value(i), true);
            }
        m_out.write(QLatin1String(kSiteSearchIndex), index.script());
    }

    // Takes the lines by value because it adds the end of the frame to them. The lines end in CR
    // LF, the last one included.
    void write(const QString& path, QStringList lines) {
        lines += siteEnd();
        m_out.write(path, (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
    }

    DiagramColours m_colours;
};

// ---------------------------------------------------------------- Markdown

// A description in Markdown: its text escaped, "\n" marks as line breaks,
// "@@name@@" a link to the object's page where the site has it.
QString markdownDescription(const QString& description, const Links& links, int schema) {
    const QString text = unmarkLineBreaks(description);
    const QStringList parts = linkParts(text);
    QString out;
    for (int i = 0; i < parts.size(); ++i) {
        // The text is cut at the marks, so the parts with odd numbers are names, provided a mark
        // closes them. "See @@Orders@@ now" gives three parts, and part 1 is a link. "See
        // @@Orders" gives two, and part 1 is the last: its mark was never closed, so it is written
        // back, escaped, with the text.
        const bool linked = i % 2 == 1 && i < parts.size() - 1;
        if (!linked) {
            out += (i % 2 == 1 ? QStringLiteral("\\@\\@") : QString()) + markdownText(parts.at(i));
            continue;
        }
        const QString path = links.object(schema, parts.at(i));
        // A name without a page keeps its text but loses its marks, as on the HTML pages.
        out += path.isEmpty() ? markdownText(parts.at(i))
                              : QStringLiteral("[%1](%2)").arg(markdownText(parts.at(i)), path);
    }
    return out;
}

QString mdRow(const QStringList& cells) {
    // Joins the cells as they are, so a caller has to escape them first: a bare "|" in a cell
    // would start another column.
    return QStringLiteral("| %1 |").arg(cells.join(QStringLiteral(" | ")));
}

void mdTable(QStringList& lines, const QString& title, const QStringList& headers,
             const QList<QStringList>& rows) {
    // Without rows not even the heading is written, so callers can pass lists that may be empty
    // without a test of their own.
    if (rows.isEmpty())
        return;
    // The heading shows the number of rows. The row of "---" is what makes Markdown read the lines
    // as a table, and it needs as many cells as the heading; the blank line at the end closes the
    // table.
    lines << QStringLiteral("## %1 (%2)").arg(title).arg(rows.size()) << QString() << mdRow(headers)
          << mdRow(QStringList(headers.size(), QStringLiteral("---")));
    for (const QStringList& r : rows)
        lines << mdRow(r);
    lines << QString();
}

QString mdLink(const QString& path, const QString& text) {
    return path.isEmpty() ? markdownText(text) : QStringLiteral("[%1](%2)").arg(markdownText(text), path);
}

// A name Mermaid takes as an entity or attribute: letters, digits, '_'.
QString mermaidName(const QString& name) {
    // The bound of 128 is needed because isLetterOrNumber also accepts letters beyond ASCII.
    // "Order Details" becomes "Order_Details", "2024Sales" becomes "_2024Sales", and an empty name
    // becomes "_". Different names can come out alike, which mermaid() settles for the entities.
    QString out;
    for (const QChar ch : name)
        out += ch.isLetterOrNumber() && ch.unicode() < 128 ? ch : QLatin1Char('_');
    if (out.isEmpty() || out.at(0).isDigit())
        out.prepend(QLatin1Char('_'));
    return out;
}

// A Mermaid erDiagram of objects and the keys between them.
QStringList mermaid(const QList<DiagramObject>& objects, const QList<DiagramKey>& keys) {
    // Gives each object an identifier of its own, writes its key columns as attributes, then draws
    // the keys by these identifiers. Keys with an end outside the objects are passed over, so a
    // caller can hand in all keys of the schema together with a part of its objects.
    QStringList lines{QStringLiteral("```mermaid"), QStringLiteral("erDiagram")};
    QHash<QString, QString> ids;
    QSet<QString> used;
    for (const DiagramObject& o : objects) {
        QString id = mermaidName(o.name);
        // "Order-Item" and "Order_Item" both turn into "Order_Item", so the second one becomes
        // "Order_Item_2". Without the number Mermaid would take the two for one entity. The
        // comparison ignores case.
        for (int n = 2; used.contains(id.toLower()); ++n)
            id = mermaidName(o.name) + QStringLiteral("_%1").arg(n);
        used.insert(id.toLower());
        ids.insert(o.name.toCaseFolded(), id);
        lines << QStringLiteral("    %1 {").arg(id);
        // Each key column with its type (a word Mermaid takes: "nvarchar(100)"
        // is "nvarchar_100_").
        const auto type = [&](const QString& c) {
            const QString text = o.types.value(c.toCaseFolded());
            // An attribute in Mermaid needs a type before its name, so a column whose type is not
            // known gets the word "column" in its place.
            return text.isEmpty() ? QStringLiteral("column") : mermaidName(text);
        };
        for (const QString& c : o.keyColumns)
            lines << QStringLiteral("        %1 %2 %3")
                         .arg(type(c), mermaidName(c),
                              o.keyAndForeign.contains(c.toCaseFolded()) ? QStringLiteral("PK, FK")
                                                                          : QStringLiteral("PK"));
        for (const QString& c : o.foreignKeyColumns)
            lines << QStringLiteral("        %1 %2 FK").arg(type(c), mermaidName(c));
        lines << QStringLiteral("    }");
    }
    for (const DiagramKey& k : keys) {
        const QString from = ids.value(k.from.toCaseFolded()), to = ids.value(k.to.toCaseFolded());
        // The ends read as many to one: any number of rows on the side of the foreign key, one row
        // on the side it references. The line is solid for a key declared in the database and
        // dotted for an implied one.
        if (!from.isEmpty() && !to.isEmpty())
            lines << QStringLiteral("    %1 }o%2|| %3 : %4")
                         .arg(from, k.declared ? QStringLiteral("--") : QStringLiteral(".."), to,
                              mermaidName(k.name));
    }
    lines << QStringLiteral("```");
    return lines;
}

// Mermaid lays a diagram out top to bottom, each key leading down a layer,
// its groups side by side, and never wraps it.  Its size in pixels, as
// Mermaid 11 draws it (measured with bench/mermaid_shapes.py): a box about
// 260 across with its gap, 36 high and 22 a key column, 60 between layers.
struct MermaidShape {
    double width = 0, height = 0;
};

MermaidShape mermaidShape(const QList<DiagramObject>& objects, const QList<int>& members,
                          const QList<int>& layer) {
    // Counts the boxes of each layer and keeps the height of its tallest. The picture is as wide
    // as its fullest layer and as high as its layers together. One box with one key column above
    // three with two each is 3 * 260 = 780 wide and (36 + 22 + 60) + (36 + 44 + 60) = 258 high.
    QHash<int, int> boxes;
    QHash<int, double> tallest;
    for (const int i : members) {
        const DiagramObject& o = objects.at(i);
        ++boxes[layer.at(i)];
        tallest[layer.at(i)] = qMax(tallest.value(layer.at(i)),
                                    36.0 + 22.0 * double(o.keyColumns.size() + o.foreignKeyColumns.size()));
    }
    MermaidShape shape;
    for (auto it = boxes.cbegin(); it != boxes.cend(); ++it) {
        shape.width = qMax(shape.width, 260.0 * it.value());
        shape.height += tallest.value(it.key()) + 60.0;
    }
    return shape;
}

// The schema's tables and views tied by keys, in Mermaid pictures that
// stay within about four times their other side: groups set side by side
// while the picture keeps that shape, a group that alone runs past it (a
// long chain, a wide star) left out, and so is a table tied to none.
// `left` hears how many were left out.
QList<QList<DiagramObject>> mermaidPictures(const QList<DiagramObject>& objects, const QList<DiagramKey>& keys,
                                            int& left) {
    // Works in three steps: gives every object its layer, splits the objects into groups tied by
    // keys and measures them, then packs the groups that keep the shape into pictures. A group is
    // never divided between pictures, so no key is lost by the packing.
    const DiagramGroups groups = diagramGroups(objects, keys);
    // Longest-path layers; a cycle stops growing them after as many rounds
    // as there are objects.
    QList<int> layer(objects.size(), 0);
    // Each round pushes the far end of a key at least one layer below its near end until nothing
    // moves. With keys from A to B, B to C and A to C, C ends up in layer 2 and not 1. A key from
    // a table to itself is skipped, as it would push without end.
    for (int round = 0; round < objects.size(); ++round) {
        bool moved = false;
        for (const auto& [from, to] : groups.keys)
            if (from != to && layer[to] < layer[from] + 1) {
                layer[to] = layer[from] + 1;
                moved = true;
            }
        if (!moved)
            break;
    }
    // An ordered map, so the groups are gone through by number and the same schema gives the same
    // pictures each time.
    QMap<int, QList<int>> members; // by group, in the objects' order
    for (int i = 0; i < objects.size(); ++i)
        members[groups.of.at(i)] << i;
    QList<QPair<MermaidShape, QList<int>>> drawable;
    left = 0;
    for (const QList<int>& group : members) {
        const MermaidShape shape = mermaidShape(objects, group, layer);
        // A chain of tables with two key columns each is 260 wide and grows by 36 + 44 + 60 = 140
        // a table. Seven are 980 high and are drawn; eight are 1120 high, past 4 * 260 = 1040, and
        // are left out. A group of one is a table tied to no other.
        if (group.size() > 1 && qMax(shape.width, shape.height) <= 4 * qMin(shape.width, shape.height))
            drawable.append({shape, group});
        else
            left += int(group.size());
    }
    // The tallest groups first, each picture filled while it keeps its shape.
    std::stable_sort(drawable.begin(), drawable.end(),
                     [](const auto& a, const auto& b) { return a.first.height > b.first.height; });
    QList<QList<DiagramObject>> pictures;
    MermaidShape picture;
    for (const auto& [shape, group] : drawable) {
        // Groups stand side by side, so widths add up while the height is that of the tallest. In
        // a picture of 520 by 200, a group 260 wide and no higher than 200 still fits, as 780 is
        // within 800; the next of that width would make 1040 and starts a new picture. The test
        // for no pictures comes first because last() below needs one.
        const double width = picture.width + shape.width, height = qMax(picture.height, shape.height);
        if (pictures.isEmpty() || width > 4 * height) {
            pictures.append(QList<DiagramObject>());
            picture = shape;
        } else {
            picture = {width, height};
        }
        for (const int i : group)
            pictures.last() << objects.at(i);
    }
    return pictures;
}

// The Markdown counterpart of HtmlSite, with the same index, schema, objects and changes for
// writeSite and publishSite to call. It has no findings page and no search: the findings stand on
// the pages of their objects.
class MarkdownSite : SiteParts {
    // A layer of more boxes than this runs past four times its height.
    static constexpr int kNeighboursDrawn = 4;

public:
    MarkdownSite(Catalogue& c, const PublishOptions& options, const QList<SiteSchema>& schemas,
                 SiteWriter& out)
        : SiteParts(c, options, schemas, out, QStringLiteral(".md")) {}

    void index() {
        QStringList lines{QStringLiteral("# Database %1").arg(markdownText(m_options.database)), QString()};
        mdTable(lines, QStringLiteral("Server"), {"Server", "Collation", "Version"},
                {{markdownText(m_options.server), markdownText(m_c.databaseCollation(m_options.database)),
                  markdownText(m_c.serverVersion())}});
        QList<QStringList> rows;
        for (const SiteSchema& s : m_schemas) {
            rows << QStringList{QStringLiteral("[%1](%2/index.md)").arg(markdownText(s.name), s.dir)} +
                        schemaCounts(s);
        }
        mdTable(lines, QStringLiteral("Schemas"),
                {"Schema", "Tables", "Views", "Procedures", "Functions", "Described", "Members described"},
                rows);
        lines << QStringLiteral("[Data dictionary](dictionary.md): every column and parameter on one page")
              << QString();
        if (m_options.history)
            lines << QStringLiteral("[Changes](changes.md): what changed from one publish to the next")
                  << QString();
        write(QStringLiteral("index.md"), lines);
        dictionary();
    }

    // The Changes page and this publish's report.
    void changes(const History& h) {
        // The report has its own line of links because it lies one folder down, in changes/, while
        // the Changes page lies beside index.md.
        keepHistory(m_out, m_options, h, QStringLiteral(".md"));
        if (h.now)
            write(QStringLiteral("changes/") + h.stamp + QStringLiteral(".md"),
                  {QStringLiteral("[Database](../index.md) / [Changes](../changes.md)"), QString(),
                   diffMarkdown(*h.now)});
        QStringList lines{QStringLiteral("# Changes"), QString(), QStringLiteral("[Database](index.md)"), QString()};
        const QStringList stems = reportStems(h);
        if (stems.isEmpty())
            lines << QStringLiteral("No changes since the first publish to this folder.");
        else
            lines << QStringLiteral("Each publish that found the database changed since the one before, "
                                    "newest first:")
                  << QString();
        for (const QString& stem : stems)
            lines << QStringLiteral("- [%1](changes/%2.md)").arg(stampText(stem), stem);
        write(QStringLiteral("changes.md"), lines);
    }

    // Every column and parameter of the site on one page.  It grows with
    // the whole database, so its rows go straight into its bytes.
    void dictionary() {
        QByteArray page = "# Data dictionary\n\n[Database](index.md)\n\n";
        const QStringList headers = QStringList{QStringLiteral("Object")} + dictionaryCaptions();
        for (const SiteSchema& s : m_schemas) {
            // Counted before the table is begun, as the heading carries the number and a schema
            // without columns or parameters gets no table. The count does not make the records,
            // which are made one object at a time below.
            qsizetype count = 0;
            for (const SiteObject& o : s.objects)
                count += dataDictionaryRecordCount(o);
            if (count == 0)
                continue;
            page += QStringLiteral("## Schema %1 (%2)\n\n%3\n%4\n")
                        .arg(markdownText(s.name))
                        .arg(count)
                        .arg(mdRow(headers), mdRow(QStringList(headers.size(), QStringLiteral("---"))))
                        .toUtf8();
            for (const SiteObject& o : s.objects) {
                const QString link = QStringLiteral("[%1](%2/%3.md)").arg(markdownText(o.name), s.dir, o.stem);
                for (const DictionaryRecord& r : dataDictionaryRecords(s.name, o)) {
                    QStringList cells{link};
                    // Every text is escaped on its way into the row, while the object's cell is a
                    // finished link and must not be.
                    for (const QString& text : r.cells())
                        cells << markdownText(text);
                    page += mdRow(cells).toUtf8() + '\n';
                }
            }
            page += '\n';
        }
        m_out.write(QStringLiteral("dictionary.md"), page);
    }

    void schema(int at) {
        const SiteSchema& s = m_schemas.at(at);
        QStringList lines{QStringLiteral("# Schema %1").arg(markdownText(s.name)), QString(),
                          QStringLiteral("[Database](../index.md)"), QString()};
        for (int kind = KindTable; kind <= KindFunction; ++kind) {
            QList<QStringList> rows;
            for (const SiteObject& o : s.objects)
                if (o.kind == kind)
                    rows << QStringList{QStringLiteral("[%1](%2.md)").arg(markdownText(o.name), o.stem),
                                        markdownDescription(firstLine(o.description), m_links, at)};
            mdTable(lines, QLatin1String(kKindTitles[kind]), {"Name", "Description"}, rows);
        }
        // A larger schema gets no diagram here at all, where the HTML page would show an overview;
        // its objects' pages still draw their neighbourhoods.
        if (!s.diagramObjects.isEmpty() && s.diagramObjects.size() <= kWholeDiagramUpTo) {
            int left = 0;
            const QList<QList<DiagramObject>> pictures = mermaidPictures(s.diagramObjects, s.diagramKeys, left);
            lines << QStringLiteral("## Diagram") << QString();
            // The keys of the whole schema go along with each picture, and mermaid() leaves out
            // those that lead elsewhere.
            for (const QList<DiagramObject>& picture : pictures)
                lines << mermaid(picture, s.diagramKeys) << QString();
            if (left > 0)
                lines << QStringLiteral("%1 of the schema's %2 tables and views are not drawn here: tied to "
                                        "none of the others, or in a group too long or too wide for one "
                                        "picture. Each one's page draws its neighbourhood.")
                             .arg(left)
                             .arg(s.diagramObjects.size())
                      << QString();
        }
        write(s.dir + QStringLiteral("/index.md"), lines);
    }

    void objects(int at, const std::function<void()>& next) {
        const SiteSchema& s = m_schemas.at(at);
        for (const SiteObject& o : s.objects) {
            next();
            object(at, s, o);
        }
    }

private:
    void object(int at, const SiteSchema& s, const SiteObject& o) {
        // Writes one object's page: heading and description, then the tables for its kind, its
        // details, its neighbourhood and its findings. Parts with nothing to show are left out, by
        // mdTable or by a test here.
        QStringList lines{QStringLiteral("# %1 %2.%3").arg(kindCaption(o), markdownText(s.name), markdownText(o.name)),
                          QString(),
                          QStringLiteral("[Database](../index.md) / [%1](index.md)").arg(markdownText(s.name)),
                          QString()};
        if (!o.description.isEmpty())
            lines << markdownDescription(o.description, m_links, at) << QString();
        const auto described = [&](qsizetype member) {
            return markdownDescription(o.memberDescriptions.value(member), m_links, at);
        };
        const auto mark = [](bool on) { return on ? QStringLiteral("*") : QString(); };
        if (o.kind == KindTable || o.kind == KindView) {
            // Marks only declared keys in the FK column. An implied relation is still listed under
            // "Foreign keys", where relationName can tell it from the others.
            QStringList fk, unique;
            for (const ForeignKeyRow& k : o.foreignKeys)
                for (const ForeignKeyField& f : k.fields)
                    if (k.declared)
                        fk << f.COLUMN_NAME;
            for (const IndexRow& i : o.indexes)
                if (i.INDEX_TYPE == codes::IndexUnique)
                    unique += i.fields;
            QList<QStringList> rows;
            // Goes by position because the descriptions are kept by the column's number, not by
            // its name.
            for (qsizetype m = 0; m < o.columns.size(); ++m) {
                const ColumnRow& c = o.columns.at(m);
                rows << QStringList{mark(o.keyColumns.contains(c.COLUMN_NAME, Qt::CaseInsensitive)),
                                    mark(fk.contains(c.COLUMN_NAME, Qt::CaseInsensitive)),
                                    mark(unique.contains(c.COLUMN_NAME, Qt::CaseInsensitive)),
                                    mark(!(c.COLUMN_ATTRIBUTES & codes::AttrAllowsNull)),
                                    markdownText(c.COLUMN_NAME), markdownText(columnTypeText(c)),
                                    markdownText(unmarkLineBreaks(o.defaults.value(c.COLUMN_NAME))),
                                    described(m)};
            }
            mdTable(lines, QStringLiteral("Fields"),
                    {"PK", "FK", "UNQ", "NOT NULL", "Field", "Type", "Default", "Description"}, rows);
            rows.clear();
            for (const IndexRow& i : o.indexes)
                rows << QStringList{i.INDEX_TYPE == codes::IndexPrimaryKey ? QStringLiteral("Primary Key")
                                    : i.INDEX_TYPE == codes::IndexUnique   ? QStringLiteral("Unique")
                                                                            : QStringLiteral("Secondary"),
                                    markdownText(i.INDEX_NAME), markdownText(i.fields.join(QStringLiteral(", ")))};
            mdTable(lines, QStringLiteral("Indices"), {"Type", "Name", "Fields"}, rows);
            rows.clear();
            for (const ForeignKeyRow& k : o.foreignKeys) {
                QStringList pairs;
                for (const ForeignKeyField& f : k.fields)
                    pairs << f.COLUMN_NAME + QStringLiteral(" -> ") + f.PKEY_COLUMN_NAME;
                // The link is looked up in the schema the key names, which need not be the page's
                // own; without a page there, the table's name stays as text.
                rows << QStringList{markdownText(relationName(k)), markdownText(pairs.join(QStringLiteral(", "))),
                                    mdLink(m_links.object(at, k.PKEY_TABLE_NAME, k.PKEY_SCHEMA_NAME),
                                           k.referencedTable())};
            }
            mdTable(lines, QStringLiteral("Foreign keys"), {"Name", "Fields", "References"}, rows);
            rows.clear();
            for (const QString& r : referrers(s, o.name))
                rows << QStringList{mdLink(m_links.object(at, r), r)};
            mdTable(lines, QStringLiteral("Referenced by"), {"Name"}, rows);
        } else {
            QList<QStringList> rows;
            for (qsizetype m = 0; m < o.arguments.size(); ++m) {
                const ArgumentRow& a = o.arguments.at(m);
                rows << QStringList{directionText(a.PARAM_TYPE),
                                    mark(a.PARAM_ATTRIBUTES & codes::AttrHasDefault),
                                    markdownText(a.PARAM_NAME), markdownText(argumentTypeText(a)),
                                    described(m)};
            }
            mdTable(lines, QStringLiteral("Parameters"), {"Kind", "Default", "Name", "Type", "Description"}, rows);
        }
        if (o.details)
            details(lines, at, *o.details);
        const auto around = s.around.constFind(o.name.toCaseFolded());
        if (around != s.around.constEnd() && (!around->references.isEmpty() || !around->referrers.isEmpty())) {
            // At most kNeighboursDrawn a side: a table many point at stays a
            // picture of a page's shape.
            QList<DiagramObject> objects;
            // The object itself comes first, then its neighbours. A neighbour that is not among
            // the schema's diagram objects, such as a table in another schema, has no box and is
            // passed over.
            for (const QString& n : QStringList{o.name} + around->references.mid(0, kNeighboursDrawn) +
                                        around->referrers.mid(0, kNeighboursDrawn))
                if (const auto at = s.diagramIndex.constFind(n.toCaseFolded()); at != s.diagramIndex.constEnd())
                    objects << s.diagramObjects.at(*at);
            QList<DiagramKey> keys;
            // Only keys from or to this object are drawn, so two neighbours that are also tied to
            // each other show no line between them. Keys to neighbours beyond the limit have no
            // box to end at and are dropped by mermaid().
            for (const int k : s.keysOf.value(o.name.toCaseFolded()))
                keys << s.diagramKeys.at(k);
            lines << QStringLiteral("## Diagram") << QString() << mermaid(objects, keys) << QString();
            // Each side is held at 0 by itself, so that a short side does not make up for a long
            // one: seven references and two referrers leave 3 out, not 1.
            const qsizetype left = qMax<qsizetype>(0, around->references.size() - kNeighboursDrawn) +
                                   qMax<qsizetype>(0, around->referrers.size() - kNeighboursDrawn);
            if (left > 0)
                lines << QStringLiteral("%1 more related objects are not drawn; see the foreign keys and "
                                        "\"Referenced by\".")
                             .arg(left)
                      << QString();
        }
        QList<QStringList> findings;
        for (const int i : s.findingsOf.value(o.name.toCaseFolded())) {
            const Finding& f = s.findings.at(i);
            findings << QStringList{markdownText(f.member), severityName(f.severity), markdownText(f.rule),
                                    markdownText(f.message)};
        }
        mdTable(lines, QStringLiteral("Findings"), {"Member", "Severity", "Rule", "Finding"}, findings);
        write(s.dir + QLatin1Char('/') + o.stem + QStringLiteral(".md"), lines);
    }

    void details(QStringList& lines, int at, const ObjectDetails& d) {
        const QString size = sizeText(d);
        if (!size.isEmpty())
            lines << QStringLiteral("Size: %1").arg(size) << QString();
        // Tells visitDetails how Markdown writes a plain text, a description and a reference. A
        // reference with a parent links to the parent's page, the one that exists, and its text
        // names the thing itself.
        const DetailFormat md{markdownText,
                              [&](const QString& text) { return markdownDescription(text, m_links, at); },
                              [&](const ObjectRef& r) {
                                  return mdLink(m_links.object(at, r.parent.isEmpty() ? r.name : r.parent, r.schema),
                                                r.schema + QLatin1Char('.') + r.name);
                              },
                              QStringLiteral("*"), QString(), QString()};
        visitDetails(
            d, md,
            [&](const DetailTable& t) {
                QStringList headers;
                for (const auto& header : t.headers)
                    headers << header.second;
                mdTable(lines, t.title, headers, t.rows);
            },
            [&](const QString& summary, const QString& text, bool encrypted, bool own) {
                // The object's own source gets a heading on the level of the page's other
                // sections, and a source that belongs to one of its parts gets one a level lower.
                source(lines, (own ? QStringLiteral("## ") : QStringLiteral("### ")) + summary, text, encrypted);
            });
    }

    // A source in a fence longer than any run of backticks in it.
    static void source(QStringList& lines, const QString& heading, const QString& text, bool encrypted) {
        // An encrypted source is mentioned although it has no text to show; a source that is
        // merely empty leaves no heading behind.
        if (!encrypted && text.isEmpty())
            return;
        lines << heading << QString();
        if (encrypted) {
            lines << QStringLiteral("encrypted") << QString();
            return;
        }
        // A fence ends at the first run of backticks as long as itself, so it is made one longer
        // than the longest run in the source. A source with three in a row gets a fence of four,
        // and one without backticks gets the usual three.
        int longest = 0, run = 0;
        for (const QChar ch : text) {
            run = ch == QLatin1Char('`') ? run + 1 : 0;
            longest = qMax(longest, run);
        }
        const QString fence(qMax(3, longest + 1), QLatin1Char('`'));
        // CR LF stands first in the pattern so that it counts as one line end; matched singly, its
        // two characters would put an empty line after each line of the source.
        static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
        lines << fence + QStringLiteral("sql");
        lines += text.split(lineEnd);
        lines << fence << QString();
    }

    void write(const QString& path, const QStringList& lines) {
        m_out.write(path, (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    }
};

// Works for any class with index(), schema(int) and objects(int, next). The total is counted
// before anything is written, so the progress has its end from the start. Either callback may be
// empty and is tested before use.
template <class Site>
void writeSite(Site& site, const QList<SiteSchema>& schemas,
               const std::function<void(const QString&)>& progress,
               const std::function<void(int, int)>& objects) {
    int done = 0, total = 0;
    for (const SiteSchema& s : schemas)
        total += s.objects.size();
    // Called by the site before each object. With three objects the callback hears 0, 1 and 2 of
    // 3, and the call after the loop adds 3 of 3, so that it also hears of the end.
    const auto next = [&] {
        if (objects)
            objects(done, total);
        ++done;
    };
    site.index();
    for (int i = 0; i < schemas.size(); ++i) {
        if (progress)
            progress(QStringLiteral("Writing the pages of schema \"%1\"").arg(schemas.at(i).name));
        site.schema(i);
        site.objects(i, next);
    }
    if (objects)
        objects(done, total);
}

} // namespace

// Takes the schemas by the names given, in that order, or all of them when none is given. The two
// dictionary formats are written straight from the reading and return early; a site is read
// completely first, because its pages link across schemas.
PublishResult publishSite(Catalogue& catalogue, const PublishOptions& options,
                          const std::function<void(const QString&)>& progress,
                          const std::function<void(int, int)>& objects) {
    const QStringList available = catalogue.schemas();
    QStringList wanted;
    for (const QString& name : options.schemas) {
        const auto it = std::find_if(available.cbegin(), available.cend(), [&](const QString& s) {
            return s.compare(name, Qt::CaseInsensitive) == 0;
        });
        // Checked before the SiteWriter is made, so a wrong name ends the publish before the
        // folder is touched.
        if (it == available.cend())
            throw Error(QStringLiteral("The database has no schema \"%1\".").arg(name));
        // Takes the database's own spelling, which is what the reading and the pages use from here
        // on.
        wanted << *it;
    }
    if (wanted.isEmpty())
        wanted = available;
    SiteWriter out(options.folder, options.force);

    if (options.format == SiteFormat::Csv || options.format == SiteFormat::Xlsx) {
        // The data dictionary alone: each object taken as it is read, none kept.
        QStringList records{csvRecord(dataDictionaryHeader())};
        // Holds a workbook for Xlsx and stays empty for Csv, so it also serves below as the test
        // for which of the two is written. It is begun inside the try, as its constructor can
        // throw.
        std::optional<DictionaryWorkbook> book;
        try {
            if (options.format == SiteFormat::Xlsx)
                book.emplace();
            for (const QString& name : wanted) {
                if (progress)
                    progress(QStringLiteral("Reading schema \"%1\"").arg(name));
                // Must come before the schema's first record, and is also called for a schema that
                // turns out to have none.
                if (book)
                    book->beginSchema(name);
                readSchemaObjects(catalogue, name, options.property, options.descriptions,
                                  [&](const ModelObject& o) {
                                      for (const DictionaryRecord& r : dataDictionaryRecords(name, o))
                                          if (book)
                                              book->add(r);
                                          else
                                              records << csvRecord(r.fields());
                                  });
            }
            if (book)
                out.write(QStringLiteral("data-dictionary.xlsx"), book->finish());
            else
                out.write(QStringLiteral("data-dictionary.csv"), csvFile(records));
        } catch (...) {
            // Tells the writer that the publish did not come to its end, then passes the same
            // exception on to the caller.
            out.finish(false);
            throw;
        }
        out.finish();
        return {out.written, out.unchanged, out.removed};
    }

    // The comparison with the last publish first: its two models are gone
    // before the site's are read.
    std::optional<History> history;
    if (options.history) {
        if (progress)
            progress(QStringLiteral("Comparing with the last publish"));
        // The extension has to be the one the site will use, because the reports kept are found
        // and written again by it.
        history = readHistory(catalogue, options, wanted,
                              options.format == SiteFormat::Markdown ? QStringLiteral(".md")
                                                                     : QStringLiteral(".html"));
    }
    QList<SiteSchema> schemas;
    for (const QString& name : wanted) {
        if (progress)
            progress(QStringLiteral("Reading schema \"%1\"").arg(name));
        schemas << readSchema(catalogue, name, options);
    }
    QStringList names;
    for (const SiteSchema& s : schemas)
        names << s.name;
    // The folders are named only now, from the names of all schemas together. No link has been
    // made yet; Links reads the folder when it is asked for a path.
    const QHash<QString, QString> dirs = siteFileStems(names);
    for (SiteSchema& s : schemas) {
        s.dir = dirs.value(s.name);
        // A schema named "index.html" would get a folder with the name of the start page, so it
        // becomes "index.html~". A schema named plain "index" has no such clash and keeps its
        // name.
        if (s.dir.startsWith(QLatin1String("index."), Qt::CaseInsensitive))
            s.dir += QLatin1Char('~'); // beside the site's own index page
    }

    try {
        if (options.format == SiteFormat::Markdown) {
            MarkdownSite site(catalogue, options, schemas, out);
            writeSite(site, schemas, progress, objects);
            // Comes after all other pages, so the new model is handed over only when these are
            // written. If a page fails before that, the model of this publish is not written and
            // the next one does not compare with a site that was never finished.
            if (history)
                site.changes(*history);
        } else {
            HtmlSite site(catalogue, options, schemas, out);
            writeSite(site, schemas, progress, objects);
            if (history)
                site.changes(*history);
        }
    } catch (...) {
        out.finish(false);
        throw;
    }
    out.finish();
    // The writer's counts are taken once finish() has run, so that what it does at the end is in
    // them.
    return {out.written, out.unchanged, out.removed};
}

} // namespace dox
