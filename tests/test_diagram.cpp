// The relationship diagram: what it draws, its links, its text as XML, and
// its place in the page.
#include "MaskGuids.h"
#include "db/SnapshotCatalogue.h"
#include "diagram/Diagram.h"
#include "diagram/LargeDiagram.h"
#include "docgen/Job.h"

#include <QRegularExpression>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

using namespace dox;

namespace {

const QString kShop = QStringLiteral(DOXTERA_SOURCE_DIR "/samples/shop.json");

// What an SVG drawing holds, read as XML.
struct Drawing {
    QString error;          // empty: the text is well-formed XML
    QStringList links;      // every link's target
    QStringList dashedText; // the text of the dashed boxes
    int edges = 0;
    QStringList edgeText;   // the labels on the arrows
    QStringList titles;     // the tooltips of nodes and edges

    explicit Drawing(const QString& svg) {
        QXmlStreamReader xml(svg);
        const QString xlink = QStringLiteral("http://www.w3.org/1999/xlink");
        QString group; // the class of the node or edge group being read
        bool dashed = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            const auto name = xml.name();
            const auto a = xml.attributes();
            if (name == QLatin1String("g") && a.hasAttribute(QStringLiteral("class"))) {
                group = a.value(QStringLiteral("class")).toString();
                dashed = false;
                edges += group == QLatin1String("edge");
            } else if (name == QLatin1String("a") && a.hasAttribute(xlink, QStringLiteral("href"))) {
                if (group == QLatin1String("node"))
                    links << a.value(xlink, QStringLiteral("href")).toString();
            } else if (a.hasAttribute(QStringLiteral("stroke-dasharray")) && group == QLatin1String("node")) {
                dashed = true;
            } else if (name == QLatin1String("title") && !group.isEmpty()) {
                titles << xml.readElementText();
            } else if (name == QLatin1String("text")) {
                const QString text = xml.readElementText();
                if (group == QLatin1String("edge"))
                    edgeText << text;
                else if (dashed)
                    dashedText << text;
            }
        }
        if (xml.hasError())
            error = xml.errorString();
    }
};

QString drawn(const QStringList& tables, const QStringList& views, const QStringList& sheet = {}) {
    SnapshotCatalogue shop(kShop);
    QList<DiagramObject> objects;
    QList<DiagramKey> keys;
    readDiagram(shop, QStringLiteral("dbo"), tables, views, objects, keys);
    return renderDiagram(objects, keys, diagramColours(sheet));
}

QStringList anchors(const QStringList& names) {
    QStringList out;
    for (const QString& n : names)
        out << QLatin1Char('#') + n;
    return out;
}

} // namespace

class TestDiagram : public QObject {
    Q_OBJECT
private slots:
    // A box per documented table and view, linked to its section; an arrow
    // per key among them, labelled where the column names differ; a
    // two-column key once, with both its pairs (it never reads as a key of
    // one column).
    void wholeSchema() {
        const QStringList tables{"AuditLog", "Clients", "Customers", "Order Notes", "OrderLines",
                                 "Orders", "Products"};
        const QStringList views{"vActiveCustomers", "vOrderTotals"};
        const Drawing d(drawn(tables, views));
        QCOMPARE(d.error, QString());
        QStringList links = d.links;
        links.sort();
        QStringList expected = anchors(tables + views);
        expected.sort();
        QCOMPARE(links, expected);
        QCOMPARE(d.edges, 4);
        QCOMPARE(d.dashedText, QStringList());
        QStringList labels = d.edgeText;
        labels.sort();
        QCOMPARE(labels, (QStringList{"CustomerId \u2192 Id", "OrderId \u2192 Id", "OrderId \u2192 Id",
                                      "ProductCode \u2192 Code", "Variant \u2192 Variant"}));
    }

    // A key to a table the run leaves out ends at a small dashed box.
    // Tooltips name the objects and the arrows between them.
    void keysLeavingTheRun() {
        const Drawing d(drawn({"OrderLines", "Orders"}, {}));
        QCOMPARE(d.error, QString());
        QStringList titles = d.titles;
        titles.sort();
        QCOMPARE(titles, (QStringList{"Customers", "Diagram", "OrderLines", "OrderLines \u2192 Orders",
                                      "OrderLines \u2192 Products", "Orders", "Orders \u2192 Customers",
                                      "Products"}));
        QCOMPARE(d.links, anchors({"OrderLines", "Orders"}));
        QCOMPARE(d.edges, 3); // lines -> orders, lines -> products, orders -> customers
        QStringList stubs = d.dashedText;
        stubs.sort();
        QCOMPARE(stubs, (QStringList{"Customers", "Products"}));
        // Two keys to the same table outside the run end at one box.
        const QString dot = diagramDot(
            {{"A", false, {"Id"}, {"X1", "X2"}, {}}},
            {{"FK1", "A", "Outside", {{"X1", "Id"}}}, {"FK2", "A", "outside", {{"X2", "Id"}}}},
            DiagramColours());
        QCOMPARE(dot.count(QStringLiteral("style=dashed")), 1);
        QCOMPARE(dot.count(QStringLiteral("-> x0")), 2);
    }

    // A box lists key and foreign-key columns, and the rest while it stays
    // under twenty lines.
    void boxLines() {
        DiagramObject wide{QStringLiteral("Wide"), false, {"Id"}, {"RefId"}, {}};
        for (int i = 0; i < 30; ++i)
            wide.otherColumns << QStringLiteral("Col%1").arg(i);
        DiagramObject narrow{QStringLiteral("Narrow"), true, {"Id"}, {}, {"A", "B"}};
        const QString dot = diagramDot({wide, narrow}, {}, DiagramColours());
        QVERIFY(dot.contains(QStringLiteral("\u2026 30 more")));
        QVERIFY(!dot.contains(QStringLiteral(">Col0<")));
        QVERIFY(dot.contains(QStringLiteral(">A<")) && dot.contains(QStringLiteral(">B<")));
        QCOMPARE(dot.count(QStringLiteral(">PK<")), 2);
        QCOMPARE(dot.count(QStringLiteral(">FK<")), 1);
        // A key column that a foreign key holds too is marked as both.
        SnapshotCatalogue shop(kShop);
        QList<DiagramObject> objects;
        QList<DiagramKey> keys;
        readDiagram(shop, QStringLiteral("dbo"), {"OrderLines"}, {}, objects, keys);
        QCOMPARE(objects.size(), 1);
        QCOMPARE(objects.first().keyAndForeign, QSet<QString>{"orderid"});
        const QString lines = diagramDot(objects, keys, DiagramColours());
        QCOMPARE(lines.count(QStringLiteral(">PK FK<")), 1); // OrderId
        QCOMPARE(lines.count(QStringLiteral(">PK<")), 1);    // LineNo
    }

    // Names with a blank, quotes, "<" or "&" come out as well-formed XML and
    // their links name the section exactly.
    void oddNames_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("blank") << "Order Notes";
        QTest::newRow("quotes") << "Say \"hi\" 'there'";
        QTest::newRow("angle and ampersand") << "A<B & C>D";
        QTest::newRow("backslash") << "dom\\user";
    }
    void oddNames() {
        QFETCH(QString, name);
        const QList<DiagramObject> objects{{name, false, {"Id"}, {"RefId"}, {"Note"}},
                                           {QStringLiteral("Plain"), false, {"Id"}, {}, {}}};
        const QList<DiagramKey> keys{{QStringLiteral("FK"), name, QStringLiteral("Plain"),
                                      {{QStringLiteral("RefId"), QStringLiteral("Id")}}}};
        const Drawing d(renderDiagram(objects, keys, DiagramColours()));
        QCOMPARE(d.error, QString());
        QCOMPARE(d.links, anchors({name, "Plain"}));
        QCOMPARE(d.edges, 1);
    }

    // The page's style sheet colours the boxes.
    void coloursFromStyleSheet() {
        // Every colour differs from the defaults.
        const QStringList sheet{"td {border-style: solid; background-color: #fafafa; color: #0a0b0c}",
                                "td.title {background-color: #123456; color: #abcdef}",
                                "td.header {background-color: #654321; color: #fedcba}"};
        const DiagramColours c = diagramColours(sheet);
        QCOMPARE(c.headerBackground, QStringLiteral("#123456"));
        QCOMPARE(c.headerText, QStringLiteral("#abcdef"));
        QCOMPARE(c.viewBackground, QStringLiteral("#654321"));
        QCOMPARE(c.viewText, QStringLiteral("#fedcba"));
        QCOMPARE(c.bodyBackground, QStringLiteral("#fafafa"));
        QCOMPARE(c.bodyText, QStringLiteral("#0a0b0c"));
        const QString svg = drawn({"Customers"}, {"vOrderTotals"}, sheet);
        QVERIFY(svg.contains(QStringLiteral("fill=\"#123456\"")));
        QVERIFY(svg.contains(QStringLiteral("fill=\"#654321\"")));
        QVERIFY(svg.contains(QStringLiteral("fill=\"#abcdef\"")));
        QVERIFY(svg.contains(QStringLiteral("fill=\"#fedcba\""))); // the view's heading text
        QVERIFY(svg.contains(QStringLiteral("fill=\"#0a0b0c\""))); // the body's text
    }

    // With the switch the page gets the diagram after its head, under a
    // heading, and stays one document; without it nothing changes.
    void inThePage() {
        SnapshotCatalogue shop(kShop);
        JobOptions options;
        options.database = QStringLiteral("Shop");
        options.all = true;
        const Panes plain = runJob(shop, options);
        QCOMPARE(plain.Diagram, QString());
        options.includeDiagram = true;
        const Panes withDiagram = runJob(shop, options);
        const int head = int(withDiagram.Memo.indexOf(QStringLiteral("</head><body>")));
        QVERIFY(head > 0);
        QCOMPARE(withDiagram.Memo.mid(0, head + 2), plain.Memo.mid(0, head + 2));
        QCOMPARE(withDiagram.Memo.value(head + 2), QStringLiteral("<h3 class=\"\">Diagram</h3>"));
        // Printed, the drawing is scaled to the page's width.
        QCOMPARE(withDiagram.Memo.value(head + 3),
                 QStringLiteral("<style>@media print { svg { max-width: 100%; height: auto; } }</style>"));
        QVERIFY(withDiagram.Memo.value(head + 4).startsWith(QStringLiteral("<svg")));
        // Everything after the diagram is the page without it.
        const int after = int(withDiagram.Memo.indexOf(QStringLiteral("</svg>"))) + 2;
        QCOMPARE(withDiagram.Memo.mid(after), plain.Memo.mid(head + 2));
        const QString page = withDiagram.Memo.join(QLatin1Char('\n'));
        for (const char* tag : {"<html", "</html>", "<head>", "</head>", "<body", "</body>"})
            QCOMPARE(page.count(QLatin1String(tag)), 1);
        QCOMPARE(Drawing(withDiagram.Diagram).error, QString());
        QCOMPARE(maskGuids(plain.Code), maskGuids(withDiagram.Code));
        QCOMPARE(plain.SQL, withDiagram.SQL);
        QCOMPARE(plain.Template, withDiagram.Template);
    }

    // No diagram is a strip far longer than a page on either side,
    // whatever the schema: a long chain of references (each table pointing
    // at the one before) wraps, a star of tables around one fans out, tables
    // without keys stand in a block, and schemas too large to draw whole get
    // the overview of their groups.  Every box of a whole drawing is there.
    void diagramShape_data() {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<int>("count");
        QTest::newRow("chain of 60") << "chain" << 60;
        QTest::newRow("chain of 300") << "chain" << 300;
        QTest::newRow("star of 120") << "star" << 120;
        QTest::newRow("star of 300") << "star" << 300;
        QTest::newRow("star of 500") << "star" << 500;
        QTest::newRow("hubs of 15") << "hubs" << 300;
        QTest::newRow("no keys") << "none" << 300;
        QTest::newRow("modules, 16,000") << "modules" << 16000;
        QTest::newRow("no keys, 16,000") << "none" << 16000;
    }
    void diagramShape() {
        QFETCH(QString, shape);
        QFETCH(int, count);
        QList<DiagramObject> objects;
        QList<DiagramKey> keys;
        const auto name = [](int i) { return QStringLiteral("T%1").arg(i); };
        for (int i = 0; i < count; ++i) {
            objects.append({name(i), false, {"Id"}, {"RefId"}, {"Name"}});
            const int target = shape == "chain"   ? i - 1
                               : shape == "star"  ? (i == 0 ? -1 : 0)
                               : shape == "hubs"  ? (i % 15 == 0 ? -1 : i - i % 15)
                               : shape == "modules" ? (i % 25 == 0 ? -1 : i - 1 - (i * 7) % (i % 25))
                                                  : -1;
            if (target >= 0)
                keys.append({QStringLiteral("FK%1").arg(i), name(i), name(target), {{"RefId", "Id"}}});
        }
        const bool whole = count <= kWholeDiagramUpTo;
        const QString svg = whole ? renderDiagram(objects, keys, DiagramColours())
                                  : renderOverview(objects, keys, DiagramColours());
        const Drawing drawing(svg);
        QCOMPARE(drawing.error, QString());
        if (whole)
            QCOMPARE(drawing.links.size(), count);
        static const QRegularExpression size(QStringLiteral("<svg width=\"(\\d+)pt\" height=\"(\\d+)pt\""));
        const auto m = size.match(svg);
        QVERIFY(m.hasMatch());
        const double width = m.captured(1).toDouble(), height = m.captured(2).toDouble();
        QVERIFY2(qMax(width, height) <= 4 * qMin(width, height),
                 qPrintable(QStringLiteral("%1 x %2 pt").arg(width).arg(height)));
    }

    // A table's neighbourhood: those that reference it on the left, those
    // it references on the right, each once, capped with "… n more"; only
    // documented names link; a neighbour tied by a relation the database
    // does not declare only is joined by a dashed line.
    void neighbourhood() {
        QList<DiagramObject> objects;
        QList<DiagramKey> keys;
        for (const char* n : {"Hub", "A", "B", "C"})
            objects.append({QLatin1String(n), false, {"Id"}, {}, {}});
        for (const char* n : {"A", "B", "C"})
            keys.append({QStringLiteral("FK_%1").arg(QLatin1String(n)), QLatin1String(n), "Hub", {}});
        keys.append({"FK_Out", "Hub", "Elsewhere", {}});
        keys.append({"FK_Out2", "Hub", "elsewhere", {}}); // the same target once
        keys.append({"Team", "Hub", "Kept", {}, false});
        keys.append({"Team2", "Hub", "elsewhere", {}, false}); // declared as well: solid
        const auto around = neighbourhoods(objects, keys);
        QCOMPARE(around.value("hub").referrers, (QStringList{"A", "B", "C"}));
        QCOMPARE(around.value("hub").references, (QStringList{"Elsewhere", "Kept"}));
        QCOMPARE(around.value("a").references, (QStringList{"Hub"}));
        const QSet<QString> documented{"hub", "a", "b", "c"};
        const QString svg = neighbourhoodSvg("Hub", around.value("hub"), documented, DiagramColours(), 2);
        const Drawing d(svg);
        QCOMPARE(d.error, QString());
        QCOMPARE(d.links, (QStringList{"#A", "#B"})); // C is past the cap; Elsewhere not documented
        QVERIFY(svg.contains(QStringLiteral("\u2026 1 more")));
        QVERIFY(svg.contains(QStringLiteral(">Elsewhere<")));
        QCOMPARE(svg.count(QStringLiteral("stroke-dasharray")), 1);
        const qsizetype dashed = svg.indexOf(QStringLiteral("stroke-dasharray"));
        QVERIFY(svg.indexOf(QStringLiteral(">Kept<"), dashed) > dashed &&
                svg.indexOf(QStringLiteral(">Elsewhere<")) < dashed);
    }

    // Above a few hundred objects the page opens with an overview of the
    // connected groups, each table's section draws its neighbourhood, and
    // every table is reachable from a diagram; the time stays that of a few
    // hundred layouts, not of the whole graph.
    void overviewForLargeRuns() {
        QTemporaryDir dir;
        QJsonArray tables;
        const int count = kWholeDiagramUpTo + 20;
        const auto column = [](const char* name, int attributes) {
            return QJsonObject{{"COLUMN_NAME", name}, {"COLUMN_DATATYPE", 4},
                               {"COLUMN_TYPENAME", "int"}, {"COLUMN_ATTRIBUTES", attributes}};
        };
        for (int t = 0; t < count; ++t) {
            // Two chains: even tables reference the even one before, odd the odd one.
            QJsonArray keys;
            if (t >= 2)
                keys << QJsonObject{{"FKEY_NAME", QStringLiteral("FK%1").arg(t)},
                                    {"PKEY_TABLE_NAME", QStringLiteral("T%1").arg(t - 2)},
                                    {"fields", QJsonArray{QJsonObject{{"COLUMN_NAME", "Ref"},
                                                                      {"PKEY_COLUMN_NAME", "Id"}}}}};
            tables << QJsonObject{{"name", QStringLiteral("T%1").arg(t)},
                                  {"key_columns", QJsonArray{"Id"}},
                                  {"foreign_keys", keys},
                                  {"columns", QJsonArray{column("Id", 0), column("Ref", 2)}}};
        }
        const QString path = dir.filePath("Large.json");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(QJsonObject{
                                  {"format", "doxtera-catalogue"}, {"version", 1}, {"database", "Large"},
                                  {"schemas", QJsonArray{QJsonObject{{"name", "dbo"}, {"tables", tables}}}}})
                    .toJson());
        f.close();
        SnapshotCatalogue catalogue(path);
        JobOptions options;
        options.database = QStringLiteral("Large");
        options.all = true;
        options.includeDiagram = true;
        const Panes panes = runJob(catalogue, options);
        const Drawing overview(panes.Diagram);
        QCOMPARE(overview.error, QString());
        QVERIFY(panes.Diagram.contains(QStringLiteral(">160 objects<")));
        QCOMPARE(overview.links.size(), 10); // five most referenced of each group
        // Each section has its neighbourhood; together they reach every table.
        const QString page = panes.Memo.join(QLatin1Char('\n'));
        QCOMPARE(page.count(QStringLiteral("<svg ")), count + 1);
        QSet<QString> reached;
        for (const QString& line : panes.Memo)
            for (const auto& m : QRegularExpression(QStringLiteral("xlink:href=\"#(T\\d+)\"")).globalMatch(line))
                reached.insert(m.captured(1));
        QCOMPARE(reached.size(), count);
        // Small runs keep the whole picture.
        options.all = false;
        options.patterns << QStringLiteral("T1?");
        QVERIFY(runJob(catalogue, options).Diagram.contains(QStringLiteral("class=\"node\"")));
    }
};

QTEST_GUILESS_MAIN(TestDiagram)
#include "test_diagram.moc"
