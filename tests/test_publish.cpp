// The published site: file names, links, Markdown that renders as text,
// and publishing again rewrites only what changed.
#include "Error.h"
#include "catalogue/DescriptionFile.h"
#include "db/SnapshotCatalogue.h"
#include "docgen/StyleSheet.h"
#include "publish/DataDictionary.h"
#include "publish/DictionaryWorkbook.h"
#include "publish/Publish.h"
#include "publish/SiteFiles.h"
#include "publish/SiteLayout.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace dox;

namespace {

QJsonObject column(const QString& name) {
    return {{"COLUMN_NAME", name}, {"COLUMN_DATATYPE", 4}, {"COLUMN_TYPENAME", "int"}};
}

// The table with one more column, whose default runs over two lines as the
// server keeps it.
QJsonObject withTwoLineDefault(QJsonObject table) {
    QJsonObject note = column("Note");
    note.insert("default", "(N'a' +\r\nN'b')");
    QJsonArray columns = table.value("columns").toArray();
    columns << note;
    table["columns"] = columns;
    return table;
}

// A table with an Id key and, for each target ("name" or "schema.name"),
// a column and a foreign key to it.
QJsonObject table(const QString& name, const QString& description = {},
                  const QStringList& targets = {}) {
    QJsonArray columns{column("Id")}, keys;
    for (const QString& target : targets) {
        const QString t = target.section('.', -1), schema = target.section('.', 0, -2);
        columns << column(t + "Id");
        QJsonObject key{{"FKEY_NAME", "FK_" + name + "_" + t},
                        {"PKEY_TABLE_NAME", t},
                        {"fields", QJsonArray{QJsonObject{{"COLUMN_NAME", t + "Id"}, {"PKEY_COLUMN_NAME", "Id"}}}}};
        if (!schema.isEmpty())
            key["PKEY_SCHEMA_NAME"] = schema;
        keys << key;
    }
    return {{"name", name},
            {"type_desc", "USER_TABLE"},
            {"descriptions", QJsonObject{{"MS_Description", description}}},
            {"key_columns", QJsonArray{"Id"}},
            {"columns", columns},
            {"indexes", QJsonArray{QJsonObject{{"INDEX_NAME", "PK_" + name}, {"INDEX_TYPE", 2},
                                               {"fields", QJsonArray{"Id"}}}}},
            {"foreign_keys", keys}};
}

// Two schemas, a foreign key from one to the other, and names no file
// system and no markup takes as they are.
QString writeFixture(const QTemporaryDir& dir, bool withNotes = true) {
    QJsonArray dboTables{table("Customers", "People who buy; see @@Orders@@, @@Add Order@@ and @@Nowhere@@."),
                         table("Order|Items*", "<script>alert(1)</script> *not bold* _x_ `code`",
                               {"Customers"}),
                         table("CON", "A reserved name"), withTwoLineDefault(table("Data")), table("DATA"),
                         table("a/b\\c"), table("index", "", {"Data"})};
    if (withNotes)
        dboTables << table("Notes", "Free text", {"Customers"});
    QJsonObject view = table("vCustomers", "Every customer");
    view["type_desc"] = "VIEW";
    view["details"] = QJsonObject{
        {"source", "CREATE VIEW vCustomers AS SELECT * FROM Customers -- </pre>"},
        {"uses", QJsonArray{QJsonObject{{"schema", "dbo"}, {"name", "Customers"}, {"type", "U"}},
                            QJsonObject{{"schema", "sales"}, {"name", "Orders"}, {"type", "U"}}}}};
    const QJsonObject routine{{"name", "Add Order"},
                              {"ROUTINE_TYPE", "PROCEDURE"},
                              {"type_desc", "SQL_STORED_PROCEDURE"},
                              {"arguments", QJsonArray{QJsonObject{{"PARAM_NAME", "@Who"},
                                                                   {"PARAM_POSITION", 2},
                                                                   {"PARAM_TYPE", 1},
                                                                   {"PARAM_DATATYPE", 4},
                                                                   {"PARAM_TYPENAME", "int"}}}}};
    const QJsonObject snapshot{
        {"format", "doxtera-catalogue"},
        {"version", 1},
        {"server", "s"},
        {"database", "Shop"},
        {"schemas",
         QJsonArray{QJsonObject{{"name", "dbo"}, {"tables", dboTables}, {"views", QJsonArray{view}},
                                {"routines", QJsonArray{routine}}},
                    QJsonObject{{"name", "sales"},
                                {"tables", QJsonArray{table("Orders", "Orders of @@Customers@@",
                                                            {"dbo.Customers"})}}}}}};
    const QString path = dir.filePath(withNotes ? "site.json" : "site-without-notes.json");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(QJsonDocument(snapshot).toJson());
    return path;
}

// A snapshot of `database` with these schemas, written as `name` in `dir`;
// its path.
QString snapshotFile(const QTemporaryDir& dir, const QString& name, const QString& database,
                     const QJsonArray& schemas) {
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    f.write(QJsonDocument(QJsonObject{{"format", "doxtera-catalogue"}, {"version", 1}, {"database", database},
                                      {"schemas", schemas}})
                .toJson());
    return path;
}

// A description file with `text` in `dir`, opened.
std::unique_ptr<DescFile> descriptionFile(const QTemporaryDir& dir, const QByteArray& text) {
    QFile ini(dir.filePath("descriptions.ini"));
    if (!ini.open(QIODevice::WriteOnly) || ini.write(text) != text.size())
        return nullptr;
    ini.close();
    return OpenDescFile(ini.fileName());
}

QString readText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QStringList filesUnder(const QString& folder, const QString& suffix) {
    QStringList out;
    for (QDirIterator it(folder, {"*" + suffix}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        out << it.next();
    out.sort();
    return out;
}

// Every link of an HTML text leads to a file of the site, and to an anchor
// in it where it names one.  Returns the faults.
QStringList brokenLinks(const QString& file, const QString& html) {
    static const QRegularExpression href(
        QStringLiteral("(?:xlink:href|href|src)=(?:\"([^\"]*)\"|([^\\s>]+))"));
    QStringList faults;
    for (auto it = href.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        const QString target = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
        if (target.contains(QLatin1String("://")) || target.startsWith(QLatin1String("mailto:")))
            faults << file + ": leads outside: " + target;
        const int hash = target.indexOf(QLatin1Char('#'));
        const QString path = hash < 0 ? target : target.left(hash);
        const QString anchor = hash < 0 ? QString() : target.mid(hash + 1);
        const QString resolved =
            path.isEmpty() ? file : QFileInfo(file).dir().filePath(QUrl::fromPercentEncoding(path.toUtf8()));
        if (!QFileInfo::exists(resolved)) {
            faults << file + ": no file " + target;
            continue;
        }
        if (!anchor.isEmpty() && !readText(resolved).contains(QStringLiteral("name=\"%1\"").arg(anchor)))
            faults << file + ": no anchor " + target;
    }
    return faults;
}

PublishResult publish(const QString& snapshot, const QString& folder, SiteFormat format,
                      const DescFile* descriptions = nullptr, bool force = false,
                      const QStringList& styleSheet = DefaultStyleSheetLines()) {
    SnapshotCatalogue catalogue(snapshot);
    PublishOptions options;
    options.folder = folder;
    options.format = format;
    options.descriptions = descriptions;
    options.styleSheet = styleSheet;
    options.database = catalogue.database();
    options.server = catalogue.server();
    options.force = force;
    return publishSite(catalogue, options);
}

} // namespace

class TestPublish : public QObject {
    Q_OBJECT
private slots:
    // Stems keep plain names and escape the rest, one way for each name.
    void fileStems_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("stem");
        QTest::newRow("plain") << "Orders" << "Orders";
        QTest::newRow("blank") << "Order Items" << "Order~0020Items";
        QTest::newRow("slash and backslash") << "a/b\\c" << "a~002fb~005cc";
        QTest::newRow("pipe and star") << "x|*" << "x~007c~002a";
        QTest::newRow("tilde escaped too") << "a~0020" << "a~007e0020";
        QTest::newRow("reserved") << "CON" << "CON~";
        QTest::newRow("reserved with extension") << "nul.txt" << "nul.txt~";
        QTest::newRow("trailing dot") << "v." << "v.~";
        QTest::newRow("leading dot") << ".hidden" << ".hidden~";
        QTest::newRow("not Latin") << QString::fromUtf8("Kunde\xc3\xa4") << "Kunde~00e4";
    }
    void fileStems() {
        QFETCH(QString, name);
        QFETCH(QString, stem);
        QCOMPARE(siteFileStems({name}).value(name), stem);
    }

    // Names that differ only in case get stems that differ without regard
    // to case, the same whatever the order; a very long name stays short.
    void fileStemsApart() {
        const auto a = siteFileStems({"Data", "DATA", "Other"});
        const auto b = siteFileStems({"DATA", "Other", "Data"});
        QCOMPARE(a, b);
        QVERIFY(a.value("Data").compare(a.value("DATA"), Qt::CaseInsensitive) != 0);
        QCOMPARE(a.value("Other"), QStringLiteral("Other"));
        const QString longName(128, QLatin1Char('*'));
        QVERIFY(siteFileStems({longName}).value(longName).size() <= 100);
    }

    // Every link of every page leads to an existing file (and anchor),
    // every page is one document under the page's policy (descriptions are
    // HTML there, as on the documentation page), and names show as text.
    void htmlLinksResolve() {
        QTemporaryDir dir;
        const QString site = dir.filePath("site");
        publish(writeFixture(dir), site, SiteFormat::Html);
        const QStringList pages = filesUnder(site, ".html");
        // index, data dictionary, findings, changes, schemas, dbo's objects, sales.Orders
        QCOMPARE(pages.size(), 4 + 2 + 10 + 1);
        QStringList faults;
        for (const QString& page : pages) {
            const QString html = readText(page);
            faults += brokenLinks(page, html);
            if (!html.startsWith(QLatin1String("<!DOCTYPE html>")) || html.count(QStringLiteral("<html lang=\"en\">")) != 1 ||
                html.count(QStringLiteral("<body>")) != 1 || !html.trimmed().endsWith(QLatin1String("</body></html>")))
                faults << page + ": not one document";
            if (!html.contains(QLatin1String(kSiteContentSecurityPolicy)))
                faults << page + ": not the site's policy";
            // The site's own style sheet and script, from the site's folder.
            const QString prefix = QStringLiteral("../").repeated(QDir(site).relativeFilePath(page).count('/'));
            if (!html.contains("<link rel=\"stylesheet\" href=\"" + prefix + "site.css\">") ||
                !html.contains("<script src=\"" + prefix + "search.js\"></script>"))
                faults << page + ": not the site's style sheet and script";
            if (html.left(html.indexOf(QLatin1String("</head>"))).count(QStringLiteral("<title>")) != 1)
                faults << page + ": not one title";
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
        // The page's 8 pt look stays the documentation page's; the site has its own.
        QVERIFY(!readText(site + "/index.html").contains("Tahoma"));
        // The navigation marks the page shown, and the breadcrumbs lead up.
        const QString orders = readText(site + "/sales/Orders.html");
        QVERIFY2(orders.contains("<li><a href=\"../sales/Orders.html\" aria-current=\"page\">Orders</a></li>") &&
                     orders.contains("<a href=\"../index.html\">Shop</a> \u203a <a href=\"index.html\">sales</a> \u203a "
                                     "<span aria-current=\"page\">Orders</span>"),
                 qPrintable(orders));
        // The cross-schema key and the view's uses lead to the other schema.
        QVERIFY(readText(site + "/sales/Orders.html")
                    .contains("CustomersId-><a href=\"../dbo/Customers.html\">dbo.Customers</a>.Id"));
        QVERIFY(readText(site + "/dbo/vCustomers.html").contains("href=\"../sales/Orders.html\""));
        // A link to an object the site does not hold keeps only its text.
        const QString customers = readText(site + "/dbo/Customers.html");
        QVERIFY(customers.contains("<a href=\"../sales/Orders.html\">Orders</a>"));
        QVERIFY(customers.contains("Nowhere") && !customers.contains("#Nowhere"));
        QVERIFY2(customers.contains(QString::fromUtf8("<title>Customers \u2014 dbo \u2014 ")), qPrintable(customers.left(600)));
        // A name with a blank leads to its page too.
        QVERIFY2(customers.contains("<a href=\"Add~0020Order.html\">Add Order</a>"), qPrintable(customers));
        QVERIFY(readText(site + "/dbo/index.html").contains(">Order|Items*</a>"));
        QVERIFY(QFile::exists(site + "/dbo/CON~.html"));
        QVERIFY(QFile::exists(site + "/dbo/index~.html")); // not the schema's page
        // The data dictionary: every member on one page, each leading to its object.
        const QString dictionary = readText(site + "/dictionary.html");
        QVERIFY(readText(site + "/index.html").contains("<a href=\"dictionary.html\">Data dictionary</a>"));
        QVERIFY2(dictionary.contains("<a href=\"sales/Orders.html\">Orders</a>") &&
                     dictionary.contains("FK dbo.Customers.Id") &&
                     dictionary.contains("parameter (in)") && dictionary.contains("@Who"),
                 qPrintable(dictionary));
        // The findings: each leads to its object (the fixture's foreign keys have no index).
        const QString findings = readText(site + "/findings.html");
        QVERIFY(readText(site + "/index.html").contains("<a href=\"findings.html\">Findings</a>"));
        QVERIFY2(findings.contains("<a href=\"sales/Orders.html\">Orders</a>") &&
                     findings.contains("foreign-key-without-index") && findings.contains("No index of Orders leads"),
                 qPrintable(findings));
        // Each object's page lists its own findings; a page without any has no such table.
        QVERIFY(readText(site + "/sales/Orders.html").contains("No index of Orders leads with the columns of"));
        QVERIFY(!readText(site + "/dbo/CON~.html").contains(">Findings ("));
    }

    // The search index is JSON inside its script, whatever a name or a
    // description holds; descriptions are plain text there, and every
    // object and member is in it, leading to the object's page.
    void searchIndex() {
        QTemporaryDir dir;
        const QString site = dir.filePath("site");
        const auto descriptions = descriptionFile(
            dir, QString::fromUtf8("[Customers]\r\n_Description=Quote \" back\\slash \u2028 line\\nnext @@Orders@@ &amp; "
                                   "<b>bold</b>\r\nId=The key\r\n")
                     .toUtf8());
        QVERIFY(descriptions);
        publish(writeFixture(dir), site, SiteFormat::Html, descriptions.get());
        QString script = readText(site + "/search-index.js");
        const QString prefix = "window.doxteraSearchIndex = ";
        QVERIFY(script.startsWith(prefix) && script.endsWith(";\n"));
        QJsonParseError error;
        const QJsonObject index =
            QJsonDocument::fromJson(script.mid(prefix.size(), script.size() - prefix.size() - 2).toUtf8(), &error)
                .object();
        QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
        QHash<QString, QJsonArray> objects;
        const QJsonArray all = index.value("objects").toArray();
        for (const QJsonValue& o : all) {
            const QJsonArray a = o.toArray();
            objects.insert(index.value("schemas").toArray().at(a.at(0).toInt()).toString() + "." + a.at(2).toString(), a);
            QVERIFY2(QFile::exists(site + "/" + a.at(3).toString()), qPrintable(a.at(3).toString()));
        }
        QCOMPARE(all.size(), 11);
        QCOMPARE(objects.value("dbo.Customers").at(4).toString(),
                 QString::fromUtf8("Quote \" back\\slash \u2028 line next Orders & bold"));
        QCOMPARE(objects.value("dbo.Order|Items*").at(4).toString(), QString("alert(1) *not bold* _x_ `code`"));
        QCOMPARE(index.value("kinds").toArray().at(objects.value("dbo.Add Order").at(1).toInt()).toString(),
                 QString("procedure"));
        QStringList members;
        for (const QJsonValue& m : index.value("members").toArray()) {
            const QJsonArray a = m.toArray();
            members << all.at(a.at(0).toInt()).toArray().at(2).toString() + "." + a.at(1).toString() + "=" +
                           a.at(2).toString() + (a.at(3).toInt() ? " (parameter)" : "");
        }
        QVERIFY2(members.contains("Customers.Id=The key") && members.contains("Add Order.@Who= (parameter)") &&
                     members.contains("Orders.CustomersId="),
                 qPrintable(members.join('\n')));
    }

    // A schema larger than the navigation shows lists the objects around
    // the current one and leads to the schema's page for the rest, so a
    // page does not grow with its schema; a user's style sheet follows the
    // site's.
    void largeSchemaNavigation() {
        QTemporaryDir dir;
        QJsonArray tables;
        for (int i = 0; i < 150; ++i)
            tables << table(QStringLiteral("T%1").arg(i, 3, 10, QLatin1Char('0')));
        const QString snapshot =
            snapshotFile(dir, "large.json", "Big", {QJsonObject{{"name", "dbo"}, {"tables", tables}}});
        QVERIFY(!snapshot.isEmpty());
        const QString site = dir.filePath("site");
        publish(snapshot, site, SiteFormat::Html, nullptr, false, {"td.cell {color: red}"});
        static const QRegularExpression listed("<li><a href=\"../dbo/(T\\d+)\\.html\"");
        const auto listedOn = [&](const QString& page) {
            QStringList names;
            for (auto it = listed.globalMatch(readText(site + "/dbo/" + page)); it.hasNext();)
                names << it.next().captured(1);
            return names;
        };
        QCOMPARE(listedOn("T000.html"), QStringList() << [] {
            QStringList n;
            for (int i = 0; i <= 40; ++i)
                n << QStringLiteral("T%1").arg(i, 3, 10, QLatin1Char('0'));
            return n;
        }());
        const QStringList middle = listedOn("T075.html");
        QCOMPARE(middle.size(), 41);
        QCOMPARE(middle.first(), QString("T055"));
        QCOMPARE(middle.last(), QString("T095"));
        QCOMPARE(listedOn("T149.html").first(), QString("T109"));
        const QString page = readText(site + "/dbo/T075.html");
        QVERIFY(page.contains("<a href=\"../dbo/T075.html\" aria-current=\"page\">T075</a>"));
        QVERIFY(page.contains("<li class=\"more\"><a href=\"../dbo/index.html\">All 150 on the schema's page</a></li>"));
        QVERIFY(page.contains("<link rel=\"stylesheet\" href=\"../site.css\">\r\n<style>\r\ntd.cell {color: red}\r\n</style>"));
    }

    // The Markdown renders with a CommonMark renderer (GitHub's flavour):
    // tables stay tables, links lead to existing pages, and no name or
    // description becomes markup.
    void markdownRenders() {
        const QString renderer = QStandardPaths::findExecutable(QStringLiteral("cmark-gfm"));
        if (renderer.isEmpty())
            QSKIP("cmark-gfm is not installed (scripts/install-deps.sh installs it)");
        QTemporaryDir dir;
        const QString site = dir.filePath("md");
        publish(writeFixture(dir), site, SiteFormat::Markdown);
        const QStringList pages = filesUnder(site, ".md");
        QCOMPARE(pages.size(), 16); // with the data dictionary and the changes
        QStringList faults;
        QHash<QString, QString> rendered;
        for (const QString& page : pages) {
            QProcess cmark;
            cmark.start(renderer, {"-e", "table", page});
            QVERIFY(cmark.waitForFinished());
            const QString html = QString::fromUtf8(cmark.readAllStandardOutput());
            rendered.insert(QDir(site).relativeFilePath(page), html);
            faults += brokenLinks(page, html);
            if (html.contains(QLatin1String("<script"), Qt::CaseInsensitive) ||
                html.contains(QLatin1String("<em>")) || html.contains(QLatin1String("<code>")))
                faults << page + ": markup from a name or description";
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
        const QString items = rendered.value("dbo/Order~007cItems~002a.md");
        QVERIFY(items.contains("<table>"));
        QVERIFY(items.contains("&lt;script&gt;alert(1)&lt;/script&gt; *not bold* _x_ `code`"));
        QVERIFY(items.contains("<h1>USER TABLE dbo.Order|Items*</h1>"));
        QVERIFY(rendered.value("dbo/index.md").contains("<a href=\"Order~007cItems~002a.md\">Order|Items*</a>"));
        QVERIFY(rendered.value("sales/Orders.md").contains("<a href=\"../dbo/Customers.md\">dbo.Customers</a>"));
        QVERIFY(readText(site + "/dbo/Customers.md").contains("```mermaid\nerDiagram"));
        QVERIFY(rendered.value("sales/Orders.md").contains("<h2>Findings (1)</h2>"));
        // The data dictionary: a table per schema, each member linked to its object.
        const QString dictionary = rendered.value("dictionary.md");
        QVERIFY(rendered.value("index.md").contains("<a href=\"dictionary.md\">Data dictionary</a>"));
        QVERIFY(readText(site + "/dictionary.md").contains("## Schema sales (2)\n")); // Orders' two columns
        QVERIFY2(dictionary.contains("<td><a href=\"sales/Orders.md\">Orders</a></td>") &&
                     dictionary.contains("<td>FK dbo.Customers.Id</td>") && dictionary.contains("<td>parameter (in)</td>"),
                 qPrintable(dictionary));
        // A default over two lines breaks in Markdown as it does on the page.
        QString withDefault;
        for (const QString& page : pages)
            if (readText(page).contains("N'a'"))
                withDefault = readText(page);
        QVERIFY2(withDefault.contains("\\(N'a' \\+<br>N'b'\\)") && !withDefault.contains("\\\\n"), qPrintable(withDefault));
        // Each key column with its type, never the word "column".
        const QString schemaPage = readText(site + "/dbo/index.md");
        QVERIFY2(schemaPage.contains("        int Id PK\n") && schemaPage.contains("        int CustomersId FK\n") &&
                     !schemaPage.contains(" column "),
                 qPrintable(schemaPage));
        // The details: the view's source stays code, its uses lead to pages.
        const QString view = rendered.value("dbo/vCustomers.md");
        QVERIFY2(view.contains("<code class=\"language-sql\">CREATE VIEW vCustomers AS SELECT * FROM Customers -- &lt;/pre&gt;"),
                 qPrintable(view));
        QVERIFY(view.contains("<a href=\"../sales/Orders.md\">sales.Orders</a>"));
    }

    // Mermaid marks a key column that a foreign key holds too as both, and
    // each attribute carries its column's type.
    void mermaidKeys() {
        QTemporaryDir dir;
        publish(QStringLiteral(DOXTERA_SOURCE_DIR "/samples/shop.json"), dir.filePath("md"),
                SiteFormat::Markdown);
        const QString page = readText(dir.filePath("md/dbo/index.md"));
        const qsizetype lines = page.indexOf("    OrderLines {");
        QVERIFY2(lines >= 0, qPrintable(page));
        const QString box = page.mid(lines, page.indexOf("    }", lines) - lines);
        QVERIFY2(box.contains("        int OrderId PK, FK\n") && box.contains("        smallint LineNo PK\n") &&
                     box.contains(" ProductCode FK\n") && !box.contains(" column "),
                 qPrintable(box));
    }

    // Mermaid never wraps: the schema's picture leaves out the groups that
    // would run far past a page on one side (a long chain, a wide star) and
    // the tables tied to none, and an object's picture draws at most four
    // neighbours a side.
    void mermaidShapes() {
        QTemporaryDir dir;
        QJsonArray tables{table("A", {}, {"B"}), table("B"), table("C", {}, {"B"}), table("Hub"), table("Lonely")};
        for (int i = 0; i < 40; ++i)
            tables << (i == 0 ? table("T0") : table(QStringLiteral("T%1").arg(i), {}, {QStringLiteral("T%1").arg(i - 1)}));
        for (int i = 0; i < 20; ++i)
            tables << table(QStringLiteral("L%1").arg(i), {}, {"Hub"});
        const QString snapshot =
            snapshotFile(dir, "shapes.json", "Shapes", {QJsonObject{{"name", "dbo"}, {"tables", tables}}});
        QVERIFY(!snapshot.isEmpty());
        const QString site = dir.filePath("md");
        publish(snapshot, site, SiteFormat::Markdown);
        const QString schema = readText(site + "/dbo/index.md");
        const qsizetype from = schema.indexOf("```mermaid"), to = schema.indexOf("\n```\n", from);
        QVERIFY2(from > 0 && to > from, qPrintable(schema));
        const QString drawn = schema.mid(from, to - from);
        QVERIFY2(drawn.contains("    A {") && drawn.contains("    B {") && drawn.contains("    C {") &&
                     !drawn.contains("    T1 {") && !drawn.contains("    Hub {") && !drawn.contains("    L0 {") &&
                     !drawn.contains("    Lonely {"),
                 qPrintable(drawn));
        QVERIFY2(schema.contains("62 of the schema's 65 tables and views are not drawn here"), qPrintable(schema));
        const QString hub = readText(site + "/dbo/Hub.md");
        QCOMPARE(hub.count(QRegularExpression("\n    L\\d+ \\{")), 4);
        QVERIFY2(hub.contains("16 more related objects are not drawn"), qPrintable(hub));
    }

    // A field is always quoted, its quotes doubled; a text a spreadsheet
    // would take for a formula gets a leading apostrophe.
    void csvFields_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("field");
        QTest::newRow("plain") << "Orders" << "\"Orders\"";
        QTest::newRow("empty") << "" << "\"\"";
        QTest::newRow("quotes and comma") << "a \"b\", c" << "\"a \"\"b\"\", c\"";
        QTest::newRow("line break") << "one\ntwo" << "\"one\ntwo\"";
        QTest::newRow("formula") << "=HYPERLINK(\"x\")" << "\"'=HYPERLINK(\"\"x\"\")\"";
        QTest::newRow("plus") << "+1" << "\"'+1\"";
        QTest::newRow("minus") << "-1" << "\"'-1\"";
        QTest::newRow("at") << "@Who" << "\"'@Who\"";
        QTest::newRow("tab") << "\tx" << "\"'\tx\"";
        QTest::newRow("inner sign") << "a=b" << "\"a=b\"";
    }
    void csvFields() {
        QFETCH(QString, text);
        QFETCH(QString, field);
        QCOMPARE(csvField(text), field);
    }

    // The data dictionary: a record per column and parameter of every
    // schema, with what its keys reference across schemas, defaults and
    // descriptions with real line breaks (the description file's winning).
    void dataDictionary() {
        QTemporaryDir dir;
        const auto descriptions = descriptionFile(dir, "[Data]\nNote=From the file,\\nover two lines\n");
        QVERIFY(descriptions);
        const QString site = dir.filePath("csv");
        const PublishResult first = publish(writeFixture(dir), site, SiteFormat::Csv, descriptions.get());
        QCOMPARE(first.written, QStringList{"data-dictionary.csv"});
        QFile file(site + "/data-dictionary.csv");
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF\"Schema\",\"Object\","));
        QVERIFY(bytes.endsWith("\r\n"));
        // Records end in CR LF; a line break inside a quoted field is a bare LF.
        QHash<QString, QStringList> byMember; // "object.member" -> fields
        const QStringList records = QString::fromUtf8(bytes.mid(3)).split("\r\n", Qt::SkipEmptyParts);
        for (const QString& r : records) {
            QVERIFY2(r.startsWith('"') && r.endsWith('"'), qPrintable(r));
            const QStringList fields = r.mid(1, r.size() - 2).split("\",\"");
            QCOMPARE(fields.size(), 14);
            byMember.insert(fields.at(1) + '.' + fields.at(5), fields);
        }
        // 9 tables and the view: 10 Id columns, 4 key columns, Data's Note
        // (DATA, a table of its own, has none); one parameter.
        QVERIFY2(records.size() == 1 + 10 + 4 + 1 + 1, qPrintable(records.join('\n')));
        QVERIFY(!byMember.contains("DATA.Note"));
        QCOMPARE(byMember.value("Orders.CustomersId"),
                 (QStringList{"sales", "Orders", "table", "column", "2", "CustomersId", "int", "no", "",
                              "dbo.Customers.Id", "", "", "", ""}));
        QCOMPARE(byMember.value("Customers.Id").mid(7, 4), (QStringList{"no", "yes", "", ""}));
        QCOMPARE(byMember.value("vCustomers.Id").at(2), QString("view"));
        QCOMPARE(byMember.value("Data.Note").mid(11),
                 (QStringList{"(N'a' +\nN'b')", "", "From the file,\nover two lines"}));
        QCOMPARE(byMember.value("Add Order.'@Who"),
                 (QStringList{"dbo", "Add Order", "procedure", "parameter", "1", "'@Who", "int", "", "", "",
                              "", "", "in", ""}));
        // Unchanged, nothing is written again.
        QCOMPARE(publish(writeFixture(dir), site, SiteFormat::Csv, descriptions.get()).written, QStringList());
    }

    // A column named as one of its table's triggers or constraints keeps its
    // own description on every page of the site (the description file keeps
    // one key for both names, the database one description for each).
    void membersNamedAsTheirDetails_data() {
        QTest::addColumn<SiteFormat>("format");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("row"); // what the Audit column's row holds
        QTest::newRow("html") << SiteFormat::Html << "dbo/Orders.html" << "When the row changed.</td>";
        QTest::newRow("markdown") << SiteFormat::Markdown << "dbo/Orders.md"
                                  << "| Audit | int |  | When the row changed\\. |";
        QTest::newRow("csv") << SiteFormat::Csv << "data-dictionary.csv"
                             << "\"Audit\",\"int\",\"no\",\"\",\"\",\"\",\"\",\"\",\"When the row changed.\"";
    }
    void membersNamedAsTheirDetails() {
        QFETCH(SiteFormat, format);
        QFETCH(QString, file);
        QFETCH(QString, row);
        QJsonObject orders = table("Orders");
        QJsonObject audit = column("Audit");
        audit["descriptions"] = QJsonObject{{"MS_Description", "When the row changed."}};
        orders["columns"] = QJsonArray{column("Id"), audit};
        orders["details"] = QJsonObject{
            {"triggers", QJsonArray{QJsonObject{{"name", "audit"}, {"events", QJsonArray{"UPDATE"}},
                                                {"description", "Writes the audit row."}}}},
            {"checks", QJsonArray{QJsonObject{{"name", "ID"}, {"expression", "([Id]>(0))"},
                                              {"description", "Ids are positive."}}}}};
        QTemporaryDir dir;
        const QString snapshot = snapshotFile(
            dir, "details.json", "Shop", QJsonArray{QJsonObject{{"name", "dbo"}, {"tables", QJsonArray{orders}}}});
        const QString site = dir.filePath("site");
        publish(snapshot, site, format);
        const QString text = readText(site + "/" + file);
        QVERIFY2(text.contains(row), qPrintable(text.section(QStringLiteral("Audit"), 1).left(400)));
        QCOMPARE(text.count("Ids are positive"), format == SiteFormat::Csv ? 0 : 1); // the check's row
        QCOMPARE(text.count("Writes the audit row"), format == SiteFormat::Csv ? 0 : 1); // the trigger's
    }

    // A routine's result row takes its description from the description
    // file (the key the description pane writes for it) on every page, as
    // on the run's page.
    void resultRowDescribed_data() {
        QTest::addColumn<SiteFormat>("format");
        QTest::addColumn<QString>("file");
        QTest::newRow("html") << SiteFormat::Html << "dbo/P.html";
        QTest::newRow("markdown") << SiteFormat::Markdown << "dbo/P.md";
        QTest::newRow("csv") << SiteFormat::Csv << "data-dictionary.csv";
    }
    void resultRowDescribed() {
        QFETCH(SiteFormat, format);
        QFETCH(QString, file);
        const QJsonObject routine{
            {"name", "P"},
            {"ROUTINE_TYPE", "PROCEDURE"},
            {"type_desc", "SQL_STORED_PROCEDURE"},
            {"arguments", QJsonArray{QJsonObject{{"PARAM_NAME", "@RETURN_VALUE"}, {"PARAM_POSITION", 1},
                                                 {"PARAM_TYPE", 4}, {"PARAM_DATATYPE", 4}, {"PARAM_TYPENAME", "int"}},
                                     QJsonObject{{"PARAM_NAME", "@Id"}, {"PARAM_POSITION", 2}, {"PARAM_TYPE", 1},
                                                 {"PARAM_DATATYPE", 4}, {"PARAM_TYPENAME", "int"}}}}};
        QTemporaryDir dir;
        const QString snapshot = snapshotFile(
            dir, "routine.json", "Shop", QJsonArray{QJsonObject{{"name", "dbo"}, {"routines", QJsonArray{routine}}}});
        const auto descriptions = descriptionFile(dir, "[P]\n@RETURN_VALUE=Zero when it worked\n@Id=The order\n");
        QVERIFY(descriptions);
        const QString site = dir.filePath("site");
        publish(snapshot, site, format, descriptions.get());
        const QString text = readText(site + "/" + file);
        QVERIFY2(text.contains("Zero when it worked"), qPrintable(text.right(600)));
        QVERIFY(text.contains("The order"));
    }

    // A relation the team keeps in the description file shows wherever
    // the database's keys show, marked as not declared; one whose columns
    // the object lacks is a finding instead.  Sections go by object name,
    // so [Orders] speaks for dbo.Orders as well as sales.Orders.
    void virtualRelationsEverywhere() {
        QTemporaryDir dir;
        const auto descriptions = descriptionFile(dir, "[Orders]\n_Relation.OrderRegion=Region -> Regions(Code)\n");
        QVERIFY(descriptions);
        const QString shop = QStringLiteral(DOXTERA_SOURCE_DIR "/samples/shop.json");
        const QString html = dir.filePath("html"), md = dir.filePath("md"), csv = dir.filePath("csv");
        publish(shop, html, SiteFormat::Html, descriptions.get());
        publish(shop, md, SiteFormat::Markdown, descriptions.get());
        publish(shop, csv, SiteFormat::Csv, descriptions.get());

        const QString page = readText(html + "/sales/Orders.html");
        QVERIFY2(page.contains("OrderRegion (not declared)") &&
                     page.contains("Region-><a href=\"Regions.html\">Regions</a>.Code"),
                 qPrintable(page));
        QVERIFY(brokenLinks(html + "/sales/Orders.html", page).isEmpty());
        // The schema's diagram draws it dashed; the database's keys stay solid.
        const QString schemaPage = readText(html + "/sales/index.html");
        QVERIFY2(schemaPage.contains("stroke-dasharray") && schemaPage.contains("OrderRegion (not declared)"),
                 qPrintable(schemaPage));
        QVERIFY(!readText(html + "/dbo/index.html").contains("stroke-dasharray"));
        // dbo has no Regions: no relation there, a finding.
        QVERIFY(!readText(html + "/dbo/Orders.html").contains("OrderRegion (not declared)"));
        const QString findings = readText(html + "/findings.html");
        QVERIFY2(findings.contains("broken-relation") && findings.contains("cannot stand: there is no object dbo.Regions."),
                 qPrintable(findings));

        const QString markdown = readText(md + "/sales/Orders.md");
        QVERIFY2(markdown.contains("| OrderRegion \\(not declared\\) | Region \\-\\> Code | [Regions](Regions.md) |"),
                 qPrintable(markdown));
        QVERIFY2(markdown.contains("    Orders }o..|| Regions : OrderRegion\n"), qPrintable(markdown));
        QVERIFY(readText(md + "/sales/Regions.md").contains("[Orders](Orders.md)")); // referenced by
        // The column is no foreign-key column of the database: no FK mark.
        QVERIFY2(!markdown.contains(" Region FK"), qPrintable(markdown));

        const QString dictionary = readText(csv + "/data-dictionary.csv");
        QVERIFY2(dictionary.contains("\"sales\",\"Orders\",\"table\",\"column\",\"2\",\"Region\",\"nvarchar(50)\",\"no\",\"\","
                                     "\"Regions.Code (not declared)\""),
                 qPrintable(dictionary));
    }

    // A sheet name keeps what a sheet takes: no [ ] : * ? / \, at most 31
    // characters, no leading or trailing apostrophe, and once per workbook.
    void workbookSheetNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QString>("sheet");
        QTest::newRow("plain") << "dbo" << QStringList{"overview"} << "dbo";
        QTest::newRow("refused characters") << "a[b]:c*d?e/f\\g" << QStringList{} << "a_b__c_d_e_f_g";
        QTest::newRow("long") << QString(40, 'x') << QStringList{} << QString(31, 'x');
        QTest::newRow("taken, any case") << "Overview" << QStringList{"overview"} << "Overview (2)";
        QTest::newRow("long and taken") << QString(40, 'x') << QStringList{QString(31, 'x')}
                                        << QString(27, 'x') + " (2)";
        QTest::newRow("apostrophes") << "'quoted'" << QStringList{} << "quoted' (2)";
    }
    void workbookSheetNames() {
        QFETCH(QString, name);
        QFETCH(QStringList, taken);
        QFETCH(QString, sheet);
        QCOMPARE(DictionaryWorkbook::sheetName(name, taken), sheet);
    }

    // The workbook: an overview and a sheet per schema, the records as
    // text (a parameter's "@" stays, no cell is a formula), and the same
    // records give the same bytes, so publishing again writes nothing.
    void dataDictionaryWorkbook() {
        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        if (python.isEmpty())
            QSKIP("python3 reads the workbook here (scripts/install-deps.sh installs it)");
        QTemporaryDir dir;
        const QString site = dir.filePath("xlsx");
        const QString snapshot = writeFixture(dir);
        QCOMPARE(publish(snapshot, site, SiteFormat::Xlsx).written, QStringList{"data-dictionary.xlsx"});
        QCOMPARE(publish(snapshot, site, SiteFormat::Xlsx).written, QStringList());
        QProcess read;
        read.start(python, {"-c", "import sys, zipfile\n"
                                  "z = zipfile.ZipFile(sys.argv[1])\n"
                                  "for n in ['xl/workbook.xml', 'xl/worksheets/sheet1.xml', 'xl/worksheets/sheet2.xml']:\n"
                                  "    print(z.read(n).decode())\n",
                            site + "/data-dictionary.xlsx"});
        QVERIFY(read.waitForFinished());
        QCOMPARE(read.exitCode(), 0);
        const QString xml = QString::fromUtf8(read.readAllStandardOutput());
        QVERIFY2(xml.contains("<sheet name=\"Overview\"") && xml.contains("<sheet name=\"dbo\"") &&
                     xml.contains("<sheet name=\"sales\""),
                 qPrintable(xml));
        QVERIFY(xml.contains("<t>Add Order</t>") && xml.contains("<t>@Who</t>") && !xml.contains("<f>"));
        QVERIFY(xml.contains("<autoFilter ref=\"A1:N")); // the schema's sheet filters
        // dbo's row in the overview: 8 tables, the view and the procedure; 13 columns, 1 parameter.
        QVERIFY2(xml.contains(
                     "<t>dbo</t></is></c><c r=\"B2\" t=\"inlineStr\"><is><t>dbo</t></is></c>"
                     "<c r=\"C2\"><v>10</v></c><c r=\"D2\"><v>13</v></c><c r=\"E2\"><v>1</v></c>"),
                 qPrintable(xml));
    }

    // Each publish keeps the model it published; the next one that finds
    // the database changed adds a report, and the Changes page lists every
    // report kept, newest first.  A publish of an unchanged database writes
    // nothing, history included.
    void publishHistory_data() {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("extension");
        QTest::newRow("pages") << int(SiteFormat::Html) << ".html";
        QTest::newRow("Markdown") << int(SiteFormat::Markdown) << ".md";
    }
    void publishHistory() {
        QFETCH(int, format);
        QFETCH(QString, extension);
        QTemporaryDir dir;
        const QString site = dir.filePath("site");
        const SiteFormat f = SiteFormat(format);
        const QString with = writeFixture(dir), without = writeFixture(dir, false);
        publish(with, site, f);
        QVERIFY(QFileInfo::exists(site + "/.doxtera-published.json"));
        QVERIFY(readText(site + "/changes" + extension).contains("No changes since the first publish"));
        publish(without, site, f); // Notes is gone
        QCOMPARE(publish(without, site, f).written, QStringList());
        publish(with, site, f); // and back
        QStringList reports = QDir(site + "/changes").entryList(QDir::Files);
        QCOMPARE(reports.size(), 2);
        // Which is which by what it says: Notes removed, then added again.
        if (readText(site + "/changes/" + reports.first()).contains("| added |") ||
            readText(site + "/changes/" + reports.first()).contains(">added<"))
            std::swap(reports[0], reports[1]);
        const QString oldest = readText(site + "/changes/" + reports.at(0));
        const QString newest = readText(site + "/changes/" + reports.at(1));
        QVERIFY2(oldest.contains("Notes") && oldest.contains("removed"), qPrintable(oldest));
        QVERIFY2(newest.contains("Notes") && newest.contains("added"), qPrintable(newest));
        const QString page = readText(site + "/changes" + extension);
        QVERIFY2(page.indexOf(reports.at(1)) >= 0 && page.indexOf(reports.at(1)) < page.indexOf(reports.at(0)),
                 qPrintable(page));
        QVERIFY(readText(site + "/index" + extension).contains("changes" + extension));
        if (f == SiteFormat::Html) {
            QStringList faults = brokenLinks(site + "/changes.html", page);
            for (const QString& r : reports)
                faults += brokenLinks(site + "/changes/" + r, readText(site + "/changes/" + r));
            QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
        }
    }

    // Publishing again writes nothing; a changed column description
    // rewrites exactly the pages that show it and the search index; an object that is gone loses
    // its page; files the publish did not write stop it unless forced, and
    // stay.
    void republish() {
        QTemporaryDir dir;
        const QString snapshot = writeFixture(dir);
        const QString site = dir.filePath("site");
        const auto descriptions = [&](const QByteArray& text) {
            QFile f(dir.filePath("d.ini"));
            f.open(QIODevice::WriteOnly);
            f.write("[Notes]\nCustomersId=" + text + "\n");
            f.close();
            return OpenDescFile(f.fileName());
        };
        QVERIFY(!publish(snapshot, site, SiteFormat::Html, descriptions("the buyer").get()).written.isEmpty());
        PublishResult again = publish(snapshot, site, SiteFormat::Html, descriptions("the buyer").get());
        QCOMPARE(again.written, QStringList());
        QCOMPARE(again.removed, QStringList());
        again = publish(snapshot, site, SiteFormat::Html, descriptions("who bought").get());
        QCOMPARE(again.written, (QStringList{"search-index.js", "dictionary.html", "dbo/Notes.html"}));

        again = publish(writeFixture(dir, false), site, SiteFormat::Html);
        QCOMPARE(again.removed, QStringList{"dbo/Notes.html"});
        QVERIFY(again.written.contains("dbo/index.html"));

        QFile foreign(site + "/notes.txt");
        QVERIFY(foreign.open(QIODevice::WriteOnly));
        foreign.close();
        try {
            publish(snapshot, site, SiteFormat::Html);
            QFAIL("a folder with foreign files was published into");
        } catch (const Error& e) {
            QVERIFY2(e.message().contains("notes.txt") && e.message().contains("--force"),
                     qPrintable(e.message()));
        }
        publish(snapshot, site, SiteFormat::Html, nullptr, true);
        QVERIFY(QFile::exists(site + "/notes.txt"));
        QVERIFY(QFile::exists(site + "/dbo/Notes.html"));
    }

    // A schema without objects says so on the index instead of a
    // percentage of nothing.
    void emptySchemaSaysSo() {
        QTemporaryDir dir;
        const QString snapshot =
            snapshotFile(dir, "e.json", "Shop",
                         {QJsonObject{{"name", "dbo"}, {"tables", QJsonArray{table("T")}}}, QJsonObject{{"name", "guest"}}});
        QVERIFY(!snapshot.isEmpty());
        const QString site = dir.filePath("site");
        publish(snapshot, site, SiteFormat::Html);
        const QString index = readText(site + "/index.html");
        const qsizetype guest = index.indexOf(QLatin1String(">guest</a></td>"));
        QVERIFY(guest > 0);
        const QString row = index.mid(guest, index.indexOf(QLatin1String("</tr>"), guest) - guest);
        QVERIFY2(row.contains("no objects") && !row.contains("%"), qPrintable(row));
        QVERIFY(index.contains("<title>Shop</title>"));
    }

    // Files are put in place only once all are written: a publish that ends
    // before that leaves the old files as they were and no new one; what a
    // crash leaves beside its place is no foreign file, and goes.
    void wholeOrNothing() {
        QTemporaryDir dir;
        const QString site = dir.filePath("site");
        {
            SiteWriter out(site, false);
            out.write("a.html", "old a");
            out.finish();
        }
        {
            SiteWriter out(site, false);
            out.write("a.html", "new a");
            out.write("dbo/b.html", "new b");
            QVERIFY(!QFile::exists(site + "/dbo/b.html")); // not in place before finish
        } // ended without finish: a failure half way
        QFile a(site + "/a.html");
        QVERIFY(a.open(QIODevice::ReadOnly));
        QCOMPARE(a.readAll(), QByteArray("old a"));
        a.close();
        QVERIFY(!QFile::exists(site + "/dbo/b.html"));
        const auto pending = [&] {
            QStringList found;
            for (QDirIterator it(site, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();)
                if (it.next().endsWith("~new"))
                    found << it.filePath();
            return found;
        };
        QCOMPARE(pending(), QStringList());
        // A crash's leftover.
        QFile left(site + "/c.html~new");
        QVERIFY(left.open(QIODevice::WriteOnly));
        left.close();
        QCOMPARE(firstForeignFile(site), QString());
        SiteWriter out(site, false);
        QCOMPARE(pending(), QStringList());
        out.write("a.html", "new a");
        out.finish();
        QVERIFY(a.open(QIODevice::ReadOnly));
        QCOMPARE(a.readAll(), QByteArray("new a"));
        QCOMPARE(pending(), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestPublish)
#include "test_publish.moc"
