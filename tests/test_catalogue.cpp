/*
 * Tests the catalogue layer against JSON snapshots, literal text and a loopback socket, so no
 * database server is needed. Snapshot tests go from a file, the shop sample or one built in a
 * temporary folder, through the SnapshotCatalogue constructor to its lookups; round trips add
 * writeSnapshot and compareCatalogues between two such readings. The rest call one pure function
 * per table row: type mapping, routine header parsing, connection text and server responses. Two
 * tests cross a thread, the one that shortens a file during a read and the one that searches for
 * servers, and there the order of signalling and joining matters.
 */
#include "CatalogueCompare.h"
#include "Error.h"
#include "db/Connection.h"
#include "db/RoutineHeader.h"
#include "discovery/ServerBrowser.h"
#include "db/SnapshotCatalogue.h"
#include "db/SnapshotCut.h"
#include "db/SqlTypes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkDatagram>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>

#include <atomic>
#include <future>
#include <thread>

using namespace dox;

namespace {

// The macro must expand to a string literal, since the two pieces are joined at compile time. The
// path doubles as a database name: databaseStatus and the command line's --database both take it.
const QString kShop = QStringLiteral(DOXTERA_SOURCE_DIR "/samples/shop.json");

// Prints catalogue rows readably when a comparison fails.
QString show(const ColumnRow& c) {
    // Several tests compare this text itself, so its layout is part of their expected values. An
    // empty type name leaves two spaces in a row, as in "a 0  attr=0", and COLUMN_POSITION is left
    // out, so a test of it has to read the field.
    return QStringLiteral("%1 %2 %3 attr=%4 p=%5 s=%6 len=%7")
        .arg(c.COLUMN_NAME)
        .arg(c.COLUMN_DATATYPE)
        .arg(c.COLUMN_TYPENAME)
        .arg(c.COLUMN_ATTRIBUTES)
        .arg(c.COLUMN_PRECISION)
        .arg(c.COLUMN_SCALE)
        .arg(c.COLUMN_LENGTH);
}

// Writes content to a file in dir and returns its full path. An existing file of that name is
// replaced, which snapshotCutShortWhileRead relies on to restore its file between passes. The
// folder goes when dir is destroyed, so dir must outlive every use of the path.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& content) {
    const QString path = dir.filePath(name);
    QFile f(path);
    // WriteOnly without Append truncates, so nothing of a longer earlier file stays behind the new
    // content.
    f.open(QIODevice::WriteOnly);
    f.write(content);
    // The QFile closes as it goes out of scope on return, which flushes its buffer; the caller can
    // open the path at once and find the whole content.
    return path;
}

} // namespace

// Qt Test calls the private slots in the order they are declared. A slot named like another plus
// "_data" is no test of its own: it fills the table whose rows the other is run with, one run for
// each. The class has no fields, so nothing carries over from one test to the next.
class TestCatalogue : public QObject {
    Q_OBJECT
private slots:
    // How server types become catalogue codes and type names.
    void typeMapping_data() {
        // The first six columns are what the server reports of a type, the last five what the
        // mapping must give. QFETCH and QTEST look columns up by these names and check the C++
        // type, so a rename or type change has to be made in typeMapping too.
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("clr");
        QTest::addColumn<int>("maxLength");
        QTest::addColumn<int>("precision");
        QTest::addColumn<int>("scale");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("typeName");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("outPrecision");
        QTest::addColumn<int>("outScale");
        // Takes the values in column order, which keeps the table below to one line per type.
        auto row = [](const char* tag, const char* base, const char* name, bool clr, int maxLength,
                      int p, int s, int code, const char* typeName, int length, int op, int os) {
            // Values are matched to columns by position, so this chain must follow the addColumn
            // calls above.
            QTest::newRow(tag) << QString::fromLatin1(base) << QString::fromLatin1(name) << clr
                               << maxLength << p << s << code << QString::fromLatin1(typeName)
                               << length << op << os;
        };
        // For types of a fixed size the server's length, precision and scale are dropped: int
        // arrives as 4, 10, 0 and leaves as 0, 0, 0. The type name tells it all.
        row("bit", "bit", "bit", false, 1, 1, 0, 1, "bit", 0, 0, 0);
        row("tinyint", "tinyint", "tinyint", false, 1, 3, 0, 6, "tinyint", 0, 0, 0);
        row("smallint", "smallint", "smallint", false, 2, 5, 0, 3, "smallint", 0, 0, 0);
        row("int", "int", "int", false, 4, 10, 0, 4, "int", 0, 0, 0);
        row("bigint", "bigint", "bigint", false, 8, 19, 0, 5, "bigint", 0, 0, 0);
        row("real", "real", "real", false, 4, 24, 0, 10, "real", 0, 0, 0);
        row("float", "float", "float", false, 8, 53, 0, 11, "float", 0, 0, 0);
        // Two server types can share one code, here 13; the type name keeps them apart.
        row("money", "money", "money", false, 8, 19, 4, 13, "money", 0, 0, 0);
        row("smallmoney", "smallmoney", "smallmoney", false, 4, 10, 4, 13, "smallmoney", 0, 0, 0);
        // decimal and numeric are the types that keep precision and scale. The storage size, 9
        // bytes for decimal(18,2), is dropped like the other fixed sizes.
        row("decimal", "decimal", "decimal", false, 9, 18, 2, 14, "decimal", 0, 18, 2);
        row("numeric", "numeric", "numeric", false, 5, 9, 0, 14, "numeric", 0, 9, 0);
        // Date and time types report a precision and scale as well, but these do not go through:
        // datetime2 comes with 27 and 7 and gives 0 and 0.
        row("datetime", "datetime", "datetime", false, 8, 23, 3, 16, "datetime", 0, 0, 0);
        row("smalldatetime", "smalldatetime", "smalldatetime", false, 4, 16, 0, 16, "smalldatetime", 0, 0, 0);
        row("datetime2", "datetime2", "datetime2", false, 8, 27, 7, 16, "datetime2", 0, 0, 0);
        row("time", "time", "time", false, 5, 16, 7, 17, "time", 0, 0, 0);
        row("date", "date", "date", false, 3, 10, 0, 18, "date", 0, 0, 0);
        row("datetimeoffset", "datetimeoffset", "datetimeoffset", false, 10, 34, 7, 19, "datetimeoffset", 0, 0, 0);
        // The server gives lengths in bytes. For char and varchar the number goes through
        // unchanged, 50 to 50.
        row("char", "char", "char", false, 10, 0, 0, 23, "char", 10, 0, 0);
        row("varchar", "varchar", "varchar", false, 50, 0, 0, 23, "varchar", 50, 0, 0);
        // National characters take two bytes each, so the length is halved to count characters: 10
        // bytes give nchar 5, 200 bytes give nvarchar 100.
        row("nchar", "nchar", "nchar", false, 10, 0, 0, 24, "nchar", 5, 0, 0);
        row("nvarchar", "nvarchar", "nvarchar", false, 200, 0, 0, 24, "nvarchar", 100, 0, 0);
        row("binary", "binary", "binary", false, 16, 0, 0, 25, "binary", 16, 0, 0);
        row("varbinary", "varbinary", "varbinary", false, 8, 0, 0, 25, "varbinary", 8, 0, 0);
        row("timestamp", "timestamp", "timestamp", false, 8, 0, 0, 25, "timestamp", 8, 0, 0);
        // A length of -1 is the server's sign for "max". It selects the long-text code 27 instead
        // of 23, adds "(max)" to the type name and leaves the length 0.
        row("varchar(max)", "varchar", "varchar", false, -1, 0, 0, 27, "varchar(max)", 0, 0, 0);
        // The old long types report 16 bytes, which is not the size of their content, so the
        // length becomes 0. They share a code with the matching max type but keep their own name.
        row("text", "text", "text", false, 16, 0, 0, 27, "text", 0, 0, 0);
        row("nvarchar(max)", "nvarchar", "nvarchar", false, -1, 0, 0, 28, "nvarchar(max)", 0, 0, 0);
        row("ntext", "ntext", "ntext", false, 16, 0, 0, 28, "ntext", 0, 0, 0);
        row("varbinary(max)", "varbinary", "varbinary", false, -1, 0, 0, 26, "varbinary(max)", 0, 0, 0);
        row("image", "image", "image", false, 16, 0, 0, 26, "image", 0, 0, 0);
        // The clr flag decides here, whatever the name or length: a built-in type, one of length
        // -1 and a user's own type all get code 26, and -1 adds no "(max)".
        row("hierarchyid", "hierarchyid", "hierarchyid", true, 892, 0, 0, 26, "hierarchyid", 0, 0, 0);
        row("geography", "geography", "geography", true, -1, 0, 0, 26, "geography", 0, 0, 0);
        row("user CLR type", "Point", "Point", true, -1, 0, 0, 26, "Point", 0, 0, 0);
        // xml also reports -1, yet has its own code and no "(max)"; testing for -1 before the base
        // type would get this row wrong.
        row("xml", "xml", "xml", false, -1, 0, 0, 29, "xml", 0, 0, 0);
        row("uniqueidentifier", "uniqueidentifier", "uniqueidentifier", false, 16, 0, 0, 39, "uniqueidentifier", 0, 0, 0);
        row("sql_variant", "sql_variant", "sql_variant", false, 8016, 0, 0, 40, "sql_variant", 0, 0, 0);
        // For an alias the base type decides code and length while the alias name is what is
        // shown: Phone over varchar(20) gives code 23, length 20, name "Phone".
        row("alias of varchar", "varchar", "Phone", false, 20, 0, 0, 23, "Phone", 20, 0, 0);
        row("sysname", "nvarchar", "sysname", false, 256, 0, 0, 24, "sysname", 128, 0, 0);
        // sysname may arrive with itself as base. It must still count as nvarchar, so its 256
        // bytes become 128 characters as in the row above.
        row("sysname as its own base", "sysname", "sysname", false, 256, 0, 0, 24, "sysname", 128, 0, 0);
        // The "(max)" suffix belongs to the built-in name. An alias of a max type gets the long
        // code 28 but keeps its bare name.
        row("alias of nvarchar(max)", "nvarchar", "LongText", false, -1, 0, 0, 28, "LongText", 0, 0, 0);
        row("alias of decimal", "decimal", "Amount", false, 9, 12, 4, 14, "Amount", 0, 12, 4);
    }
    void typeMapping() {
        QFETCH(QString, base);
        QFETCH(QString, name);
        QFETCH(bool, clr);
        QFETCH(int, maxLength);
        QFETCH(int, precision);
        QFETCH(int, scale);
        // The braces fill the server type's fields by position, so the order here must be the one
        // of its declaration. The mapping needs no connection, which is why plain rows can test
        // it.
        const ClientType t = mapServerType({base, name, clr, maxLength, precision, scale});
        // QTEST compares with the column of the given name in the current row and ends the run at
        // the first difference, so a wrong code hides a wrong length.
        QTEST(t.dataType, "code");
        QTEST(t.typeName, "typeName");
        QTEST(t.length, "length");
        QTEST(t.precision, "outPrecision");
        QTEST(t.scale, "outScale");
    }

    // The sample snapshot read through the catalogue's rules.
    void snapshotListings() {
        SnapshotCatalogue c(kShop);
        // Schemas come out sorted by name, not in file order: other tests here find dbo at index 1
        // of the file, which happens to be its sorted place as well.
        QCOMPARE(c.schemas(), (QStringList{"audit", "dbo", "sales"}));
        // Tables and synonyms come as one sorted list; Clients is a synonym, as the kindText check
        // below shows. The space in "Order Notes" sorts it before "OrderLines".
        QCOMPARE(c.objectNames(QStringLiteral("dbo"), ObjectKind::TablesAndSynonyms),
                 (QStringList{"AuditLog", "Clients", "Customers", "Order Notes", "OrderLines",
                              "Orders", "Products"}));
        // The schema is found although spelt in another letter case.
        QCOMPARE(c.objectNames(QStringLiteral("DBO"), ObjectKind::Views),
                 (QStringList{"vActiveCustomers", "vOrderTotals"}));
        // A schema that exists but has none of the kind asked for, and in the next line one that
        // does not exist, both give an empty list and no error.
        QCOMPARE(c.objectNames(QStringLiteral("audit"), ObjectKind::TablesAndSynonyms), QStringList());
        QCOMPARE(c.objectNames(QStringLiteral("nope"), ObjectKind::Views), QStringList());
        // Routines keep the server's (file) order.
        QCOMPARE(c.routines(QStringLiteral("dbo")),
                 (QList<RoutineRow>{{"GetOrders", "PROCEDURE"},
                                    {"CustomerBalance", "FUNCTION"},
                                    {"AddOrder", "PROCEDURE"},
                                    {"OrdersOfCustomer", "FUNCTION"}}));
        // kindText returns the server's own word for the object, finds it in any letter case here,
        // and answers an unknown name with an empty text.
        QCOMPARE(c.kindText(QStringLiteral("dbo"), QStringLiteral("clients")), QStringLiteral("SYNONYM"));
        QCOMPARE(c.kindText(QStringLiteral("dbo"), QStringLiteral("AddOrder")),
                 QStringLiteral("SQL_STORED_PROCEDURE"));
        QCOMPARE(c.kindText(QStringLiteral("dbo"), QStringLiteral("Missing")), QString());
    }

    void snapshotTableRows() {
        SnapshotCatalogue c(kShop);
        const QString dbo = QStringLiteral("dbo");
        // The columns of a composite key come in key order. The next line shows that a table
        // without a key gives an empty list.
        QCOMPARE(c.keyColumns(dbo, QStringLiteral("OrderLines")), (QStringList{"OrderId", "LineNo"}));
        QCOMPARE(c.keyColumns(dbo, QStringLiteral("AuditLog")), QStringList());
        // The primary key is listed among the indexes, told from a unique index by its code.
        QCOMPARE(c.indexes(dbo, QStringLiteral("Customers")),
                 (QList<IndexRow>{{"PK_Customers", codes::IndexPrimaryKey, {"Id"}},
                                  {"UQ_Customers_Email", codes::IndexUnique, {"Email"}}}));
        // Each row is one key: its name, the table it refers to, and pairs of own column and
        // referenced column. The key on Products spans two columns and must stay one row with two
        // pairs, not become two rows.
        QCOMPARE(c.foreignKeys(dbo, QStringLiteral("OrderLines")),
                 (QList<ForeignKeyRow>{
                     {"FK_OrderLines_Orders", "Orders", {{"OrderId", "Id"}}},
                     {"FK_OrderLines_Products", "Products",
                      {{"ProductCode", "Code"}, {"Variant", "Variant"}}}}));
        const QList<ColumnRow> cols = c.columns(dbo, QStringLiteral("Orders"));
        QCOMPARE(cols.size(), 6);
        // Index 3 is the fourth column; comparing the printed row checks all its fields but the
        // position in one go.
        QCOMPARE(show(cols.at(3)), QStringLiteral("Total 14 decimal attr=128 p=18 s=2 len=0"));
        QCOMPARE(show(cols.at(5)), QStringLiteral("ShipDate 18 date attr=2 p=0 s=0 len=0"));
        // Positions count from 1, so the column at index 5 has position 6.
        QCOMPARE(cols.at(5).COLUMN_POSITION, 6);
        // Columns are not looked up through a synonym: Clients is listed beside the tables but has
        // none of its own.
        QCOMPARE(c.columns(dbo, QStringLiteral("Clients")), QList<ColumnRow>());
        // The map holds just the columns with a default, two of the six. The text is kept as the
        // server words it, outer brackets included.
        QCOMPARE(c.columnDefaults(dbo, QStringLiteral("Orders")),
                 (DescriptionMap{{"OrderDate", "(getdate())"}, {"Total", "((0))"}}));
    }

    // A database of a case-sensitive collation may hold names that differ
    // only in case: each is its own object; a name spelt otherwise finds
    // the first.
    void namesThatDifferOnlyInCase() {
        // Builds a column with the few keys this test needs; the numbers left out read as 0, as
        // snapshotLenient checks.
        const auto column = [](const char* name) {
            return QJsonObject{
                {"COLUMN_NAME", name}, {"COLUMN_DATATYPE", 4}, {"COLUMN_TYPENAME", "int"}};
        };
        const auto table = [](const char* name, const QJsonArray& columns,
                              const char* description) {
            return QJsonObject{{"name", name},
                               {"type_desc", "USER_TABLE"},
                               {"columns", columns},
                               {"descriptions", QJsonObject{{"MS_Description", description}}}};
        };
        // "Data" stands before "DATA" in the list. That order is what the last check depends on,
        // since the first one is to be found by any other spelling.
        const QJsonObject snapshot{
            {"format", "doxtera-catalogue"},
            {"version", 1},
            {"server", "s"},
            {"database", "Cs"},
            {"schemas",
             QJsonArray{QJsonObject{
                 {"name", "dbo"},
                 {"tables", QJsonArray{table("Data", {column("Id"), column("Note")}, "Mixed"),
                                       table("DATA", {column("Code")}, "Upper")}}}}}};
        // Declared before the catalogue, so the folder is removed after the catalogue is
        // destroyed.
        QTemporaryDir dir;
        SnapshotCatalogue c(writeFile(dir, "cs.json", QJsonDocument(snapshot).toJson()));
        const QString dbo = QStringLiteral("dbo");
        // Tells which table a lookup found by its column names, since the two tables have no
        // column in common.
        const auto names = [&](const QString& object) {
            QStringList out;
            for (const ColumnRow& r : c.columns(dbo, object))
                out << r.COLUMN_NAME;
            return out;
        };
        QCOMPARE(names(QStringLiteral("Data")), (QStringList{"Id", "Note"}));
        // This is the check that fails if names are folded to one letter case on loading: "DATA"
        // would then give the columns of "Data", or the second table would replace the first.
        QCOMPARE(names(QStringLiteral("DATA")), QStringList{"Code"});
        // "data" matches neither name exactly, so the search falls back to ignoring case and takes
        // the first in the file.
        QCOMPARE(names(QStringLiteral("data")), (QStringList{"Id", "Note"}));
    }

    // The same table name in two schemas: every lookup stays in its schema.
    void objectsResolvedInTheirSchema() {
        SnapshotCatalogue c(kShop);
        const QString prop = QStringLiteral("MS_Description");
        // dbo has an Orders table too. The results differ between the schemas, so a lookup by
        // table name alone shows up: the defaults here are for Amount, while dbo.Orders has them
        // for OrderDate and Total.
        QCOMPARE(c.columns(QStringLiteral("sales"), QStringLiteral("Orders")).first().COLUMN_NAME,
                 QStringLiteral("OrderNo"));
        QCOMPARE(c.keyColumns(QStringLiteral("sales"), QStringLiteral("Orders")), QStringList{"OrderNo"});
        QCOMPARE(c.columnDefaults(QStringLiteral("sales"), QStringLiteral("Orders")),
                 (DescriptionMap{{"Amount", "((0))"}}));
        QCOMPARE(c.columnDescriptions(QStringLiteral("sales"), QStringLiteral("Orders"), prop),
                 (DescriptionMap{{"Amount", "Amount in the region's currency."}}));
        // Object descriptions are asked for per schema and keyed by bare name, so "Orders" is a
        // valid key in both maps and must lead to different texts.
        QCOMPARE(c.objectDescriptions(QStringLiteral("sales"), prop).value(QStringLiteral("Orders")),
                 QStringLiteral("Orders of the regional shops (same name as dbo.Orders)."));
        QCOMPARE(c.objectDescriptions(QStringLiteral("dbo"), prop).value(QStringLiteral("Orders")),
                 QStringLiteral("Orders placed by @@Customers@@."));
    }

    void snapshotDescriptions() {
        SnapshotCatalogue c(kShop);
        const QString dbo = QStringLiteral("dbo");
        const DescriptionMap objects = c.objectDescriptions(dbo, QStringLiteral("MS_Description"));
        // The "\\n" is a backslash and an n in the text, the mark for a line break, and the @@
        // signs around a name come through untouched. The catalogue hands descriptions on as
        // stored and leaves reading such marks to its callers.
        QCOMPARE(objects.value(QStringLiteral("Customers")),
                 QStringLiteral("Customers of the shop.\\nOne row per buyer; see @@Orders@@."));
        QCOMPARE(objects.value(QStringLiteral("Products")),
                 QStringLiteral("Products; the key has two columns."));
        // Another property, named in other letter case.
        QCOMPARE(c.objectDescriptions(dbo, QStringLiteral("caption")),
                 (DescriptionMap{{"Customers", "Customers"}}));
        // The same property as above in capitals; of the two spellings at most one can match the
        // file letter for letter, so both checks together prove that case is ignored.
        QCOMPARE(c.columnDescriptions(dbo, QStringLiteral("Customers"), QStringLiteral("CAPTION")),
                 (DescriptionMap{{"Name", "Customer name"}}));
        // A name with a dot and a table with a space are looked up whole; splitting at the dot
        // would lose this column.
        QCOMPARE(c.columnDescriptions(dbo, QStringLiteral("Order Notes"), QStringLiteral("MS_Description"))
                     .value(QStringLiteral("Note.Text")),
                 QStringLiteral("Free text; the column name holds a dot."));
        // A property nobody uses is no error, just an empty map.
        QCOMPARE(c.objectDescriptions(dbo, QStringLiteral("Unknown")), DescriptionMap());
    }

    void snapshotArguments() {
        SnapshotCatalogue c(kShop);
        const QString dbo = QStringLiteral("dbo");
        const QList<ArgumentRow> args = c.arguments(dbo, QStringLiteral("AddOrder"));
        // Five parameters and the return value, which takes the first row. Index 1 is therefore
        // the first real parameter.
        QCOMPARE(args.size(), 6);
        QCOMPARE(args.first().PARAM_NAME, QStringLiteral("@RETURN_VALUE"));
        QCOMPARE(args.first().PARAM_TYPE, codes::ParamResult);
        // Masks out one bit, so other attributes of the same parameter may be set without failing
        // the test.
        QCOMPARE(args.at(2).PARAM_ATTRIBUTES & codes::AttrHasDefault, codes::AttrHasDefault);
        // An OUTPUT parameter can also pass a value in, hence the input-output code.
        QCOMPARE(args.at(5).PARAM_TYPE, codes::ParamInputOutput);
        // A table function has a first row for its result as well, with TABLE as its type name.
        QCOMPARE(c.arguments(dbo, QStringLiteral("OrdersOfCustomer")).first().PARAM_TYPENAME,
                 QStringLiteral("TABLE"));
        // Descriptions are keyed by minor_id, the position less one.
        const QHash<int, QString> d =
            c.parameterDescriptions(dbo, QStringLiteral("AddOrder"), QStringLiteral("MS_Description"));
        // Keys are worked out from each row's own position instead of its index in the list, so
        // the check holds for the mapping the callers have to use.
        QCOMPARE(d.value(args.at(1).PARAM_POSITION - 1), QStringLiteral("Buyer, see @@Customers@@."));
        QCOMPARE(d.value(args.at(4).PARAM_POSITION - 1),
                 QStringLiteral("Optional note.\\nStored in @@Order Notes@@."));
        // The return value has no description, and its key must be absent rather than hold an
        // empty text.
        QVERIFY(!d.contains(args.at(0).PARAM_POSITION - 1));
    }

    void snapshotDatabaseInfo() {
        SnapshotCatalogue c(kShop);
        // The database is called "Shop" in the file, so this finds it in another letter case.
        QCOMPARE(c.databaseCollation(QStringLiteral("shop")), QStringLiteral("SQL_Latin1_General_CP1_CI_AS"));
        QCOMPARE(c.databaseStatus(kShop), QStringLiteral("ONLINE")); // named by its path
        // A snapshot holds one database; asking for another gives an empty status.
        QCOMPARE(c.databaseStatus(QStringLiteral("Other")), QString());
        QVERIFY(c.serverVersion().startsWith(QStringLiteral("Microsoft SQL Server")));
    }

    void snapshotFaults_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("message"); // after "<file>: "
        // Ends after a comma with the object still open, so a row adds its "schemas" part and the
        // last brace.
        const QByteArray head = R"({"format":"doxtera-catalogue","version":1,)";
        // Text that stops in the middle. The parser's wording may vary, so the row asks just for
        // the word "offset".
        QTest::newRow("not JSON") << QByteArray("{\"format\": ") << "offset";
        QTest::newRow("wrong format") << QByteArray(R"({"format":"other","version":1})")
                                      << "format: expected \"doxtera-catalogue\"";
        QTest::newRow("wrong version") << QByteArray(R"({"format":"doxtera-catalogue","version":2})")
                                       << "version: only version 1 is known";
        // The message leads to the faulty value by its path, with list indexes from 0: the second
        // column "b" has a text for its type code, so the path ends in columns[1].COLUMN_DATATYPE.
        QTest::newRow("text for a number")
            << head + R"("schemas":[{"name":"dbo","tables":[{"name":"T","columns":[{"COLUMN_NAME":"a"},)"
                      R"({"COLUMN_NAME":"b","COLUMN_DATATYPE":"int"}]}]}]})"
            << "schemas[0].tables[0].columns[1].COLUMN_DATATYPE: expected a number";
        // The list holds the number 1 where an object belongs; the 0 in the path is its index, not
        // its value.
        QTest::newRow("object expected")
            << head + R"("schemas":[{"name":"dbo","routines":[1]}]})" << "schemas[0].routines[0]: expected an object";
        // An absent name is reported as missing, in other words than a value of the wrong type.
        QTest::newRow("missing name")
            << head + R"("schemas":[{"name":"dbo","views":[{"columns":[]}]}]})" << "schemas[0].views[0].name: missing";
        QTest::newRow("description not a text")
            << head + R"("schemas":[{"name":"dbo","tables":[{"name":"T","descriptions":{"MS_Description":3}}]}]})"
            << "schemas[0].tables[0].descriptions.MS_Description: expected a text";
        // The comma after "T" is the fault. Object T starts 90 bytes into the file and parsing it
        // stops after 13 of its own bytes, so 90 + 13 = 103 is reported. An offset counted within
        // the object would be 13 and of no use to someone with the file open.
        QTest::newRow("not JSON inside a table") // the offset in the whole file
            << head + R"("schemas":[{"name":"dbo","tables":[{"name":"A"},{"name":"T",}]}]})"
            << "offset 103: ";
        QTest::newRow("array expected")
            << head + R"("schemas":{}})" << "schemas: expected an array";
        QTest::newRow("detail of the wrong type")
            << head + R"("schemas":[{"name":"dbo","tables":[{"name":"T","details":{"triggers":[{"name":3}]}}]}]})"
            << "schemas[0].tables[0].details.triggers[0].name: expected a text";
        // The message names the lower bound too, so sizes are checked for their range as well as
        // their type.
        QTest::newRow("size not a number")
            << head + R"("schemas":[{"name":"dbo","routines":[{"name":"P","details":{"rows":"many"}}]}]})"
            << "schemas[0].routines[0].details.rows: expected a number of at least 0";
    }
    void snapshotFaults() {
        QFETCH(QByteArray, json);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString path = writeFile(dir, QStringLiteral("bad.json"), json);
        try {
            // Nothing but the constructor is called: it has to check the whole file at once, so a
            // catalogue that exists has passed these checks and lookups need not report them
            // later.
            SnapshotCatalogue c(path);
            QFAIL("the faulty file was read");
        } catch (const Error& e) {
            // The message has to open with the full path, so a user with several snapshots knows
            // which one is meant.
            QVERIFY2(e.message().startsWith(path + QStringLiteral(": ")), qPrintable(e.message()));
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        }
    }

    // A snapshot cut short by another program while it is being read (a copy
    // made over it in place) is either read as it was or refused with a
    // message; it never ends the program.
    void snapshotCutShortWhileRead() {
        // Builds a snapshot large enough for a read to be still going on when the file is cut.
        QFile shop(kShop);
        QVERIFY(shop.open(QIODevice::ReadOnly));
        QJsonObject top = QJsonDocument::fromJson(shop.readAll()).object();
        QJsonArray schemas = top.value("schemas").toArray();
        // Index 1 is dbo, the schema whose tables the reading thread counts below.
        QJsonObject schema = schemas.at(1).toObject();
        const QJsonArray tables = schema.value("tables").toArray();
        QJsonArray many;
        // The size is tested after a full round over the sample's tables, so the list can end a
        // little above 30000. The loop needs at least one table in the sample, or it would not
        // end.
        for (int copy = 0; many.size() < 30000; ++copy)
            for (const QJsonValue& t : tables) {
                QJsonObject o = t.toObject();
                // The round's number makes the names differ (Orders0, Orders1), so the count of
                // names can be compared with the count of tables.
                o.insert("name", o.value("name").toString() + QString::number(copy));
                many.append(o);
            }
        // Qt's JSON values are copies, not references. A change deep inside has to be put back
        // level by level: tables into the schema, schema into the list, list into the top object.
        schema.insert("tables", many);
        schemas.replace(1, schema);
        top.insert("schemas", schemas);
        const QByteArray json = QJsonDocument(top).toJson(QJsonDocument::Compact);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("large.json"));
        // The delays spread the cut from the first moments of the read to later stages, since how
        // far a read has come at a given time depends on the machine.
        for (const int after : {0, 5, 20, 50}) { // ms into the read
            // Restores the full file, which the previous pass has left at half its length.
            writeFile(dir, QStringLiteral("large.json"), json);
            // Signals that the thread runs, so the delay counts from there and not from the time
            // it takes to start a thread.
            std::promise<void> begun;
            // The explicit policy forces a thread of its own. Without it the read may be deferred
            // to get(), after the cut, and the two would not overlap. Should a check below return
            // early, the future's destructor waits for the thread, so the locals it refers to stay
            // alive.
            auto read = std::async(std::launch::async, [&] {
                begun.set_value();
                try {
                    SnapshotCatalogue c(path);
                    // The thread reports by a text, empty when all is well, and leaves the
                    // checking to the test's own thread. A catalogue that loads must have every
                    // table; a shorter one would mean a cut file was taken for a whole one.
                    return c.objectNames(QStringLiteral("dbo"), ObjectKind::TablesAndSynonyms).size() == many.size()
                               ? QString()
                               : QStringLiteral("read in part");
                } catch (const Error& e) {
                    // A refusal is a good outcome too, provided the message names the file.
                    return e.message().startsWith(path + QStringLiteral(": ")) ? QString() : e.message();
                }
            });
            begun.get_future().wait();
            std::this_thread::sleep_for(std::chrono::milliseconds(after));
            // Shortens the very file the reader has open. Writing a new file and renaming it over
            // the old one would leave the reader with the old content and test nothing.
            QVERIFY(QFile::resize(path, json.size() / 2)); // in place
            // Waits for the thread to end, so the next pass does not rewrite the file under a read
            // still going on.
            const QString outcome = read.get();
            QVERIFY2(outcome.isEmpty(), qPrintable(outcome));
        }
    }

    // However a snapshot is laid out, it reads as the same catalogue as when
    // read as one document (a key with an escape makes the reader do that).
    void snapshotLayouts_data() {
        QTest::addColumn<QByteArray>("json");
        QFile file(QStringLiteral(DOXTERA_SOURCE_DIR "/tests/fixtures/details.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray indented = file.readAll();
        QJsonObject top = QJsonDocument::fromJson(indented).object();
        // The bytes as they are in the file, with its own spacing, not written anew by Qt.
        QTest::newRow("indented") << indented;
        QTest::newRow("compact") << QJsonDocument(top).toJson(QJsonDocument::Compact);
        QJsonArray schemas = top.value("schemas").toArray();
        QJsonObject schema = schemas.at(0).toObject();
        QJsonArray tables = schema.value("tables").toArray();
        QJsonObject table = tables.at(0).toObject();
        // A text full of the characters that end and begin objects and lists. A reader that finds
        // object borders by counting brackets must skip those in strings.
        table.insert("descriptions", QJsonObject{{"MS_Description", R"(a "quoted" }] text, \ {[)"}});
        tables.replace(0, table);
        schema.insert("tables", tables);
        schemas.replace(0, schema);
        top.insert("schemas", schemas);
        QTest::newRow("brackets, quotes and backslashes in texts")
            << QJsonDocument(top).toJson(QJsonDocument::Compact);
        QTest::newRow("a list key with an escape")
            << QByteArray(indented).replace("\"views\"", "\"vi\\u0065ws\"");
    }
    void snapshotLayouts() {
        QFETCH(QByteArray, json);
        QTemporaryDir dir;
        SnapshotCatalogue read(writeFile(dir, QStringLiteral("layout.json"), json));
        // Escaping the "e" of "schemas" sends this file down the whole-document path, as described
        // above. It becomes the reference the first reading is compared with.
        SnapshotCatalogue whole(writeFile(dir, QStringLiteral("whole.json"),
                                          QByteArray(json).replace("\"schemas\"", "\"sch\\u0065mas\"")));
        compareCatalogues(read, whole, {"MS_Description"});
        // Two empty catalogues would also compare equal. This makes sure views were read, above
        // all in the row where their key is escaped.
        QVERIFY(!read.objectNames(QStringLiteral("dbo"), ObjectKind::Views).isEmpty());
    }

    // The cutter takes each object of a schema's lists out of the text,
    // whatever its strings hold (brackets, braces, escaped quotes and
    // backslashes): the whole-document reading above gives the same
    // catalogue, so here each object must come out cut, as its own text.
    void cutsEveryObject_data() {
        QTest::addColumn<QString>("text"); // a description the first table holds
        QTest::newRow("brackets and braces") << R"(closes }] and opens {[ in a text)";
        // In the file each inner quote is written \", which must not be taken for the end of the
        // text; otherwise the }] after it would seem to close the object and the list.
        QTest::newRow("escaped quote before brackets") << R"(a "quoted" }] text)";
        QTest::newRow("backslash at the end") << R"(ends in \)";
        QTest::newRow("escaped backslash then quote") << R"(\"}])";
    }
    void cutsEveryObject() {
        QFETCH(QString, text);
        QFile shop(QStringLiteral(DOXTERA_SOURCE_DIR "/samples/shop.json"));
        QVERIFY(shop.open(QIODevice::ReadOnly));
        QJsonObject top = QJsonDocument::fromJson(shop.readAll()).object();
        QJsonArray schemas = top.value("schemas").toArray();
        QJsonObject schema = schemas.at(1).toObject();
        QJsonArray tables = schema.value("tables").toArray();
        QJsonObject first = tables.at(0).toObject();
        first.insert("descriptions", QJsonObject{{"MS_Description", text}});
        tables.replace(0, first);
        schema.insert("tables", tables);
        schemas.replace(1, schema);
        top.insert("schemas", schemas);
        // Both layouts are cut, since the space between tokens must make no difference.
        for (const auto format : {QJsonDocument::Compact, QJsonDocument::Indented}) {
            const QByteArray json = QJsonDocument(top).toJson(format);
            const auto cut = cutSnapshot(json, {"tables", "views", "routines"});
            // The result can be empty, when the text could not be cut; a reader could then fall
            // back on the whole document and hide it, so the test asks the cutter directly.
            QVERIFY(cut);
            QCOMPARE(cut->schemas.size(), schemas.size());
            // The pieces are views, which own no bytes; json and the cut both stay in scope for as
            // long as they are read.
            const QList<QByteArrayView> objects = cut->schemas.at(1).value("tables");
            QCOMPARE(objects.size(), tables.size());
            for (int i = 0; i < objects.size(); ++i) {
                // Parsing a piece by itself proves its borders: with a bracket too few or too many
                // the parse fails, the object is empty and the name does not match.
                const QJsonObject o = QJsonDocument::fromJson(objects.at(i).toByteArray()).object();
                QCOMPARE(o.value("name").toString(), tables.at(i).toObject().value("name").toString());
            }
            // The first piece carries the difficult text, which must come back exactly as it was
            // put in.
            QCOMPARE(QJsonDocument::fromJson(objects.at(0).toByteArray())
                         .object().value("descriptions").toObject().value("MS_Description").toString(),
                     text);
        }
    }

    // Every line break of a description or a default read from a snapshot
    // becomes the "\n" mark, so each stays one line; marked text stays as
    // it is, and a snapshot written from it reads back the same.
    void snapshotLineBreaks_data() {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("marked");
        QTest::newRow("CR LF") << "one\r\ntwo" << "one\\ntwo";
        QTest::newRow("LF") << "one\ntwo" << "one\\ntwo";
        QTest::newRow("CR") << "one\rtwo" << "one\\ntwo";
        // CR LF counts as one break, so "a\r\nb" gets one mark. LF followed by CR is two breaks
        // and gets two, which is why "d" and "e" end up with a double mark between them.
        QTest::newRow("mixed") << "a\r\nb\nc\rd\n\re" << "a\\nb\\nc\\nd\\n\\ne";
        // Here the text already holds a backslash and an n, which must not be escaped once more.
        QTest::newRow("already marked") << "a\\nb" << "a\\nb";
        QTest::newRow("trailing break") << "a\n" << "a\\n";
    }
    void snapshotLineBreaks() {
        QFETCH(QString, raw);
        QFETCH(QString, marked);
        QTemporaryDir dir;
        const QJsonObject d{{"MS_Description", raw}};
        // The same raw text goes to the three places that are marked: the table's description, the
        // column's description and the column's default.
        const QJsonObject table{
            {"name", "T"}, {"descriptions", d},
            {"columns", QJsonArray{QJsonObject{{"COLUMN_NAME", "a"}, {"default", raw},
                                               {"descriptions", d}}}}};
        const QJsonObject snapshot{{"format", "doxtera-catalogue"}, {"version", 1},
                                   {"schemas", QJsonArray{QJsonObject{{"name", "dbo"},
                                                                      {"tables", QJsonArray{table}}}}}};
        const QString path = writeFile(dir, QStringLiteral("breaks.json"),
                                       QJsonDocument(snapshot).toJson());
        const QString dbo = QStringLiteral("dbo"), t = QStringLiteral("T");
        const QString property = QStringLiteral("MS_Description");
        SnapshotCatalogue c(path);
        QCOMPARE(c.objectDescriptions(dbo, property).value(t), marked);
        QCOMPARE(c.columnDescriptions(dbo, t, property).value(QStringLiteral("a")), marked);
        QCOMPARE(c.columnDefaults(dbo, t).value(QStringLiteral("a")), marked);
        const QString copy = dir.filePath(QStringLiteral("copy.json"));
        // Writes what the catalogue holds, which is marked by now, and reads it once more. If
        // marking were not stable under repetition, the two catalogues would differ.
        writeSnapshot(c, QString(), QString(), {property}, copy);
        SnapshotCatalogue back(copy);
        compareCatalogues(c, back, {property});
    }

    // Unknown keys are passed over; missing numbers are 0, missing texts empty.
    void snapshotLenient() {
        QTemporaryDir dir;
        // "comment", "extra" and "note" stand for unknown keys at three levels: the top, a schema
        // and a column.
        const QString path = writeFile(dir, QStringLiteral("min.json"), R"({"format":"doxtera-catalogue",
            "version":1,"comment":"x","schemas":[{"name":"dbo","extra":[1,2],
            "tables":[{"name":"T","columns":[{"COLUMN_NAME":"a","note":"?"}]}]}]})");
        SnapshotCatalogue c(path);
        // value(0) gives an empty row if the list is empty, so a lost column fails the comparison
        // below instead of stopping the program.
        const ColumnRow col = c.columns(QStringLiteral("dbo"), QStringLiteral("T")).value(0);
        QCOMPARE(show(col), QStringLiteral("a 0  attr=0 p=0 s=0 len=0"));
        // Without a "type_desc" the kind is an empty text, the same answer as for an object that
        // does not exist.
        QCOMPARE(c.kindText(QStringLiteral("dbo"), QStringLiteral("T")), QString());
    }

    // Written and read back, a snapshot gives the same rows.
    void snapshotRoundTrip() {
        QTemporaryDir dir;
        const QString copy = dir.filePath(QStringLiteral("copy.json"));
        // Descriptions are written per property, so both have to be named for the writer and again
        // for the comparison.
        const QStringList properties{"MS_Description", "CAPTION"};
        SnapshotCatalogue original(kShop);
        writeSnapshot(original, original.server(), original.database(), properties, copy);
        SnapshotCatalogue back(copy);
        compareCatalogues(original, back, properties);
        QCOMPARE(back.database(), QStringLiteral("Shop"));
    }

    // Details survive a snapshot written and read back; an object without
    // them (written before they were kept) stays without.
    void detailsRoundTrip() {
        QTemporaryDir dir;
        const QString copy = dir.filePath(QStringLiteral("copy.json"));
        SnapshotCatalogue original(QStringLiteral(DOXTERA_SOURCE_DIR "/tests/fixtures/details.json"));
        writeSnapshot(original, original.server(), original.database(), {"MS_Description"}, copy);
        SnapshotCatalogue back(copy);
        compareCatalogues(original, back, {"MS_Description"});
        // Looked up in lower case, so details follow the same rule for names as the other lookups.
        const auto orders = back.details(QStringLiteral("dbo"), QStringLiteral("orders"));
        // Details may be absent, so this has to hold before the arrows below are used.
        QVERIFY(orders);
        QCOMPARE(orders->triggers.size(), 2);
        QVERIFY(orders->triggers.at(1).encrypted && orders->triggers.at(1).insteadOf);
        QCOMPARE(orders->rows, 1200);
        QCOMPARE(orders->usedBy.size(), 4);
        QVERIFY(back.details(QStringLiteral("dbo"), QStringLiteral("OrderCount"))->encrypted);
        // No details for a known object and no such object give the same empty answer, as the next
        // line shows.
        QVERIFY(!back.details(QStringLiteral("dbo"), QStringLiteral("Empty Syn")));
        QVERIFY(!back.details(QStringLiteral("dbo"), QStringLiteral("Nowhere")));
    }

    // doxtera-cli snapshot writes a file that reads back to the same rows.
    void commandLineSnapshot() {
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("cli.json"));
        QProcess cli;
        // Arguments go to the program as a list, without a shell, so a path with spaces needs no
        // quoting. The sample's path takes the place of a database name.
        cli.start(QStringLiteral(DOXTERA_CLI),
                  {"snapshot", "--database", kShop, "--property", "MS_Description", "--output", out});
        // False on a timeout as well as on a failed start; the exit code means something only
        // after this.
        QVERIFY(cli.waitForFinished(30000));
        QCOMPARE(cli.exitCode(), 0);
        SnapshotCatalogue original(kShop), back(out);
        compareCatalogues(original, back, {"MS_Description"});
        // The sample has a CAPTION for Customers.Name, but just MS_Description was asked for, so
        // the written file has none.
        QCOMPARE(back.columnDescriptions(QStringLiteral("dbo"), QStringLiteral("Customers"),
                                         QStringLiteral("CAPTION")),
                 DescriptionMap());

        QProcess failing;
        // Neither the named snapshot nor a server at that address is expected to be there, so the
        // run has to fail.
        failing.start(QStringLiteral(DOXTERA_CLI),
                      {"snapshot", "--database", dir.filePath("missing.json"), "--server",
                       "127.0.0.1,1", "--output", dir.filePath("x.json")});
        QVERIFY(failing.waitForFinished(60000));
        // A failure must be visible to scripts by its exit code, to people by a message that
        // starts with the program's name, and must leave no output file behind.
        QCOMPARE(failing.exitCode(), 1);
        QVERIFY(failing.readAllStandardError().startsWith("doxtera-cli: "));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("x.json"))));
    }

    void parameterDefaults_data() {
        QTest::addColumn<QString>("definition");
        QTest::addColumn<QStringList>("withDefaults");
        // Expected names are in lower case, whatever the header's spelling. The comma and the "="
        // inside N'a, b = c' belong to the text, the comment after the second parameter is passed
        // over, and "@x = 1" lies in the body, past the AS that ends the header.
        QTest::newRow("procedure")
            << "CREATE PROCEDURE dbo.AddOrder\n  @CustomerId int,\n  @OrderDate datetime = NULL, -- today\n"
               "  @Total decimal(18,2),\n  @Note nvarchar(500) = N'a, b = c',\n  @OrderId int OUTPUT\nAS\n"
               "BEGIN SET @x = 1; END"
            << QStringList{"@orderdate", "@note"};
        // The AS between a parameter and its type must not be taken for the one that starts the
        // body, or @a would lose its default.
        QTest::newRow("parenthesised, AS before the type")
            << "create proc [dbo].[p] (@a AS int = 5, @b as varchar(10)) as select @b = 1"
            << QStringList{"@a"};
        // @@version is a system function in the body, not a parameter.
        QTest::newRow("no parameters") << "CREATE PROCEDURE p AS SELECT @@version" << QStringList();
        QTest::newRow("comments and options")
            << "/* header /* nested */ = */ CREATE PROCEDURE p @a int /* = 1 */, @b int=2 WITH "
               "RECOMPILE AS SELECT @a = 3"
            << QStringList{"@b"};
        // The comma in decimal(10,2) does not end the parameter, so 2.5 is still credited to @b.
        // RETURNS closes the list, and @d in the body stays out.
        QTest::newRow("scalar function")
            << "CREATE FUNCTION dbo.f (@a int = 1, @b decimal(10,2) = 2.5, @c int) RETURNS int AS "
               "BEGIN DECLARE @d int = 4; RETURN @a END"
            << QStringList{"@a", "@b"};
        // The returned table has a name like a parameter and a column with a default, but both
        // come after RETURNS.
        QTest::newRow("table function")
            << "CREATE FUNCTION f(@x int) RETURNS @t TABLE (v int DEFAULT 1) AS BEGIN RETURN END"
            << QStringList();
        // The server gives null for the definition of an encrypted module; that yields no names
        // and no error.
        QTest::newRow("null definition") << QString() << QStringList();
    }
    void parameterDefaults() {
        QFETCH(QString, definition);
        QFETCH(QStringList, withDefaults);
        // The result is a set without a fixed order, so both sides are sorted before they are
        // compared.
        QStringList found = parametersWithDefaults(definition).values();
        found.sort();
        withDefaults.sort();
        QCOMPARE(found, withDefaults);
    }

    void connectionLines_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("osAuth");
        QTest::addColumn<QStringList>("lines");
        // The lines that follow the sign-in lines. The empty third one is a placeholder for with()
        // to fill.
        const QStringList tail{"Server= db1 ", "Database=Shop", "", "MARS=YES", "DriverID=MSSQL"};
        auto with = [&](QStringList head, const char* os) {
            // Works on a copy, so a row does not change the lines of the next.
            QStringList t = tail;
            t[2] = QString::fromLatin1(os);
            return head + t;
        };
        // Empty user and password give no line at all, rather than a line with an empty value.
        QTest::newRow("OS sign-in, empty fields") << "" << "" << true << with({}, "OSAuthent=Yes");
        QTest::newRow("SQL login") << "sa" << "pw" << false
                                   << with({"User_Name=sa", "Password=pw"}, "OSAuthent=No");
        // A user name is kept beside OS sign-in, while the empty password is left out:
        // User_Name=sa, then Server, Database, OSAuthent=Yes and the two fixed lines.
        QTest::newRow("both") << "sa" << "" << true << with({"User_Name=sa"}, "OSAuthent=Yes");
    }
    void connectionLines() {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, osAuth);
        // The server text goes in untrimmed.
        QTEST(connectionParamLines(QStringLiteral(" db1 "), QStringLiteral("Shop"), user, password, osAuth),
              "lines");
    }

    void odbcString_data() {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("osAuth");
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("expected");
        // For FreeTDS the text is split at the comma, "db1,1444" into SERVER={db1} and
        // PORT={1444}, and its protocol version and character set are added at the end.
        QTest::newRow("host and port")
            << "db1,1444" << "pw" << false << "FreeTDS"
            << "DRIVER={FreeTDS};SERVER={db1};PORT={1444};DATABASE={Shop};UID={sa};PWD={pw};"
               "TDS_Version=7.4;ClientCharset=UTF-8";
        // A server with an instance name gets no PORT. With OS sign-in Trusted_Connection takes
        // the place of PWD, and the user name stays.
        QTest::newRow("instance, Kerberos")
            << "db1\\SQLEXPRESS" << "" << true << "FreeTDS"
            << "DRIVER={FreeTDS};SERVER={db1\\SQLEXPRESS};DATABASE={Shop};UID={sa};"
               "Trusted_Connection=Yes;TDS_Version=7.4;ClientCharset=UTF-8";
        // Inside braces a semicolon or an equals sign is plain text, so what is typed as a server
        // cannot add a UID of its own. The "}" in the password is followed by "c", not ";", and so
        // does not end the value.
        QTest::newRow("typed separators stay inside one value")
            << "db1;UID=evil" << "a;b}c=d{" << false << "FreeTDS"
            << "DRIVER={FreeTDS};SERVER={db1;UID=evil};DATABASE={Shop};UID={sa};PWD={a;b}c=d{};"
               "TDS_Version=7.4;ClientCharset=UTF-8";
        // Here "};" would end the value early and let the rest set another database. FreeTDS gets
        // a refusal instead, which the null expected text stands for.
        QTest::newRow("FreeTDS refuses a brace that would end the value")
            << "db1" << "x};DATABASE={Other" << false << "FreeTDS" << QString();
        // A brace at the end would meet the closing brace and the ";" after it, so this is refused
        // too.
        QTest::newRow("FreeTDS refuses a final brace") << "db1" << "x}" << false << "FreeTDS"
                                                       << QString();
        // This driver reads "}}" as one brace inside a value, so the same password is doubled at
        // its "}" and accepted.
        QTest::newRow("ODBC doubles the brace")
            << "db1" << "x};DATABASE={Other" << false << "ODBC Driver 18 for SQL Server"
            << "DRIVER={ODBC Driver 18 for SQL Server};SERVER={db1};DATABASE={Shop};UID={sa};"
               "PWD={x}};DATABASE={Other}";
        // The comma form stays whole in SERVER for this driver, and the two FreeTDS settings are
        // absent.
        QTest::newRow("other driver keeps host,port")
            << "db1,1444" << "pw" << false << "ODBC Driver 18 for SQL Server"
            << "DRIVER={ODBC Driver 18 for SQL Server};SERVER={db1,1444};DATABASE={Shop};UID={sa};"
               "PWD={pw}";
    }
    void odbcString() {
        QFETCH(QString, server);
        QFETCH(QString, password);
        QFETCH(bool, osAuth);
        QFETCH(QString, driver);
        QFETCH(QString, expected);
        // The parameter lines come from the function tested above, so this also checks that the
        // two agree on the line format. User and database are the same for every row.
        const QStringList lines = connectionParamLines(server, QStringLiteral("Shop"),
                                                       QStringLiteral("sa"), password, osAuth);
        // A null text, unlike an empty one, marks a row that must throw.
        if (expected.isNull()) {
            QVERIFY_THROWS_EXCEPTION(Error, odbcConnectionString(lines, driver));
            return;
        }
        QCOMPARE(odbcConnectionString(lines, driver), expected);
    }

    void serverResponses_data() {
        QTest::addColumn<QByteArray>("datagram");
        QTest::addColumn<QStringList>("servers");
        // Frames a text as a server's answer: a byte 5, the length in two bytes with the low one
        // first, then the text. A text of 300 bytes would get 44 and 1, as 1 * 256 + 44 = 300.
        auto resp = [](const QByteArray& text) {
            QByteArray d(1, '\x05');
            d += char(text.size() & 0xff);
            d += char(text.size() >> 8);
            return d + text;
        };
        // MSSQLSERVER is the name of the default instance, which is reached by the server's name
        // alone, so it is not shown.
        QTest::newRow("default instance")
            << resp("ServerName;DB1;InstanceName;MSSQLSERVER;IsClustered;No;Version;15.0.2000.5;tcp;1433;;")
            << QStringList{"DB1"};
        // A double semicolon ends an instance, and one answer can hold several. They keep the
        // order of the answer, a named one as server\instance.
        QTest::newRow("two instances")
            << resp("ServerName;DB2;InstanceName;SQLEXPRESS;IsClustered;No;Version;16.0.1000.6;tcp;50100;;"
                    "ServerName;DB2;InstanceName;MSSQLSERVER;IsClustered;No;Version;16.0.1000.6;tcp;1433;;")
            << QStringList{"DB2\\SQLEXPRESS", "DB2"};
        // The first byte is not 5, so the datagram is passed over without an error.
        QTest::newRow("not a response") << QByteArray("\x02") << QStringList();
    }
    void serverResponses() {
        QFETCH(QByteArray, datagram);
        QTEST(parseServerResponse(datagram), "servers");
    }

    // The search against a responder on loopback; never a broadcast.
    void serverSearchOnLoopback_data() {
        QTest::addColumn<bool>("answer");
        QTest::newRow("two instances answer twice") << true;
        QTest::newRow("no answer") << false;
    }
    void serverSearchOnLoopback() {
        QFETCH(bool, answer);
        // Carries the port from the responder's thread to this one.
        std::promise<quint16> port;
        // Written here and read in the responder's loop, hence atomic.
        std::atomic<bool> stop{false};
        // The search blocks its thread, so the responder has a thread of its own.
        std::thread responder([&] {
            // Created inside the thread that uses it, as Qt ties a socket to the thread it was
            // made in.
            QUdpSocket socket;
            // Port 0 lets the system choose a free one, so the test cannot clash with a real
            // browser service on the machine.
            socket.bind(QHostAddress::LocalHost, 0);
            port.set_value(socket.localPort());
            while (!stop) {
                // The short wait lets the loop look at the stop flag about every 50 ms even when
                // nothing arrives.
                if (!socket.waitForReadyRead(50))
                    continue;
                // Taken off the socket before the check below, so that an unanswered request does
                // not keep waitForReadyRead from waiting.
                const QNetworkDatagram request = socket.receiveDatagram();
                // Answers just the one-byte request with value 2. In the "no answer" row requests
                // are received and dropped.
                if (!answer || request.data() != QByteArray(1, '\x02'))
                    continue;
                const QByteArray text = "ServerName;LOOP;InstanceName;TEST;tcp;1;;"
                                        "ServerName;LOOP;InstanceName;MSSQLSERVER;tcp;2;;";
                QByteArray reply(1, '\x05');
                // The text has 89 bytes, so the length fits the low byte and the high one is 0. A
                // longer text, from 256 bytes on, would need both, as in serverResponses_data.
                reply += char(text.size());
                reply += '\0';
                reply += text;
                socket.writeDatagram(reply, request.senderAddress(), request.senderPort());
                // The same answer a second time: the search must list each instance once.
                socket.writeDatagram(reply, request.senderAddress(), request.senderPort());
            }
        });
        ServerBrowserOptions options;
        options.target = QHostAddress::LocalHost;
        // Blocks until the responder has bound its socket, so the request cannot be sent before
        // there is someone to receive it.
        options.port = port.get_future().get();
        // Keeps the row without an answer from taking long, while leaving ample time for a reply
        // over loopback.
        options.waitMs = 400;
        const QStringList found = findServers(options);
        // The thread has to be stopped and joined before the comparison. A failing QCOMPARE
        // returns at once, and destroying a thread that is still joinable ends the program.
        stop = true;
        responder.join();
        QCOMPARE(found, answer ? (QStringList{"LOOP\\TEST", "LOOP"}) : QStringList());
    }
};

// Runs with a core application, so no display is needed. The moc output is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestCatalogue)
#include "test_catalogue.moc"
