// The change report between two catalogues.
#include "catalogue/DescriptionFile.h"
#include "db/SnapshotCatalogue.h"
#include "diff/CatalogueDiff.h"
#include "docgen/HtmlBlocks.h"
#include "docgen/StyleSheet.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace dox;

namespace {

// A snapshot of schema dbo holding these tables and routines (JSON text of
// the arrays' items).
QString writeSnapshot(const QTemporaryDir& dir, const QString& name, const QByteArray& tables,
                      const QByteArray& routines = {}) {
    // Returns the path of a file that is complete on disk: f is closed and flushed by its
    // destructor on the way out, so a caller can hand the path straight to a SnapshotCatalogue.
    const QString path = dir.filePath(name + QStringLiteral(".json"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    // The pieces are joined as raw JSON text with no escaping, so names must hold no quote or
    // backslash, and tables and routines must already be comma-separated items. Empty arguments
    // give valid empty arrays. The name also becomes the database name, so the two sides of a test
    // differ there, and the rows that expect no changes rely on that not being reported.
    f.write(R"({"format":"doxtera-catalogue","version":1,"database":")" + name.toUtf8() +
            R"(","schemas":[{"name":"dbo","tables":[)" + tables + R"(],"views":[],"routines":[)" +
            routines + "]}]}");
    return path;
}

// One item for a table's columns array. Which attribute bits matter shows in the rows of
// changes_data: 2 reads as null, 32 as identity, 1024 as computed, and 0 as a plain not null
// column. Text in extra is pasted before the closing brace, so it must start with its own comma.
QByteArray column(const char* name, const char* type = "int", int attributes = 0,
                  const char* extra = "") {
    const int code = QByteArray(type).startsWith("nvarchar") ? 24 : 4;
    // For nvarchar(50), mid(9) skips the eight letters and the bracket and leaves "50)", and
    // chopped(1) leaves "50". An nvarchar type must therefore be passed with its length in
    // brackets; other types get length 0.
    const QByteArray length = QByteArray(type).startsWith("nvarchar") ? QByteArray(type).mid(9).chopped(1) : "0";
    // The type name is cut at the bracket, so nvarchar(50) is stored as nvarchar with 50 in
    // COLUMN_LENGTH. The report has to put the two together again, as in "nvarchar(50), not null".
    return QByteArray(R"({"COLUMN_NAME":")") + name + R"(","COLUMN_DATATYPE":)" + QByteArray::number(code) +
           R"(,"COLUMN_TYPENAME":")" + QByteArray(type).left(QByteArray(type).indexOf('(') < 0
                                                                ? QByteArray(type).size()
                                                                : QByteArray(type).indexOf('(')) +
           R"(","COLUMN_ATTRIBUTES":)" + QByteArray::number(attributes) +
           R"(,"COLUMN_LENGTH":)" + length + extra + "}";
}

// One item for the tables array. The keys, indexes and foreignKeys arguments are complete JSON
// arrays, brackets included, while columns are single items joined here. The default key is Id, so
// a table built with the defaults should have a column of that name.
QByteArray table(const char* name, const QList<QByteArray>& columns, const char* keys = "[\"Id\"]",
                 const char* indexes = "[]", const char* foreignKeys = "[]",
                 const char* description = "") {
    QByteArray out = QByteArray(R"({"name":")") + name + R"(","type_desc":"USER_TABLE","key_columns":)" +
                     keys + R"(,"indexes":)" + indexes + R"(,"foreign_keys":)" + foreignKeys +
                     R"(,"columns":[)";
    for (int i = 0; i < columns.size(); ++i)
        out += (i ? "," : "") + columns.at(i);
    out += "]";
    // An empty description leaves the whole descriptions object out, so the table has no
    // description at all instead of an empty one. The pointer is read here and must not be null.
    if (*description)
        out += QByteArray(R"(,"descriptions":{"MS_Description":")") + description + "\"}";
    return out + "}";
}

// One item for the routines array. The return value is written first at position 1, so a caller's
// parameters start at position 2, and each must begin with a comma, as parameter() writes it. An
// empty list of parameters still gives valid JSON.
QByteArray procedure(const char* name, const QByteArray& parameters) {
    return QByteArray(R"({"name":")") + name +
           R"(","ROUTINE_TYPE":"PROCEDURE","type_desc":"SQL_STORED_PROCEDURE","arguments":[{"PARAM_NAME":"@RETURN_VALUE","PARAM_POSITION":1,"PARAM_TYPE":4,"PARAM_DATATYPE":4,"PARAM_TYPENAME":"int"})" +
           parameters + "]}";
}

// The leading comma lets calls be joined with + and appended after the return value in
// procedure(). The report words direction 1 as in, 2 as out and 3 as in/out. The data type code is
// fixed at 4 whatever type is named, which suits the int parameters used here.
QByteArray parameter(const char* name, int position, const char* type, int direction = 1) {
    return QByteArray(R"(,{"PARAM_NAME":")") + name + R"(","PARAM_POSITION":)" +
           QByteArray::number(position) + R"(,"PARAM_TYPE":)" + QByteArray::number(direction) +
           R"(,"PARAM_DATATYPE":4,"PARAM_TYPENAME":")" + type + "\"}";
}

// The old side of changes(), options() and formats(). The lambda T in changes_data repeats these
// columns, indexes and description as its defaults, so a change made here must be made there too,
// or every row built with T reports an extra difference.
const QByteArray kT = table("T", {column("Id"), column("Name", "nvarchar(50)"), column("Qty")},
                            "[\"Id\"]",
                            R"([{"INDEX_NAME":"PK_T","INDEX_TYPE":2,"fields":["Id"]},{"INDEX_NAME":"IX_T_Name","INDEX_TYPE":0,"fields":["Name"]}])",
                            "[]", "Things");
const QByteArray kP = procedure("P", parameter("@Id", 2, "int") + parameter("@Out", 3, "int", 3));

} // namespace

class TestDiff : public QObject {
    Q_OBJECT
private slots:
    // Where both sides know details, triggers, check constraints and
    // sources are compared too; a side without them (an older snapshot)
    // reports nothing about them.
    void detailsCompared() {
        const QString fixture = QStringLiteral(DOXTERA_SOURCE_DIR "/tests/fixtures/details.json");
        QFile in(fixture);
        QVERIFY(in.open(QIODevice::ReadOnly));
        // Qt's JSON classes have value semantics: toObject() and toArray() give copies. Each edit
        // below is therefore written back level by level, from trigger to details to table to
        // schema to top; leaving out one step would drop the edit without an error.
        QJsonObject top = QJsonDocument::fromJson(in.readAll()).object();
        QJsonArray schemas = top.value("schemas").toArray();
        QJsonObject dbo = schemas.at(0).toObject();
        QJsonArray tables = dbo.value("tables").toArray(), views = dbo.value("views").toArray();
        for (int i = 0; i < tables.size(); ++i) {
            QJsonObject t = tables.at(i).toObject();
            if (t.value("name").toString() != QLatin1String("Orders"))
                continue;
            QJsonObject d = t.value("details").toObject();
            QJsonArray triggers = d.value("triggers").toArray();
            // The guard trigger goes first, but it stands after the audit trigger, so index 0
            // below still means trg_Orders_Audit. These positions, and that of CK_Orders_Total at
            // index 1 of the checks, depend on the order in the fixture.
            triggers.removeAt(1); // trg_Orders_Guard
            QJsonObject audit = triggers.at(0).toObject();
            audit["events"] = QJsonArray{"INSERT"};
            triggers[0] = audit;
            d["triggers"] = triggers;
            QJsonArray checks = d.value("checks").toArray();
            QJsonObject total = checks.at(1).toObject();
            total["expression"] = "([Total]>(0))";
            checks[1] = total;
            d["checks"] = checks;
            t["details"] = d;
            tables[i] = t;
        }
        QJsonObject view = views.at(0).toObject();
        QJsonObject viewDetails = view.value("details").toObject();
        viewDetails["source"] = "CREATE VIEW vTotals AS SELECT 1 AS Total";
        view["details"] = viewDetails;
        views[0] = view;
        dbo["tables"] = tables;
        dbo["views"] = views;
        schemas[0] = dbo;
        top["schemas"] = schemas;
        QTemporaryDir dir;
        QFile out(dir.filePath("after.json"));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(QJsonDocument(top).toJson());
        // Closed before the catalogue is made from it, since text still held in the file's buffer
        // would be missing for the reader.
        out.close();

        SnapshotCatalogue before(fixture), after(out.fileName());
        QStringList seen;
        // Each side is a catalogue, an optional description file and the name shown in the report.
        // The last argument is the options, here all at their defaults.
        const DiffReport report = compareCatalogues({&before, nullptr, "a"}, {&after, nullptr, "b"}, {});
        for (const Change& c : report.changes)
            seen << QStringList{c.object, c.part, c.name, c.change, c.before, c.after}.join('|');
        // What changed in the source shows as its diff, in every format.
        const QStringList diff = report.changes.last().diff;
        QVERIFY2(diff.size() > 2 && diff.first().startsWith("@@ -1,") && diff.contains("+CREATE VIEW vTotals AS SELECT 1 AS Total"),
                 qPrintable(diff.join('\n')));
        QVERIFY(diffText(report).contains("    +CREATE VIEW vTotals AS SELECT 1 AS Total\n"));
        QVERIFY(diffHtml(report, {}).contains("<pre style=\"white-space: pre-wrap; overflow-wrap: anywhere; margin: 0\">@@ -1,"));
        QVERIFY(diffJson(report).contains("\"+CREATE VIEW vTotals AS SELECT 1 AS Total\""));
        QVERIFY(diffMarkdown(report).contains("`+CREATE VIEW vTotals AS SELECT 1 AS Total`"));
        // The list fixes the order as well as the content: triggers before check constraints, and
        // the removed trigger before the changed one. A source change leaves name, before and
        // after empty, since its text is in the diff, which gives "vTotals|source||changed||".
        QCOMPARE(seen, (QStringList{
                           "Orders|trigger|trg_Orders_Guard|removed|INSTEAD OF DELETE, disabled|",
                           "Orders|trigger|trg_Orders_Audit|changed|AFTER INSERT, UPDATE|AFTER INSERT",
                           "Orders|check constraint|CK_Orders_Total|changed|([Total]>=(0))|([Total]>(0))",
                           "vTotals|source||changed||"}));

        // An empty result needs golden.json and details.json to agree in everything else that is
        // compared, so a table, column or description changed in one fixture has to be changed in
        // the other.
        SnapshotCatalogue old(QStringLiteral(DOXTERA_SOURCE_DIR "/tests/fixtures/golden.json"));
        QVERIFY(compareCatalogues({&old, nullptr, "a"}, {&before, nullptr, "b"}, {}).changes.isEmpty());
    }

    // A column named as its table's trigger or constraint: a change of the
    // column's description is reported as the column's, and the trigger's
    // own description, unchanged, reports nothing.
    void membersNamedAsTheirDetails() {
        const QString fixture = QStringLiteral(DOXTERA_SOURCE_DIR "/tests/fixtures/member-names.json");
        QFile in(fixture);
        QVERIFY(in.open(QIODevice::ReadOnly));
        QByteArray changed = in.readAll();
        // Makes sure the fixture still holds the text. Otherwise the replace below would do
        // nothing, and the failure would look like a missed change instead of an edited fixture.
        QVERIFY(changed.contains("When the row changed."));
        changed.replace("When the row changed.", "When the row last changed.");
        QTemporaryDir dir;
        QFile out(dir.filePath("after.json"));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(changed);
        out.close();
        SnapshotCatalogue before(fixture), after(out.fileName());
        QStringList seen;
        // Looping over a data member of the returned report is valid, because binding to the
        // member keeps the whole temporary alive for the loop. A function called on that temporary
        // and returning a reference would not give this guarantee before C++23.
        for (const Change& c : compareCatalogues({&before, nullptr, "a"}, {&after, nullptr, "b"}, {}).changes)
            seen << QStringList{c.object, c.part, c.name, c.change, c.before, c.after}.join('|');
        QCOMPARE(seen, QStringList{"Orders|description|Audit|changed|When the row changed.|When the row last changed."});
    }

    // The descriptions changed in one object are reported in its columns'
    // order, the same in every run.
    void memberDescriptionsInColumnOrder() {
        // The names are in neither alphabetical nor reverse order, so a report sorted by name
        // fails, and there are enough of them that a hash's order is unlikely to match by chance.
        const char* names[] = {"Id", "Zone", "Alpha", "Middle", "Beta", "Omega", "Kappa"};
        QList<QByteArray> before, after;
        for (const char* n : names) {
            before << column(n, "int", 0, ",\"descriptions\":{\"MS_Description\":\"old\"}");
            after << column(n, "int", 0, ",\"descriptions\":{\"MS_Description\":\"new\"}");
        }
        QTemporaryDir dir;
        SnapshotCatalogue a(writeSnapshot(dir, "a", table("T", before)));
        SnapshotCatalogue b(writeSnapshot(dir, "b", table("T", after)));
        QStringList seen, expected;
        for (const Change& c : compareCatalogues({&a, nullptr, "a"}, {&b, nullptr, "b"}, {}).changes)
            seen << c.name;
        for (const char* n : names)
            expected << QString::fromLatin1(n);
        QCOMPARE(seen, expected);
    }

    // Compared with case, two columns whose names differ only in case keep
    // their own descriptions: only the one changed is reported.
    void columnsAlikeButForCase() {
        // Only the description of CODE varies between the sides; Code says "the first" on both. If
        // the two names shared one entry, the change would be missed or reported under the wrong
        // column.
        const auto side = [](const char* upper) {
            return table("T", {column("Id"),
                               column("Code", "int", 0, R"(,"descriptions":{"MS_Description":"the first"})"),
                               column("CODE", "int", 0,
                                      QByteArray(R"(,"descriptions":{"MS_Description":")") + upper + "\"}")});
        };
        QTemporaryDir dir;
        SnapshotCatalogue a(writeSnapshot(dir, "a", side("the second")));
        SnapshotCatalogue b(writeSnapshot(dir, "b", side("the second, changed")));
        // Without this option names are matched regardless of case, as the row "names in other
        // case" shows, and Code and CODE could not be told apart.
        DiffOptions exact;
        exact.caseSensitive = true;
        QStringList seen;
        for (const Change& c : compareCatalogues({&a, nullptr, "a"}, {&b, nullptr, "b"}, exact).changes)
            seen << QStringList{c.name, c.before, c.after}.join('|');
        QCOMPARE(seen, QStringList{"CODE|the second|the second, changed"});
    }

    // A relation the description file keeps on one side only is a foreign
    // key added, marked as not declared.
    void virtualRelations() {
        QTemporaryDir dir;
        QFile ini(dir.filePath("r.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Orders]\n_Relation.OrderRegion=Region -> Regions(Code)\n");
        ini.close();
        // The comparison gets only a plain pointer from relations.get(), so this owner has to live
        // until compareCatalogues has returned.
        const auto relations = OpenDescFile(ini.fileName());
        // Both sides read the same snapshot, so the description file given to the second side is
        // the only possible source of a difference.
        SnapshotCatalogue before(QStringLiteral(DOXTERA_SOURCE_DIR "/samples/shop.json")),
            after(QStringLiteral(DOXTERA_SOURCE_DIR "/samples/shop.json"));
        DiffOptions options;
        options.schemas = {"sales"};
        const DiffReport report = compareCatalogues({&before, nullptr, "a"}, {&after, relations.get(), "b"}, options);
        QStringList seen;
        // The before text is left out here: an added key has only an after text. That text ends in
        // "(not declared)", which tells it from a key of the database.
        for (const Change& c : report.changes)
            seen << QStringList{c.object, c.part, c.name, c.change, c.after}.join('|');
        QCOMPARE(seen, QStringList{"Orders|foreign key|OrderRegion|added|(Region) -> Regions (Code) (not declared)"});
    }

    // The unified diff of two texts: hunks with two lines of context,
    // near changes in one hunk, far ones apart, and their line numbers.
    void unifiedDiffs_data() {
        // The column names must match the names fetched in unifiedDiffs() exactly, and each row
        // must supply its values in this order.
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QStringList>("diff");
        const QStringList ten{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
        // Equal texts give an empty list, with no header line.
        QTest::newRow("same") << ten << ten << QStringList{};
        QTest::newRow("one line changed")
            << ten << QStringList{"1", "2", "3", "4", "five", "6", "7", "8", "9", "10"}
            << QStringList{"@@ -3,5 +3,5 @@", " 3", " 4", "-5", "+five", " 6", " 7"};
        // Context stops at the end of the text: the hunk covers both old lines and all three new
        // ones, so the header counts differ, 1,2 against 1,3.
        QTest::newRow("added at the end") << QStringList{"a", "b"} << QStringList{"a", "b", "c"}
                                          << QStringList{"@@ -1,2 +1,3 @@", " a", " b", "+c"};
        QTest::newRow("removed at the start") << QStringList{"a", "b", "c"} << QStringList{"b", "c"}
                                              << QStringList{"@@ -1,3 +1,2 @@", "-a", " b", " c"};
        QTest::newRow("far apart: two hunks")
            << ten << QStringList{"one", "2", "3", "4", "5", "6", "7", "8", "9", "ten"}
            << QStringList{"@@ -1,3 +1,3 @@", "-1", "+one", " 2", " 3",
                           "@@ -8,3 +8,3 @@", " 8", " 9", "-10", "+ten"};
        QTest::newRow("near: one hunk")
            << ten << QStringList{"1", "2", "three", "4", "5", "six", "7", "8", "9", "10"}
            << QStringList{"@@ -1,8 +1,8 @@", " 1", " 2", "-3", "+three", " 4", " 5", "-6", "+six", " 7", " 8"};
    }
    void unifiedDiffs() {
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        QFETCH(QStringList, diff);
        QCOMPARE(unifiedDiff(before, after), diff);
    }

    // Each kind of change alone: the old catalogue is T and P; the new one
    // changes one thing.  Rows: the report's change lines.
    void changes_data() {
        QTest::addColumn<QByteArray>("tables");
        QTest::addColumn<QByteArray>("routines");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("structural");
        // Builds the table T with the same defaults as kT, so a row names only what it changes. A
        // row that needs a later argument must repeat the earlier ones, which is why the index
        // list is written out again in several rows.
        const auto T = [](const QList<QByteArray>& cols, const char* keys = "[\"Id\"]",
                          const char* indexes = R"([{"INDEX_NAME":"PK_T","INDEX_TYPE":2,"fields":["Id"]},{"INDEX_NAME":"IX_T_Name","INDEX_TYPE":0,"fields":["Name"]}])",
                          const char* fks = "[]", const char* description = "Things") {
            return table("T", cols, keys, indexes, fks, description);
        };
        const QList<QByteArray> cols{column("Id"), column("Name", "nvarchar(50)"), column("Qty")};
        QTest::newRow("nothing") << kT << kP << QStringList() << false;
        // Columns, key, indexes and the fields inside them all change case here, so each of these
        // comparisons has to ignore case for the row to stay empty.
        QTest::newRow("names in other case") << T({column("ID"), column("name", "nvarchar(50)"), column("QTY")}, "[\"id\"]",
                                                  R"([{"INDEX_NAME":"pk_t","INDEX_TYPE":2,"fields":["id"]},{"INDEX_NAME":"ix_t_name","INDEX_TYPE":0,"fields":["name"]}])")
                                              << kP << QStringList() << false;
        // A new table gives a single line; its columns are not listed one by one. The same holds
        // for a removed table in the next row.
        QTest::newRow("table added") << kT + "," + table("U", {column("Id")}) << kP
                                     << QStringList{"dbo.U (table)", "  object added"} << true;
        QTest::newRow("table removed") << QByteArray() << kP
                                       << QStringList{"dbo.T (table)", "  object removed"} << true;
        QTest::newRow("column added") << T(cols + QList<QByteArray>{column("Note", "nvarchar(10)", 2)}) << kP
                                      << QStringList{"dbo.T (table)", "  column Note added: nvarchar(10), null"}
                                      << true;
        QTest::newRow("column removed") << T({column("Id"), column("Name", "nvarchar(50)")}) << kP
                                        << QStringList{"dbo.T (table)", "  column Qty removed: int, not null"}
                                        << true;
        QTest::newRow("type and length") << T({column("Id"), column("Name", "nvarchar(80)"), column("Qty")}) << kP
                                         << QStringList{"dbo.T (table)",
                                                        "  column Name changed: nvarchar(50), not null -> nvarchar(80), not null"}
                                         << true;
        QTest::newRow("nullability") << T({column("Id"), column("Name", "nvarchar(50)"), column("Qty", "int", 2)}) << kP
                                     << QStringList{"dbo.T (table)", "  column Qty changed: int, not null -> int, null"}
                                     << true;
        // The delimiter x is needed because the default's text contains a bracket followed by a
        // quote, which would end a plain raw string too early.
        QTest::newRow("default") << T({column("Id"), column("Name", "nvarchar(50)"),
                                       column("Qty", "int", 128, R"x(,"default":"((1))")x")}) << kP
                                 << QStringList{"dbo.T (table)", "  column Qty changed: int, not null -> int, not null, default ((1))"}
                                 << true;
        QTest::newRow("identity") << T({column("Id", "int", 32), column("Name", "nvarchar(50)"), column("Qty")}) << kP
                                  << QStringList{"dbo.T (table)", "  column Id changed: int, not null -> int, not null, identity"}
                                  << true;
        QTest::newRow("computed") << T({column("Id"), column("Name", "nvarchar(50)"), column("Qty", "int", 1024)}) << kP
                                  << QStringList{"dbo.T (table)", "  column Qty changed: int, not null -> int, not null, computed"}
                                  << true;
        // No column is added, removed or altered, so the move is reported once for the table with
        // both full orders, not once for each moved column.
        QTest::newRow("column order") << T({column("Id"), column("Qty"), column("Name", "nvarchar(50)")}) << kP
                                      << QStringList{"dbo.T (table)", "  column order changed: Id, Name, Qty -> Id, Qty, Name"}
                                      << true;
        // Only key_columns changes. The index PK_T keeps its single field Id, so no index line is
        // expected beside the primary key line.
        QTest::newRow("primary key") << T(cols, "[\"Id\",\"Qty\"]") << kP
                                     << QStringList{"dbo.T (table)", "  primary key changed: Id -> Id, Qty"} << true;
        QTest::newRow("index removed") << T(cols, "[\"Id\"]", R"([{"INDEX_NAME":"PK_T","INDEX_TYPE":2,"fields":["Id"]}])") << kP
                                       << QStringList{"dbo.T (table)", "  index IX_T_Name removed: index (Name)"}
                                       << true;
        QTest::newRow("index made unique") << T(cols, "[\"Id\"]", R"([{"INDEX_NAME":"PK_T","INDEX_TYPE":2,"fields":["Id"]},{"INDEX_NAME":"IX_T_Name","INDEX_TYPE":1,"fields":["Name"]}])") << kP
                                           << QStringList{"dbo.T (table)", "  index IX_T_Name changed: index (Name) -> unique (Name)"}
                                           << true;
        // The table U is in neither snapshot: the key is described from its own names alone, with
        // its column pair Qty and Id giving "(Qty) -> U (Id)".
        QTest::newRow("foreign key added")
            << T(cols, "[\"Id\"]", R"([{"INDEX_NAME":"PK_T","INDEX_TYPE":2,"fields":["Id"]},{"INDEX_NAME":"IX_T_Name","INDEX_TYPE":0,"fields":["Name"]}])",
                 R"([{"FKEY_NAME":"FK_T_U","PKEY_TABLE_NAME":"U","fields":[{"COLUMN_NAME":"Qty","PKEY_COLUMN_NAME":"Id"}]}])")
            << kP << QStringList{"dbo.T (table)", "  foreign key FK_T_U added: (Qty) -> U (Id)"} << true;
        QTest::newRow("parameter added") << kT << procedure("P", parameter("@Id", 2, "int") + parameter("@Out", 3, "int", 3) + parameter("@New", 4, "int"))
                                         << QStringList{"dbo.P (procedure)", "  parameter @New added: int, in"} << true;
        QTest::newRow("parameter direction") << kT << procedure("P", parameter("@Id", 2, "int") + parameter("@Out", 3, "int", 2))
                                             << QStringList{"dbo.P (procedure)", "  parameter @Out changed: int, in/out -> int, out"}
                                             << true;
        // Objects are matched by name, so a new name is a removal and an addition even with the
        // same columns. This row also fixes the empty line between two objects in the text.
        QTest::newRow("rename is removed and added") << table("T2", cols) << kP
                                                     << QStringList{"dbo.T (table)", "  object removed",
                                                                    "", "dbo.T2 (table)", "  object added"}
                                                     << true;
        // A description is a reported change but not a structural one, so this is the one row with
        // expected lines and false in the last column.
        QTest::newRow("description") << T(cols, "[\"Id\"]", R"([{"INDEX_NAME":"PK_T","INDEX_TYPE":2,"fields":["Id"]},{"INDEX_NAME":"IX_T_Name","INDEX_TYPE":0,"fields":["Name"]}])",
                                          "[]", "Everything")
                                     << kP << QStringList{"dbo.T (table)", "  description changed: Things -> Everything"}
                                     << false;
    }
    void changes() {
        QFETCH(QByteArray, tables);
        QFETCH(QByteArray, routines);
        QFETCH(QStringList, lines);
        QFETCH(bool, structural);
        QTemporaryDir dir;
        SnapshotCatalogue before(writeSnapshot(dir, "old", kT, kP));
        SnapshotCatalogue after(writeSnapshot(dir, "new", tables, routines));
        const DiffReport report = compareCatalogues({&before, nullptr, "old"}, {&after, nullptr, "new"}, {});
        // The text ends in a line break, so the split gives an empty last item. Lines are then
        // taken off from the end, in this order, until only the two heading lines and the changes
        // remain.
        QStringList text = diffText(report).split(QLatin1Char('\n'));
        QCOMPARE(text.first(), QStringLiteral("Changes from old to new"));
        QCOMPARE(text.takeLast(), QString()); // the final line break
        text.removeLast();                     // the summary
        text.removeLast();                     // and the blank line before it
        // Skips the title and the line after it. For rows without changes the remaining list is
        // too short, and mid() then gives an empty list, which equals the expected one.
        QCOMPARE(text.mid(2), lines);
        QCOMPARE(report.structuralChanges(), structural);
    }

    // Sides opened when the comparison reaches them: the old side is let go
    // before the new one is opened, and the report is the one of two open
    // catalogues.
    void sidesOpenedInTurn() {
        QTemporaryDir dir;
        // Between the two files T is removed, T2 is added, the shared table A gains Qty and the
        // procedure P goes, so the report needs facts from both sides, though they are never open
        // together.
        const QString oldPath = writeSnapshot(dir, "old", kT + "," + table("A", {column("Id")}), kP);
        const QString newPath = writeSnapshot(dir, "new", table("T2", {column("Id")}) + "," + table("A", {column("Id"), column("Qty")}), "");
        // These two stay open together and give the reference text. The side names match those
        // used further down, since they appear in the title and the texts are compared whole.
        SnapshotCatalogue openOld(oldPath), openNew(newPath);
        const QString expected = diffText(compareCatalogues({&openOld, nullptr, "old"}, {&openNew, nullptr, "new"}, {}));
        QStringList log;
        std::unique_ptr<SnapshotCatalogue> held;
        const auto side = [&](const QString& name, const QString& path) {
            DiffSide s;
            s.name = name;
            // The name and path are captured by copy because they are parameters of the outer
            // lambda and are gone when open is called. log and held are captured by reference and
            // outlive the comparison.
            s.open = [&, name, path]() -> Catalogue& {
                // If the first side were not closed yet, held would still be set and the entry
                // would get the extra words, so the check of the log below would fail.
                log << QStringLiteral("open ") + name + (held ? QStringLiteral(" while another is open") : QString());
                held = std::make_unique<SnapshotCatalogue>(path);
                return *held;
            };
            // Destroys the catalogue that open returned by reference. After this the comparison
            // may use only what it has copied, so a report that still pointed into the old side
            // would be invalid.
            s.close = [&, name] {
                log << QStringLiteral("close ") + name;
                held.reset();
            };
            return s;
        };
        const DiffReport report = compareCatalogues(side("old", oldPath), side("new", newPath), {});
        QCOMPARE(log, QStringList({"open old", "close old", "open new", "close new"}));
        QCOMPARE(diffText(report), expected);
        // Guards against two equal but empty reports: the expected text must show an object found
        // on one side only and a change inside a table found on both.
        QVERIFY(expected.contains(QStringLiteral("dbo.T2 (table)")) && expected.contains(QStringLiteral("column Qty added")));
    }

    // Names compare without regard to case unless asked; descriptions can
    // be left out; a description file's text wins over the database's.
    void options() {
        QTemporaryDir dir;
        SnapshotCatalogue before(writeSnapshot(dir, "old", kT, kP));
        // The new side differs from the old in two ways only: the table is named t instead of T,
        // and its description is Other instead of Things.
        SnapshotCatalogue after(writeSnapshot(
            dir, "new", table("t", {column("Id"), column("Name", "nvarchar(50)"), column("Qty")}, "[\"Id\"]",
                              R"([{"INDEX_NAME":"PK_T","INDEX_TYPE":2,"fields":["Id"]},{"INDEX_NAME":"IX_T_Name","INDEX_TYPE":0,"fields":["Name"]}])",
                              "[]", "Other"),
            kP));
        DiffOptions exact;
        exact.caseSensitive = true;
        // With case, T and t are two objects: one removed and one added. The description adds no
        // third change, because it is compared only for objects present on both sides.
        QCOMPARE(compareCatalogues({&before, nullptr, "a"}, {&after, nullptr, "b"}, exact).changes.size(), 2);
        DiffOptions plain;
        // Names match without case here, so the description is the only difference left, and
        // turning descriptions off brings the count to 0.
        plain.descriptions = false;
        QCOMPARE(compareCatalogues({&before, nullptr, "a"}, {&after, nullptr, "b"}, plain).changes.size(), 0);
        const QString ini = dir.filePath(QStringLiteral("d.ini"));
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Gives the old side the description the new side already has. The count of 0 below is
        // reached only if Other replaces the database's Things.
        f.write("[T]\r\n_Description=Other\r\n");
        f.close();
        const auto file = OpenDescFile(ini);
        QCOMPARE(compareCatalogues({&before, file.get(), "a"}, {&after, nullptr, "b"}, {}).changes.size(), 0);
    }

    // The other forms: JSON for tools, Markdown that renders as text, an
    // HTML page with the page's security line and links to a page beside it.
    void formats() {
        QTemporaryDir dir;
        SnapshotCatalogue before(writeSnapshot(dir, "old", kT, kP));
        // The last column's name holds characters with a meaning in Markdown or HTML, but none
        // that needs escaping in the JSON of the snapshot. The indexes and the description are
        // left at their defaults, so the report holds more than the added column.
        SnapshotCatalogue after(writeSnapshot(
            dir, "new", table("T", {column("Id"), column("Name", "nvarchar(50)"), column("Qty"), column("a|b<c>*_`")}), kP));
        const DiffReport report = compareCatalogues({&before, nullptr, "old"}, {&after, nullptr, "new"}, {});
        const QJsonObject json = QJsonDocument::fromJson(diffJson(report).toUtf8()).object();
        QCOMPARE(json.value("old").toString(), QStringLiteral("old"));
        QVERIFY(json.value("structuralChanges").toBool());
        const QJsonArray changes = json.value("changes").toArray();
        QVERIFY(!changes.isEmpty());
        // The key is also the failure message, so a failed run names the missing field.
        for (const char* key : {"schema", "object", "kind", "part", "name", "change", "before", "after", "structural"})
            QVERIFY2(changes.first().toObject().contains(QLatin1String(key)), key);
        const QString markdown = diffMarkdown(report);
        // Each special character must have a backslash before it, so that the pipe cannot split a
        // table cell and the others cannot start a tag, emphasis or code.
        QVERIFY2(markdown.contains(QStringLiteral("column a\\|b\\<c\\>\\*\\_\\`")), qPrintable(markdown));
        // The third argument names the page to link to. The link's anchor is the bare table name,
        // #T, while the visible text carries the schema as dbo.T.
        const QString html = diffHtml(report, DefaultStyleSheetLines(), QStringLiteral("Shop.html"));
        QVERIFY(html.contains(QLatin1String(kContentSecurityPolicy)));
        QVERIFY(html.contains(QStringLiteral("<a href=\"Shop.html#T\">dbo.T</a>")));
        // In HTML only the angle brackets of this name need escaping; the pipe, star, underscore
        // and backtick must come through unchanged, without the backslashes of the Markdown form.
        QVERIFY(html.contains(QStringLiteral("a|b&lt;c&gt;*_`")));
        QVERIFY(!html.contains(QStringLiteral("<script")));
    }
};

// Supplies main() with a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(TestDiff)
#include "test_diff.moc"
