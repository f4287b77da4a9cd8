// The live paths on a real SQL Server-compatible server: statements are
// parsed and run, properties stored and read back, transactions kept.  The
// server is the engine of the kit beside the repository, started on a port
// of its own, or the one DOXTERA_TEST_SERVER names; each test makes its own
// database with the project's own scripts.
#include "CatalogueCompare.h"
#include "EngineServer.h"
#include "Error.h"
#include "MaskGuids.h"
#include "TextFile.h"
#include "coverage/Coverage.h"
#include "catalogue/DescriptionFile.h"
#include "catalogue/DescriptionFileEdit.h"
#include "catalogue/DescriptionInventory.h"
#include "catalogue/TextConversions.h"
#include "codegen/TableCode.h"
#include "db/SnapshotCatalogue.h"
#include "diff/CatalogueDiff.h"
#include "docgen/Job.h"
#include "sync/Sync.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace dox;

namespace {

// The sample as a script, from which the Shop database is made, and below it the same sample as a
// snapshot. A change to the sample has to be made in both, or snapshotMatchesTheSample fails.
const QString kShopScript = QStringLiteral(DOXTERA_SOURCE_DIR "/samples/shop.sql");
const QString kShopSnapshot = QStringLiteral(DOXTERA_SOURCE_DIR "/samples/shop.json");
// AdventureWorks' schema as the engine takes it, beside the kit.
const QString kAdventureWorksScript =
    QStringLiteral(DOXTERA_BABELFISH_KIT "/../realworld/adventureworks-schema.sql");
// Each run's databases have names of their own, so runs on a shared server
// meet nothing of each other's; they are dropped at the end.
const QString kRun = QString::number(QCoreApplication::applicationPid());
// Uses kRun, which must stay above it: objects at file level are initialised in the order in which
// they are written.
const QString kDatabase = QStringLiteral("DoxteraEngineShop_") + kRun;

// A table with each kind of detail: identity, computed column, check and
// unique constraints, a filtered index with an included column, triggers
// (one disabled), a view with an INSTEAD OF trigger, a procedure.
const QString kDetailsDatabase = QStringLiteral("DoxteraEngineDetails_") + kRun;
// makeDatabase puts the run's own name into the CREATE DATABASE and USE lines, so both must start
// a line and end with a semicolon. The names, events, seed 100 and increment 5 written here are
// checked one by one in detailsLive.
const char* const kDetailsScript = R"(CREATE DATABASE DoxteraEngineDetails;
GO
USE DoxteraEngineDetails;
GO
CREATE TABLE dbo.Orders (
  OrderId int IDENTITY(100, 5) NOT NULL CONSTRAINT PK_Orders PRIMARY KEY CLUSTERED,
  Code nvarchar(20) NOT NULL CONSTRAINT UQ_Orders_Code UNIQUE,
  Qty int NOT NULL CONSTRAINT CK_Orders_Qty CHECK (Qty > 0),
  Price decimal(10, 2) NOT NULL,
  Note nvarchar(100) NULL,
  Total AS (Qty * Price) PERSISTED)
GO
CREATE NONCLUSTERED INDEX IX_Orders_Note ON dbo.Orders (Note) INCLUDE (Qty) WHERE Note IS NOT NULL
GO
CREATE TABLE dbo.Audit (Id int IDENTITY(1, 1) NOT NULL PRIMARY KEY, OrderId int NULL)
GO
CREATE TRIGGER dbo.trg_Orders_Audit ON dbo.Orders AFTER INSERT, UPDATE AS
INSERT INTO dbo.Audit (OrderId) SELECT OrderId FROM inserted
GO
CREATE TRIGGER dbo.trg_Orders_Off ON dbo.Orders AFTER DELETE AS RETURN
GO
DISABLE TRIGGER dbo.trg_Orders_Off ON dbo.Orders
GO
CREATE VIEW dbo.vOrders AS SELECT OrderId, Code FROM dbo.Orders
GO
CREATE TRIGGER dbo.trg_vOrders_Delete ON dbo.vOrders INSTEAD OF DELETE AS
DELETE FROM dbo.Orders WHERE OrderId IN (SELECT OrderId FROM deleted)
GO
CREATE PROCEDURE dbo.AddOrder @Code nvarchar(20) AS
INSERT INTO dbo.Orders (Code, Qty, Price) VALUES (@Code, 1, 1)
GO
)";

// How the engine answers differently from Microsoft SQL Server, as far as
// the Shop database shows it.  Each is applied to both snapshots before they
// are compared; on Microsoft SQL Server none of them is needed.
struct EngineDifference {
    // Text for the reader only. No code acts on it; the steps that even out a difference are in
    // comparable().
    const char* what;
};
// The test reads only the number of entries, for its failure message. The list and the steps in
// comparable() are kept in step by hand.
const EngineDifference kEngineDifferences[] = {
    {"names in sys.* views are lower-case, type names too: names compare without regard to case"},
    {"the database's own server, name, collation, status and version are not compared"},
    {"CREATE SYNONYM is refused: the sample's synonym Clients is not there"},
    {"properties of parameters are refused: the sample's parameter descriptions are not there"},
    {"the schema guest is listed with the others"},
    {"defaults come without SQL Server's outer parentheses"},
    {"an index's name carries its table's name and a hash"},
    {"every function is reported as a scalar function"},
    {"every view column is nullable"},
    {"a rowversion column gets a default and counts as a row version"},
};

// Takes off one pair in each pass, until none encloses the text: "((1))" becomes "(1)" and then
// "1". A text without outer parentheses comes back unchanged.
QString withoutParentheses(QString text) {
    while (text.startsWith(QLatin1Char('(')) && text.endsWith(QLatin1Char(')')))
        text = text.mid(1, text.size() - 2);
    return text;
}

// Returns the objects ordered by their "name". The order follows character codes, so upper and
// lower case would sort apart; comparable() therefore folds the names before it calls this.
QJsonArray byName(const QJsonArray& objects) {
    QList<QJsonValue> list(objects.begin(), objects.end());
    std::sort(list.begin(), list.end(), [](const QJsonValue& a, const QJsonValue& b) {
        return a.toObject().value("name").toString() < b.toObject().value("name").toString();
    });
    QJsonArray out;
    for (const QJsonValue& v : list)
        out << v;
    return out;
}

// A snapshot as the comparison sees it: names folded, descriptions marked,
// the engine's differences (see above) taken out of both sides.
QJsonObject comparable(QJsonObject snapshot) {
    // Matches 32 hexadecimal digits at the end of a name. It knows lower-case digits only, which
    // is enough because index names are folded before they are tested.
    static const QRegularExpression hashed(QStringLiteral("[0-9a-f]{32}$"));
    QJsonArray schemas;
    for (const QJsonValue& sv : snapshot.value("schemas").toArray()) {
        QJsonObject schema = sv.toObject();
        const QString schemaName = schema.value("name").toString().toLower();
        // The schema is skipped on both sides, so it does not matter which of them lists it.
        if (schemaName == QLatin1String("guest"))
            continue;
        schema["name"] = schemaName;
        // Marks the line breaks in each description so that both sides write them alike. An object
        // without descriptions gets an empty set, which makes a missing member and an empty one
        // equal.
        const auto descriptions = [](QJsonObject o) {
            QJsonObject d = o.value("descriptions").toObject();
            for (auto it = d.begin(); it != d.end(); ++it)
                *it = markLineBreaks(it->toString());
            o["descriptions"] = d;
            return o;
        };
        for (const char* kind : {"tables", "views"}) {
            QJsonArray objects;
            for (const QJsonValue& ov : schema.value(kind).toArray()) {
                QJsonObject o = descriptions(ov.toObject());
                const QString name = o.value("name").toString().toLower();
                // The synonym is listed among the tables in the sample, so it has to be passed
                // over by name.
                if (name == QLatin1String("clients"))
                    continue;
                o["name"] = name;
                o.remove("details"); // compared by detailsLive
                QJsonArray columns;
                for (const QJsonValue& cv : o.value("columns").toArray()) {
                    QJsonObject c = descriptions(cv.toObject());
                    c["COLUMN_NAME"] = c.value("COLUMN_NAME").toString().toLower();
                    // The type name must be folded before the test for "timestamp" below, which
                    // compares with lower-case text.
                    c["COLUMN_TYPENAME"] = c.value("COLUMN_TYPENAME").toString().toLower();
                    int attributes = c.value("COLUMN_ATTRIBUTES").toInt();
                    // The bit is cleared for view columns on both sides, so whether they allow
                    // null is not compared. For tables it still is.
                    if (qstrcmp(kind, "views") == 0)
                        attributes &= ~codes::AttrAllowsNull;
                    // The default and the row version show up in the attribute bits and in members
                    // of their own. Both forms have to go, or the objects would still differ.
                    if (c.value("COLUMN_TYPENAME").toString() == QLatin1String("timestamp")) {
                        attributes &= ~(codes::AttrHasDefault | codes::AttrRowVersion);
                        c.remove("default");
                        c.remove("row_version");
                    }
                    c["COLUMN_ATTRIBUTES"] = attributes;
                    // Tested with contains, so that a column without a default does not gain an
                    // empty one.
                    if (c.contains("default"))
                        c["default"] = withoutParentheses(c.value("default").toString());
                    columns << c;
                }
                o["columns"] = columns;
                QJsonArray keyColumns;
                for (const QJsonValue& k : o.value("key_columns").toArray())
                    keyColumns << k.toString().toLower();
                o["key_columns"] = keyColumns;
                QJsonArray indexes;
                for (const QJsonValue& iv : o.value("indexes").toArray()) {
                    QJsonObject i = iv.toObject();
                    QString index = i.value("INDEX_NAME").toString().toLower();
                    // Example for table orders: "ix_orders_dateorders" followed by 32 digits loses
                    // the digits first and then the six letters of the table's name, which leaves
                    // "ix_orders_date". A name without a hash, as in the sample, is left alone.
                    if (index.contains(hashed)) // name + table + hash
                        index = index.remove(hashed).chopped(name.size());
                    i["INDEX_NAME"] = index;
                    QJsonArray fields;
                    for (const QJsonValue& f : i.value("fields").toArray())
                        fields << f.toString().toLower();
                    i["fields"] = fields;
                    indexes << i;
                }
                o["indexes"] = indexes;
                QJsonArray keys;
                // Foreign keys keep the order in which they were read; only their names, target
                // tables and column names are folded.
                for (const QJsonValue& kv : o.value("foreign_keys").toArray()) {
                    QJsonObject k = kv.toObject();
                    k["FKEY_NAME"] = k.value("FKEY_NAME").toString().toLower();
                    k["PKEY_TABLE_NAME"] = k.value("PKEY_TABLE_NAME").toString().toLower();
                    QJsonArray fields;
                    for (const QJsonValue& fv : k.value("fields").toArray()) {
                        QJsonObject f = fv.toObject();
                        for (const char* n : {"COLUMN_NAME", "PKEY_COLUMN_NAME"})
                            f[n] = f.value(n).toString().toLower();
                        fields << f;
                    }
                    k["fields"] = fields;
                    keys << k;
                }
                o["foreign_keys"] = keys;
                objects << o;
            }
            // Sorted only now, when every name has been folded, so that both sides come in the
            // same order.
            schema[kind] = byName(objects);
        }
        QJsonArray routines;
        for (const QJsonValue& rv : schema.value("routines").toArray()) {
            QJsonObject r = descriptions(rv.toObject());
            r["name"] = r.value("name").toString().toLower();
            r.remove("details");
            // Gives all functions one description. What kind of function the sample records is
            // therefore not compared.
            if (r.value("ROUTINE_TYPE").toString() == QLatin1String("FUNCTION"))
                r["type_desc"] = QStringLiteral("FUNCTION");
            QJsonArray arguments;
            for (const QJsonValue& av : r.value("arguments").toArray()) {
                QJsonObject a = av.toObject();
                a["PARAM_NAME"] = a.value("PARAM_NAME").toString().toLower();
                a["PARAM_TYPENAME"] = a.value("PARAM_TYPENAME").toString().toLower();
                // Removed on both sides, so the sample's parameter descriptions do not count as
                // missing from the live database.
                a.remove("descriptions");
                arguments << a;
            }
            r["arguments"] = arguments;
            routines << r;
        }
        schema["routines"] = byName(routines); // the server's order is no fact
        schemas << schema;
    }
    // Only the schemas are returned. Everything at the top of the snapshot, such as the database's
    // name, drops out of the comparison here.
    return QJsonObject{{"schemas", schemas}};
}

// A file that cannot be opened gives the same empty result as an empty file; callers check the
// content or its size.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Gives an empty object when the file cannot be opened and also when its text is not a valid JSON
// object.
QJsonObject readJson(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

// Typed sample values: a literal of the column's or parameter's type.
QString sampleOf(int dataType, const QString& typeName) {
    using namespace codes;
    // These two types are recognised by name before the type code is looked at, because the N'x'
    // of the default case would not convert to either of them.
    const QString type = typeName.toLower();
    if (type.startsWith(QLatin1String("uniqueidentifier")))
        return QStringLiteral("'6F9619FF-8B86-D011-B42D-00C04FC964FF'");
    if (type.startsWith(QLatin1String("xml")))
        return QStringLiteral("N'<a/>'");
    switch (dataType) {
    case TypeBoolean: case TypeInt8: case TypeInt16: case TypeInt32: case TypeInt64:
    case TypeUInt8: case TypeUInt16: case TypeUInt32: case TypeUInt64:
        return QStringLiteral("1");
    case TypeSingle: case TypeDouble: case TypeExtended: case TypeCurrency: case TypeBCD:
    case TypeFmtBCD:
        return QStringLiteral("1.5");
    case TypeDate: case TypeDateTime: case TypeTimeStamp:
        return QStringLiteral("'2024-01-02'");
    case TypeTime:
        return QStringLiteral("'10:20:30'");
    case TypeBlob: case TypeByteString:
        return QStringLiteral("0x01");
    default:
        // Text columns and any code not listed above get a Unicode literal of one character, which
        // fits every text length.
        return QStringLiteral("N'x'");
    }
}

// The same from a type as the call scripts write it ("decimal(18,2)").
QString sampleOfTypeText(const QString& type) {
    // Covers only the types whose sample depends on the code. Any other name counts as wide text
    // and gives N'x', except uniqueidentifier and xml, which sampleOf still recognises by name.
    static const QHash<QString, int> codesByName{
        {"int", codes::TypeInt32},      {"bigint", codes::TypeInt64},  {"smallint", codes::TypeInt16},
        {"tinyint", codes::TypeUInt8},  {"bit", codes::TypeBoolean},  {"decimal", codes::TypeBCD},
        {"numeric", codes::TypeBCD},    {"money", codes::TypeCurrency}, {"float", codes::TypeDouble},
        {"date", codes::TypeDate},      {"datetime", codes::TypeDateTime},
        {"datetime2", codes::TypeDateTime}, {"varbinary", codes::TypeByteString}};
    // For "decimal(18,2)" the part before the parenthesis is "decimal"; its code is TypeBCD and
    // the sample is 1.5.
    const QString base = type.section(QLatin1Char('('), 0, 0).trimmed().toLower();
    return sampleOf(codesByName.value(base, codes::TypeWideString), base);
}

// The statements of a pane's lines: each ends with the line that ends
// with ";".
QStringList statementsOf(const QStringList& lines) {
    QStringList out;
    QString current;
    for (const QString& line : lines) {
        // Empty lines are dropped only between statements. Inside one they are kept, so the
        // statement's text stays as the pane shows it.
        if (line.trimmed().isEmpty() && current.isEmpty())
            continue;
        current += (current.isEmpty() ? QString() : QStringLiteral("\r\n")) + line;
        // A semicolon closes the statement only at the end of a line; one in the middle is
        // ordinary text. Lines after the last closing semicolon are not returned.
        if (line.trimmed().endsWith(QLatin1Char(';'))) {
            out << current;
            current.clear();
        }
    }
    return out;
}

// The text of each Pascal constant of the code pane, as the program would
// see it at run time: by name.
QHash<QString, QString> pascalConstants(const QStringList& code) {
    QHash<QString, QString> out;
    // A constant's head is a line with nothing after "= " and its final blank. The text follows on
    // later lines, so a constant written on a single line is not collected.
    static const QRegularExpression head(QStringLiteral("^  (sql\\w+) = $"));
    // Matches a Pascal string in which a doubled quote stands for one quote: 'it''s' is captured
    // as it''s, and the loop below turns it into it's.
    static const QRegularExpression literal(QStringLiteral("'((?:[^']|'')*)'"));
    QString name;
    for (const QString& line : code) {
        const auto h = head.match(line);
        if (h.hasMatch()) {
            // From here on the name says which constant the following lines belong to. While it is
            // empty, lines are passed over.
            name = h.captured(1);
            continue;
        }
        if (name.isEmpty())
            continue;
        for (auto it = literal.globalMatch(line); it.hasNext();)
            out[name] += it.next().captured(1).replace(QStringLiteral("''"), QStringLiteral("'"));
        // The break is added after the line's own text, and as CR LF, which is also what
        // statementsOf puts between lines.
        if (line.contains(QLatin1String("sLineBreak")))
            out[name] += QStringLiteral("\r\n");
        // A string closed with a semicolon ends the constant. Clearing the name keeps strings in
        // later code from being added to it.
        if (line.endsWith(QLatin1String("';")))
            name.clear();
    }
    return out;
}

// Whitespace folded to single blanks, none around commas and parentheses.
QString folded(QString sql) {
    // The blanks are folded first and then those next to commas and parentheses removed: "a , ( b
    // )" becomes "a,(b)". Blanks inside string literals are folded as well, so the result is for
    // comparing and not for running.
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    static const QRegularExpression around(QStringLiteral("\\s*([,()])\\s*"));
    return sql.replace(blanks, QStringLiteral(" ")).replace(around, QStringLiteral("\\1")).trimmed();
}

} // namespace

// A function rather than a constant, as is the next one. cleanupTestCase asks for these names too,
// whether or not the tests that create the databases have run.
QString adventureWorks() { return QStringLiteral("DoxteraEngineAW_") + kRun; }
QString isnullDatabase() { return QStringLiteral("DoxteraEngineIsnull_") + kRun; }

// Runs doxtera-cli with the password in its environment; exit code and
// what it said (standard error, then standard output).
std::pair<int, QByteArray> runCli(const EngineServer& server, const QStringList& args) {
    // The password goes through the environment and never appears among the arguments. The rest of
    // the environment is passed on, so the program finds its libraries and drivers as usual.
    QProcess cli;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DOXTERA_PASSWORD"), server.password);
    cli.setProcessEnvironment(env);
    cli.start(QStringLiteral(DOXTERA_CLI), args);
    // Waits for ten minutes at most. After that -1 is returned, and the QProcess going out of
    // scope kills the program.
    if (!cli.waitForFinished(600000))
        return {-1, "no end"};
    // An exit code means something only after a normal end, so a crash is reported as -1 as well.
    return {cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1,
            cli.readAllStandardError() + cli.readAllStandardOutput()};
}

// Tests the live paths against one server that initTestCase finds and cleanupTestCase stops. Most
// tests share the Shop database, so a test that changes it rolls back or undoes its work, and the
// tests after it rely on that. Qt Test runs the slots in the order they are declared, which is why
// the one that stops the server comes last. The helpers makeDatabase and documentLive give tests a
// database of their own and a run on the live Shop.
class TestEngine : public QObject {
    Q_OBJECT
    EngineServer m_server;

public:
    // Read by main after the run, to tell a suite without a server from one that passed.
    bool skipped() const { return m_server.skipped; }

private:
    // The connection that creates and drops databases. It stays in master, and it is null when
    // initTestCase ended before connecting.
    std::unique_ptr<Connection> m_master;

    // A fresh database of that name, made by the script (its own CREATE
    // DATABASE and USE lines name it).
    void makeDatabase(const QString& name, const QString& script) {
        // Clears away a database of the same name first, so the script starts from nothing. The
        // name goes into the statement without quotes and must be a plain identifier.
        runScript(*m_master, QStringLiteral("IF DB_ID(N'%1') IS NOT NULL DROP DATABASE %1").arg(name));
        QString text = script;
        // The multiline option lets ^ match at the start of every line, not only of the whole
        // script. The name in the script is just a placeholder: "CREATE DATABASE x;" serves as
        // well as the real one.
        text.replace(QRegularExpression(QStringLiteral("^CREATE DATABASE \\w+;"),
                                        QRegularExpression::MultilineOption),
                     QStringLiteral("CREATE DATABASE %1;").arg(name));
        text.replace(QRegularExpression(QStringLiteral("^USE \\w+;"), QRegularExpression::MultilineOption),
                     QStringLiteral("USE %1;").arg(name));
        // Runs on a connection of its own, because the script's USE moves it to the new database.
        // m_master has to remain in master to be able to drop that database later.
        auto c = m_server.connect(QStringLiteral("master"));
        runScript(*c, text);
    }

    // Documents the live Shop database over a connection of its own and returns the four panes.
    // With no patterns the whole schema is documented; with patterns, only the objects they name.
    Panes documentLive(const QString& schema, const QString& property = QString(),
                       const QString& descFile = QString(), const QStringList& patterns = {}) {
        auto c = m_server.connect(kDatabase);
        JobOptions options;
        options.database = kDatabase;
        options.schema = schema;
        options.property = property;
        options.descFile = descFile;
        // Tied to the patterns, so that a caller cannot ask for everything and for a selection at
        // once.
        options.all = patterns.isEmpty();
        options.patterns = patterns;
        return runJob(c->catalogue(), options);
    }

private slots:
    void initTestCase() {
        // The server must be found before anything else, since all databases and connections come
        // from it.
        m_server = EngineServer::find(QStringLiteral(DOXTERA_BABELFISH_KIT), 14370);
        // A skip here keeps the tests from running and leaves m_server.skipped set for main. A
        // problem without that flag is a failure, checked next.
        if (m_server.skipped)
            QSKIP(qPrintable(m_server.problem));
        QVERIFY2(m_server.problem.isEmpty(), qPrintable(m_server.problem));
        m_master = m_server.connect(QStringLiteral("master"));
        QFile script(kShopScript);
        QVERIFY(script.open(QIODevice::ReadOnly));
        // The Shop database is made once and shared by the tests that follow.
        makeDatabase(kDatabase, QString::fromUtf8(script.readAll()));
    }

    void cleanupTestCase() {
        // The connection is missing when no server was found or the first connect failed. The
        // check with DB_ID covers databases whose tests were skipped or did not get as far as
        // creating them.
        if (m_master)
            for (const QString& database : {kDatabase, kDetailsDatabase, adventureWorks(), isnullDatabase()})
                runScript(*m_master,
                          QStringLiteral("IF DB_ID(N'%1') IS NOT NULL DROP DATABASE %1").arg(database));
        // The connection is closed before the server is stopped, so it ends in the normal way.
        m_master.reset();
        m_server.kitScript("stop.sh");
    }

    // A snapshot of the live Shop database holds the sample's catalogue,
    // apart from the engine's documented differences; its texts are as the
    // server stores them (line breaks unmarked).
    void snapshotMatchesTheSample() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("live.json"));
        {
            auto c = m_server.connect(kDatabase);
            // Takes both properties that the sample's descriptions use, not only the usual
            // MS_Description. The block around it closes the connection before the file is read.
            writeSnapshot(c->catalogue(), m_server.server, kDatabase, {"MS_Description", "CAPTION"}, path);
        }
        QFile raw(path);
        QVERIFY(raw.open(QIODevice::ReadOnly));
        // The pattern holds the JSON escapes for CR and LF, so the file has a real line break
        // there. A break replaced by a mark would have its backslash doubled in JSON and would not
        // match.
        QVERIFY(raw.readAll().contains("Customers of the shop.\\r\\nOne row per buyer"));
        const QJsonObject sample = comparable(readJson(kShopSnapshot));
        const QJsonObject live = comparable(readJson(path));
        // QJsonObject keeps its keys sorted and toJson indents them one to a line, so equal
        // content gives equal text and a difference can be named by its line.
        const QByteArray a = QJsonDocument(sample).toJson(), b = QJsonDocument(live).toJson();
        // Stops at the first line that differs and shows both versions, which says more than
        // comparing two whole documents.
        if (a != b) {
            const QStringList la = QString::fromUtf8(a).split('\n'), lb = QString::fromUtf8(b).split('\n');
            for (int i = 0; i < qMin(la.size(), lb.size()); ++i)
                if (la.at(i) != lb.at(i))
                    QFAIL(qPrintable(QStringLiteral("line %1: sample %2, live %3 (engine differences "
                                                    "accepted: %4)")
                                         .arg(i + 1)
                                         .arg(la.at(i), lb.at(i))
                                         .arg(std::size(kEngineDifferences))));
            // Reached when all common lines are equal, so one text must be longer than the other.
            QCOMPARE(la.size(), lb.size());
        }
    }

    // The details of a live database: what the schema's few statements read
    // for the snapshot equals what each object's own reads give, and holds
    // each kind as created (names compare without regard to case; the
    // engine reports no size, filter, clustering or dependencies).
    void detailsLive() {
        // The database is made here and not in initTestCase, as only this test uses it;
        // cleanupTestCase drops it.
        makeDatabase(kDetailsDatabase, QString::fromUtf8(kDetailsScript));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("details.json"));
        {
            auto c = m_server.connect(kDetailsDatabase);
            writeSnapshot(c->catalogue(), m_server.server, kDetailsDatabase, {"MS_Description"}, path);
        }
        SnapshotCatalogue snapshot(path);
        auto c = m_server.connect(kDetailsDatabase);
        // Details have to be switched on for this catalogue before the comparison reads it, so
        // that both sides have them to compare.
        c->catalogue().readDetails(true);
        // This overload takes two catalogues and a list of properties. The one from the change
        // report takes two named sides and options.
        compareCatalogues(c->catalogue(), snapshot, {"MS_Description"});
        // A read that fails in part can leave a warning instead of an error, so an empty list is
        // asked for explicitly.
        QVERIFY(c->catalogue().takeWarnings().isEmpty());

        const QString dbo = QStringLiteral("dbo");
        // Names may come back in lower case, so the checks on names and source text ignore case.
        const auto same = [](const QString& a, const char* b) {
            return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
        };
        const std::optional<ObjectDetails> orders = snapshot.details(dbo, QStringLiteral("Orders"));
        // The optional must hold a value before anything below looks into it.
        QVERIFY(orders);
        QCOMPARE(orders->triggers.size(), 2);
        // The triggers are taken by position: the audit trigger first, the disabled one second.
        const TriggerDetail& audit = orders->triggers.at(0);
        QVERIFY(same(audit.name, "trg_Orders_Audit"));
        QCOMPARE(audit.events, QStringList({"INSERT", "UPDATE"}));
        QVERIFY(!audit.insteadOf && !audit.disabled && !audit.encrypted);
        QVERIFY(audit.source.contains(QLatin1String("SELECT OrderId FROM inserted"), Qt::CaseInsensitive));
        QCOMPARE(orders->triggers.at(1).events, QStringList({"DELETE"}));
        QVERIFY(orders->triggers.at(1).disabled);
        QCOMPARE(orders->checks.size(), 1);
        QVERIFY(same(orders->checks.at(0).name, "CK_Orders_Qty"));
        QVERIFY(orders->checks.at(0).expression.contains(QLatin1String("qty"), Qt::CaseInsensitive));
        bool unique = false, included = false;
        // The indexes are searched and not taken by position. The unique constraint must match in
        // kind, name and column within one entry, while the included column may be found on any
        // entry.
        for (const IndexDetail& x : orders->indexes) {
            unique |= x.uniqueConstraint && same(x.name, "UQ_Orders_Code") &&
                      x.columns.join(',').toLower() == QLatin1String("code");
            included |= x.included.join(',').toLower() == QLatin1String("qty");
        }
        QVERIFY(unique);
        QVERIFY(included);
        // The table has six columns, but only those with something to tell are listed: OrderId for
        // its identity and Total for its expression.
        QCOMPARE(orders->columns.size(), 2);
        QVERIFY(orders->columns.at(0).identity);
        // Seed and increment are texts, here those of IDENTITY(100, 5).
        QCOMPARE(orders->columns.at(0).seed, QStringLiteral("100"));
        QCOMPARE(orders->columns.at(0).increment, QStringLiteral("5"));
        QVERIFY(orders->columns.at(1).computed.contains(QLatin1String("qty"), Qt::CaseInsensitive));

        const std::optional<ObjectDetails> view = snapshot.details(dbo, QStringLiteral("vOrders"));
        // Having a source and being encrypted are separate facts, so both are checked before the
        // text is.
        QVERIFY(view && view->hasSource && !view->encrypted);
        QVERIFY(view->source.contains(QLatin1String("FROM dbo.Orders"), Qt::CaseInsensitive));
        QCOMPARE(view->triggers.size(), 1);
        QVERIFY(view->triggers.at(0).insteadOf);
        const std::optional<ObjectDetails> procedure = snapshot.details(dbo, QStringLiteral("AddOrder"));
        QVERIFY(procedure && procedure->source.contains(QLatin1String("INSERT INTO dbo.Orders"), Qt::CaseInsensitive));

        // A live run with details shows them.
        JobOptions options;
        // No schema is given, so the run uses its default, and the checks below expect the objects
        // of dbo.
        options.database = kDetailsDatabase;
        options.all = true;
        // Details are not part of a run unless asked for, so this option is what brings the
        // sections checked below.
        options.includeDetails = true;
        const QString page = runJob(c->catalogue(), options).Memo.join(QLatin1Char('\n'));
        QVERIFY(page.contains(QLatin1String(">Triggers (2)</td>")));
        QVERIFY(page.contains(QLatin1String(">Check constraints (1)</td>")));
        QVERIFY(page.contains(QLatin1String("<pre class=\"source\" style=")));
    }

    // A run on the live database writes the same four panes as the run on
    // a snapshot of it: the snapshot is a faithful copy.
    void liveRunMatchesSnapshotRun_data() {
        // Two schemas are enough to show that the result does not depend on the default one.
        QTest::addColumn<QString>("schema");
        QTest::newRow("dbo") << "dbo";
        QTest::newRow("sales") << "sales";
    }
    void liveRunMatchesSnapshotRun() {
        QFETCH(QString, schema);
        QTemporaryDir dir;
        const QString path = dir.filePath(kDatabase + QStringLiteral(".json"));
        // These options must match those that documentLive sets when it gets no patterns. A
        // difference between them would show up as a difference between the panes.
        JobOptions options;
        options.database = kDatabase;
        options.schema = schema;
        options.all = true;
        // Functions come in the order the server returns them, and this
        // engine may return them in another order from one read to the
        // next (its plan changes as its statistics do): a pair of reads
        // that disagree is read again.  A real difference stays.
        Panes live, copy;
        // The first pass always runs, and at most two more follow while the pages differ. Each
        // pass reads the live database again and also writes the snapshot anew, since either read
        // may have had the other order. Only the page decides this; the other panes are compared
        // after the loop.
        for (int attempt = 0; attempt < 3 && (attempt == 0 || live.Memo != copy.Memo); ++attempt) {
            {
                auto c = m_server.connect(kDatabase);
                writeSnapshot(c->catalogue(), m_server.server, kDatabase, {"MS_Description"}, path);
            }
            live = documentLive(schema);
            SnapshotCatalogue snapshot(path);
            copy = runJob(snapshot, options);
        }
        // Two empty pages would be equal too, so a page of real size is asked for first.
        QVERIFY(live.Memo.size() > 20);
        QCOMPARE(live.Memo, copy.Memo);
        QCOMPARE(live.Template, copy.Template);
        // Identifiers in the code pane are masked in both texts, so that they alone cannot make
        // the panes differ.
        QCOMPARE(maskGuids(live.Code), maskGuids(copy.Code));
        QCOMPARE(live.SQL, copy.SQL);
    }

    // Every statement of the SQL pane runs, with typed sample values in
    // place of its parameters, inside a transaction rolled back: the
    // tables' (those that others reference first, the deletes last in the
    // opposite order), then the views'.  The Pascal constants, their
    // placeholders filled with the same values in order, are the same
    // statements.
    void statementsRun() {
        auto c = m_server.connect(kDatabase);
        // The tests need rows(), which runs any statement, and that is a member of the ODBC
        // catalogue. The cast to a reference throws if the connection had another kind of
        // catalogue.
        auto& live = dynamic_cast<OdbcCatalogue&>(c->catalogue());
        const QString schema = QStringLiteral("dbo");
        QStringList order; // referenced tables before those that reference them
        // Each pass moves the tables whose references are settled from left to order. With Orders
        // pointing to Customers, Customers goes first and Orders follows once it has gone. The
        // inner loop walks a copy, because left shrinks under it.
        for (QStringList left = live.objectNames(schema, ObjectKind::TablesAndSynonyms); !left.isEmpty();) {
            const qsizetype before = left.size();
            for (const QString& t : QStringList(left)) {
                bool ready = true;
                // A key is settled when it points to its own table or to one no longer in left.
                // That also holds for a table that was never in the list, such as one of another
                // schema.
                for (const ForeignKeyRow& fk : live.foreignKeys(schema, t))
                    ready &= fk.PKEY_TABLE_NAME.compare(t, Qt::CaseInsensitive) == 0 ||
                             !left.contains(fk.PKEY_TABLE_NAME, Qt::CaseInsensitive);
                if (ready) {
                    order << t;
                    left.removeAll(t);
                }
            }
            // A pass that places no table would repeat for ever, so it ends the test instead.
            QVERIFY2(left.size() < before, "foreign keys in a circle");
        }
        const QStringList views = live.objectNames(schema, ObjectKind::Views);
        QStringList tableStatements, tableDeletes, viewStatements;
        for (const QString& object : order + views) {
            const Panes panes = documentLive(schema, QString(), QString(), {object});
            QList<ColumnRow> columns = live.columns(schema, object);
            // A column's parameter is its Pascal member's name ("Note.Text" -> Note_Text).
            QHash<QString, QString> parameterOf;
            // The member names match the columns by position, so they must be taken before the
            // columns are sorted below. After that the map finds them by column name.
            const QStringList members = pascalMemberNames(columns);
            for (int i = 0; i < columns.size(); ++i)
                parameterOf.insert(columns.at(i).COLUMN_NAME, members.at(i));
            // Longer names first, so that ":Id" never takes the start of ":IdCard".
            std::sort(columns.begin(), columns.end(), [&](const ColumnRow& a, const ColumnRow& b) {
                return parameterOf.value(a.COLUMN_NAME).size() > parameterOf.value(b.COLUMN_NAME).size();
            });
            // The parameter markers of a text in order: (position, length,
            // column; -1 for a format placeholder).
            const auto markers = [&](const QString& text) {
                // The map is ordered by position, so walking it goes through the text from start
                // to end, in whatever order the markers were found.
                QMap<qsizetype, QPair<qsizetype, int>> found;
                for (int i = 0; i < columns.size(); ++i) {
                    const QString marker = QLatin1Char(':') + parameterOf.value(columns.at(i).COLUMN_NAME);
                    // With IdCard handled first, ":IdCard" at position 10 is already taken. The
                    // search for ":Id" finds position 10 as well and passes over it, as the marker
                    // belongs to the longer name.
                    for (qsizetype at = text.indexOf(marker); at >= 0; at = text.indexOf(marker, at + 1))
                        if (!found.contains(at))
                            found.insert(at, {marker.size(), i});
                }
                static const QRegularExpression format(QStringLiteral("%[ds]"));
                // A placeholder such as %d is two characters long and does not tell its column.
                // The -1 is never looked up: the constant's values are taken from the order found
                // in the statement.
                for (auto it = format.globalMatch(text); it.hasNext();) {
                    const auto m = it.next();
                    found.insert(m.capturedStart(), {2, -1});
                }
                return found;
            };
            // The index refers to columns as sorted above, the same order in which markers()
            // numbers them.
            const auto sample = [&](int column) {
                return sampleOf(columns.at(column).COLUMN_DATATYPE, columns.at(column).COLUMN_TYPENAME);
            };
            const QHash<QString, QString> constants = pascalConstants(panes.Code);
            for (const QString& statement : statementsOf(panes.SQL)) {
                if (statement.startsWith(QLatin1String("EXEC sp_addextendedproperty")))
                    continue; // see descriptionScriptsStore
                // Replacing from the last marker back to the first keeps the earlier positions
                // valid, since a sample rarely has the marker's length. Putting each column at the
                // front of columnOrder gives the list the order of the text again.
                const auto inStatement = markers(statement);
                QString sql = statement;
                QList<int> columnOrder;
                for (auto it = inStatement.end(); it != inStatement.begin();) {
                    --it;
                    sql.replace(it.key(), it->first, sample(it->second));
                    columnOrder.prepend(it->second);
                }
                // The first word of the statement chooses the constant's prefix. Whatever is not a
                // SELECT, INSERT or UPDATE is taken to be a DELETE.
                const char* prefix = statement.startsWith(QLatin1String("SELECT")) ? "sqlSel_"
                                     : statement.startsWith(QLatin1String("INSERT")) ? "sqlIns_"
                                     : statement.startsWith(QLatin1String("UPDATE")) ? "sqlUpd_"
                                                                                      : "sqlDel_";
                // The constant's name is asked from PascalUnit instead of being joined here,
                // because an object's name need not be a valid Pascal identifier as it stands.
                QString constant = constants.value(PascalUnit().declare(QLatin1String(prefix), object));
                QVERIFY2(!constant.isEmpty(), qPrintable(object + QLatin1Char(' ') + prefix));
                const auto inConstant = markers(constant);
                // The loop below counts columnOrder down once for each marker, so equal numbers
                // are needed before it starts.
                QCOMPARE(inConstant.size(), inStatement.size());
                int k = int(columnOrder.size());
                // Again from the end, with k going down alongside: the last marker of the constant
                // gets the value of the last marker of the statement, and so on to the first.
                for (auto it = inConstant.end(); it != inConstant.begin();) {
                    --it;
                    constant.replace(it.key(), it->first, sample(columnOrder.at(--k)));
                }
                // The constant may break its lines elsewhere than the pane does, so the two are
                // compared with their whitespace folded.
                QCOMPARE(folded(constant), folded(sql));
                // The deletes are kept apart, because they may run only after all the inserts and
                // in the opposite order of tables. Views are tried one statement at a time further
                // down.
                QStringList& into = views.contains(object) ? viewStatements
                                    : sql.startsWith(QLatin1String("DELETE")) ? tableDeletes
                                                                               : tableStatements;
                into << sql;
            }
        }
        // Returns the error text, or an empty text when the statement ran. That way the caller can
        // roll back before it reports the failure.
        const auto run = [&](const QString& sql) {
            try {
                live.rows(sql);
                return QString();
            } catch (const std::exception& e) {
                return messageOf(e);
            }
        };
        // One transaction covers all table statements, so a row inserted into a referenced table
        // is there for the tables that point to it.
        live.rows(QStringLiteral("BEGIN TRANSACTION"));
        // The tables were collected with the referenced ones first. Reversed, the rows that point
        // to others go before the rows they point to.
        std::reverse(tableDeletes.begin(), tableDeletes.end());
        for (const QString& sql : tableStatements + tableDeletes) {
            const QString failure = run(sql);
            if (!failure.isEmpty()) {
                // The failure may already have ended the transaction, and a plain ROLLBACK would
                // then be an error of its own. The count is tested for that reason.
                run(QStringLiteral("IF @@TRANCOUNT > 0 ROLLBACK TRANSACTION"));
                QFAIL(qPrintable(sql + QLatin1Char('\n') + failure));
            }
        }
        live.rows(QStringLiteral("ROLLBACK TRANSACTION"));
        // Guards against a run that found hardly any statements and so had nothing to fail on.
        QVERIFY(tableStatements.size() + tableDeletes.size() > 20);
        // A view that aggregates takes no INSERT, UPDATE or DELETE, on any
        // server: its writing statements are refused, the others run.
        for (const QString& sql : viewStatements) {
            // Only the view vOrderTotals aggregates, and reading it is allowed; only its writing
            // statements are expected to fail.
            const bool refused = sql.contains(QLatin1String("[vOrderTotals]"), Qt::CaseInsensitive) &&
                                 !sql.startsWith(QLatin1String("SELECT"));
            // Each statement has a transaction of its own, so one that is refused does not disturb
            // the next.
            live.rows(QStringLiteral("BEGIN TRANSACTION"));
            const QString failure = run(sql);
            run(QStringLiteral("IF @@TRANCOUNT > 0 ROLLBACK TRANSACTION"));
            // Passes when a statement ran and was meant to, or failed and was meant to. A refusal
            // that does not come counts as a failure too.
            QVERIFY2(failure.isEmpty() != refused, qPrintable(sql + QLatin1Char('\n') + failure));
        }
        // The Shop script puts no customers in, so a count of zero shows that the rollbacks took
        // the sample rows away.
        QCOMPARE(live.rows(QStringLiteral("SELECT COUNT(*) FROM dbo.Customers")).value(0).value(0).toInt(), 0);
    }

    // The call script of every procedure and function runs with sample
    // arguments, inside a transaction rolled back.
    void callScriptsRun() {
        auto c = m_server.connect(kDatabase);
        auto& live = dynamic_cast<OdbcCatalogue&>(c->catalogue());
        int ran = 0;
        for (const QString& schema : {QStringLiteral("dbo"), QStringLiteral("sales")}) {
            for (const RoutineRow& r : live.routines(schema)) {
                // The pattern is the routine's own name, so the SQL pane holds the script of this
                // one call.
                const Panes panes = documentLive(schema, QString(), QString(), {r.SPECIFIC_NAME});
                // The call: every line before the description scripts.
                QStringList call;
                for (const QString& line : panes.SQL) {
                    if (line.startsWith(QLatin1String("EXEC sp_addextendedproperty")))
                        break;
                    call << line;
                }
                QString script;
                // Finds the variables the script declares, with the type as the rest of the line.
                // The second pattern finds the places left for arguments, written as name and type
                // in angle brackets.
                static const QRegularExpression declare(QStringLiteral("^DECLARE (@\\w+) (.+)$"));
                static const QRegularExpression argument(QStringLiteral("<(@\\w+), ([^>]+)>"));
                for (const QString& line : call) {
                    script += line + QStringLiteral("\r\n");
                    const auto m = declare.match(line);
                    // A declared variable gets its value on the next line: after "DECLARE @Total
                    // decimal(18,2)" comes "SET @Total = 1.5;". @RC is left alone, since the call
                    // itself fills it with the return code.
                    if (m.hasMatch() && m.captured(1) != QLatin1String("@RC"))
                        script += QStringLiteral("SET %1 = %2;\r\n")
                                      .arg(m.captured(1), sampleOfTypeText(m.captured(2)));
                }
                // Each replacement moves what follows, so the search starts over every time. It
                // ends because no sample contains an angle bracket followed by @; "<@CustomerId,
                // int>" simply becomes 1.
                for (auto m = argument.match(script); m.hasMatch(); m = argument.match(script))
                    script.replace(m.capturedStart(), m.capturedLength(), sampleOfTypeText(m.captured(2)));
                try {
                    // The customer gets Id 1, the same value that sampleOf gives for whole
                    // numbers, so a call that looks up a customer by number finds this one.
                    live.rows(QStringLiteral("BEGIN TRANSACTION"));
                    // The customer the calls name.
                    live.rows(QStringLiteral("INSERT INTO dbo.Customers (Id, Name) VALUES (1, N'x')"));
                    live.rows(script);
                    live.rows(QStringLiteral("ROLLBACK TRANSACTION"));
                } catch (const std::exception& e) {
                    // The rollback comes before QFAIL, which leaves the function at once and would
                    // leave the transaction open.
                    live.rows(QStringLiteral("IF @@TRANCOUNT > 0 ROLLBACK TRANSACTION"));
                    QFAIL(qPrintable(QStringLiteral("%1.%2:\n%3\n%4").arg(schema, r.SPECIFIC_NAME, script, messageOf(e))));
                }
                ++ran;
            }
        }
        // The sample's two schemas have five routines together. A fixed number shows when one is
        // no longer listed; adding a routine to the sample means changing it.
        QCOMPARE(ran, 5);
    }

    // The description scripts of a run store the chosen property on each
    // object's own level-1 type and member: read back through
    // sys.extended_properties they are the texts the file gave, line breaks
    // and quotes included.
    void descriptionScriptsStore() {
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("d.ini"));
        // The doubled backslash makes the two-character mark \n in the file, not a line break. The
        // Name line adds a column text with both kinds of quotes.
        writeTextLines(ini, {"[Customers]", "_Description=Buyers\\nof the shop", "_Checked=1",
                             "Name=O'Neil's \"name\"", "[vOrderTotals]",
                             "_Description=Totals per customer", "_Checked=1",
                             "[CustomerBalance]", "_Description=What a customer owes", "_Checked=1",
                             "[GetOrders]", "_Description=Orders of a customer", "_Checked=1"});
        // A property name used by this test alone, so the sp_addextendedproperty calls cannot meet
        // a value that is already stored.
        const QString property = QStringLiteral("DoxteraTest");
        const Panes panes = documentLive(QStringLiteral("dbo"), property, ini, {});
        auto c = m_server.connect(kDatabase);
        auto& live = dynamic_cast<OdbcCatalogue&>(c->catalogue());
        live.rows(QStringLiteral("BEGIN TRANSACTION"));
        int stored = 0;
        for (const QString& line : panes.SQL) {
            // The pane holds the objects' other statements too. Each description script is one
            // line, so a line can be run as it is.
            if (!line.startsWith(QLatin1String("EXEC sp_addextendedproperty")))
                continue;
            live.rows(line);
            ++stored;
        }
        const auto read = [&](const QString& object, const QString& column) {
            // The property and the object are bound as parameters, while the column goes into the
            // text. A minor_id of 0 is the object itself; for a column it is the number that
            // COLUMNPROPERTY gives.
            const auto rows = live.rows(
                QStringLiteral("SELECT CAST(CAST(ep.value AS nvarchar(max)) AS ntext), o.type FROM "
                               "sys.extended_properties ep JOIN sys.objects o ON o.object_id = "
                               "ep.major_id WHERE ep.class = 1 AND ep.name = ? AND o.name = ? AND "
                               "ep.minor_id = %1")
                    .arg(column.isEmpty() ? QStringLiteral("0")
                                          : QStringLiteral("COLUMNPROPERTY(o.object_id, '%1', 'ColumnId')")
                                                .arg(column)),
                {property, object});
            // No row gives an empty list, which the last check relies on. The type is a code of
            // two characters padded with a blank, such as "U ", so it is trimmed.
            return rows.isEmpty() ? QStringList() : QStringList{rows.first().value(0).toString(),
                                                                rows.first().value(1).toString().trimmed()};
        };
        // The script keeps the line-break mark as it is.
        QCOMPARE(read("Customers", QString()), (QStringList{"Buyers\\nof the shop", "U"}));
        QCOMPARE(read("Customers", "Name"), (QStringList{"O'Neil's \"name\"", "U"}));
        // The second item is the server's type code: V for a view, FN for a scalar function, P for
        // a procedure. It shows that the script named the right kind of object.
        QCOMPARE(read("vOrderTotals", QString()), (QStringList{"Totals per customer", "V"}));
        QCOMPARE(read("CustomerBalance", QString()), (QStringList{"What a customer owes", "FN"}));
        QCOMPARE(read("GetOrders", QString()), (QStringList{"Orders of a customer", "P"}));
        // Everything was stored inside the transaction, so the shared database is as it was
        // before.
        live.rows(QStringLiteral("ROLLBACK TRANSACTION"));
        // Four object descriptions and the text of the column Name make five.
        QCOMPARE(stored, 5);
        QCOMPARE(read("Customers", QString()), QStringList());
    }

    // Description texts kept whole on every path: written to the server,
    // read live, snapshot, pulled into the file, compared: nothing to push.
    void descriptionValues_data() {
        QTest::addColumn<QString>("value"); // as the server stores it
        // Ends in two letters of its own, so a text cut short anywhere would differ.
        QTest::newRow("7,002 characters") << QString(7000, QLatin1Char('x')) + "YZ";
        QTest::newRow("padded") << "  padded  ";
        QTest::newRow("tabs") << "\tTabbed\t";
        QTest::newRow("CR LF") << "one\r\ntwo";
        QTest::newRow("lone CR") << "one\rtwo";
        QTest::newRow("markup") << "<b>bold</b> & <script>x</script>";
        QTest::newRow("quotes") << "'quoted' \"twice\"";
        QTest::newRow("non-Latin") << QString::fromUtf8("Grüße € 日本");
    }
    void descriptionValues() {
        QFETCH(QString, value);
        const QString property = QStringLiteral("DoxteraValue");
        auto c = m_server.connect(kDatabase);
        auto& live = dynamic_cast<OdbcCatalogue&>(c->catalogue());
        // Removes a value left by an earlier row that failed before its last step. Without this
        // the add below would be refused, and one failing row would bring down the next.
        live.rows(QStringLiteral("IF EXISTS (SELECT 1 FROM sys.extended_properties WHERE name = N'%1') "
                                 "EXEC sp_dropextendedproperty N'%1', N'schema', N'dbo', N'table', "
                                 "N'Products', N'column', N'Name'")
                      .arg(property));
        // A varchar value where it can be one: a property holds 7,500 bytes.
        bool ascii = true;
        // As nvarchar the row of 7,002 characters would take 14,004 bytes and not fit; as varchar
        // it takes 7,002. One character beyond ASCII is enough to need the N form.
        for (const QChar ch : value)
            ascii &= ch.unicode() < 128;
        // Quotes are doubled only here, for the literal. The value itself stays unchanged for the
        // comparisons below.
        const QString literal = (ascii ? QString() : QStringLiteral("N")) + QLatin1Char('\'') +
                                QString(value).replace(QLatin1Char('\''), QStringLiteral("''")) +
                                QLatin1Char('\'');
        try {
            live.rows(QStringLiteral("EXEC sp_addextendedproperty N'%1', %2, N'schema', N'dbo', "
                                     "N'table', N'Products', N'column', N'Name'")
                          .arg(property, literal));
        } catch (const std::exception& e) {
            QFAIL(qPrintable(messageOf(e)));
        }
        // Live, as marked text.
        QString column; // as the server names it
        // The descriptions are looked up by column name exactly as the server writes it, which may
        // be in lower case, so that spelling is found first.
        for (const ColumnRow& c : live.columns("dbo", "Products"))
            if (c.COLUMN_NAME.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0)
                column = c.COLUMN_NAME;
        QCOMPARE(live.columnDescriptions("dbo", "Products", property).value(column), markLineBreaks(value));
        // The snapshot holds it as stored.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("s.json"));
        writeSnapshot(live, m_server.server, kDatabase, {property}, path);
        // The expected text is the value as JSON writes it. Wrapped in an array it becomes
        // ["..."], and taking off the first and last character leaves the quoted string with its
        // escapes.
        QVERIFY(QString::fromUtf8(QJsonDocument(readJson(path)).toJson()).contains(
            QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact)).mid(1).chopped(1)));
        // Pulled into a file, read back, compared: the same.
        const QString ini = dir.filePath(QStringLiteral("d.ini"));
        // Opens the file anew for each call, so the second inventory sees what the pull has
        // written.
        const auto inventory = [&] {
            const auto file = OpenDescFile(ini);
            return describeSchema(live, "dbo", property, file.get());
        };
        // Fills the file, which does not exist yet, from the live texts. The loop after it then
        // reads both sides again and expects them to agree.
        pullIntoFile(ini, compareDescriptions(inventory()), false);
        for (const SyncItem& item : compareDescriptions(inventory()))
            QVERIFY2(item.state == SyncState::Same, qPrintable(item.object + '.' + item.member));
        // Takes the value away again, so the next row can add its own.
        live.rows(QStringLiteral("EXEC sp_dropextendedproperty N'%1', N'schema', N'dbo', N'table', "
                                 "N'Products', N'column', N'Name'")
                      .arg(property));
    }

    // Sync on the live server: pull, edit, a push script run twice changes
    // nothing the second time, an apply with a failing statement leaves the
    // database as it was, and a pull after a good apply finds nothing new.
    void syncRoundTrip() {
        // Unlike the tests with a property of their own, this one changes the sample's real
        // descriptions. That is why it has to put them back at the end.
        const QString property = QStringLiteral("MS_Description");
        auto c = m_server.connect(kDatabase);
        auto& live = dynamic_cast<OdbcCatalogue&>(c->catalogue());
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("d.ini"));
        // Reads the file and the database again at every call, so each step below is judged by
        // what is really stored by then.
        const auto items = [&] {
            const auto file = OpenDescFile(ini);
            return compareDescriptions(describeSchema(live, "dbo", property, file.get()));
        };
        // The file is new, so all descriptions of dbo are pulled; a sample with hardly any would
        // prove little.
        QVERIFY(pullIntoFile(ini, items(), false) > 10);
        for (const SyncItem& item : items())
            QCOMPARE(item.state, SyncState::Same);
        // Edit: one changed, one new.
        QStringList lines = readTextLines(ini);
        // The key is matched without regard to case, because the pull may write column names as
        // the server spells them.
        for (QString& line : lines)
            if (line.startsWith(QLatin1String("Email="), Qt::CaseInsensitive))
                line = QStringLiteral("Email=Where we write.");
        writeTextLines(ini, lines);
        TextShape shape;
        // Adds a key to the section Products without touching the rest of the file; shape takes
        // the form of the file from the read to the write.
        writeLinesWithShape(ini, setSectionKeys(readLinesWithShape(ini, shape), {{"Products", {{"Photo", "A picture"}}, {}}}), shape);
        const QStringList statements = pushStatements(items(), "dbo", property, false);
        // One statement for the changed Email and one for the new Photo. Texts that are in step
        // give none.
        QCOMPARE(statements.size(), 2);
        // A failing third statement: nothing of the first two stays.
        const QStringList failing = statements + QStringList{
            "EXEC sp_updateextendedproperty N'MS_Description', N'x', N'schema', N'dbo', N'table', "
            "N'NoSuchTable'"};
        // The first two statements are good, and only the third names a table that does not exist.
        // It therefore fails after work has been done that must be undone.
        QVERIFY_THROWS_EXCEPTION(dox::Error, applyStatements(live, failing));
        // Still two statements to push, so neither of the first two has stayed in the database.
        QCOMPARE(pushStatements(items(), "dbo", property, false).size(), 2);
        // The script twice: the second run changes nothing.
        const QStringList script = pushScript(statements);
        // The script is sent as one text, with its lines joined, as a user would run it.
        live.rows(script.join(QStringLiteral("\r\n")));
        QVERIFY(pushStatements(items(), "dbo", property, false).isEmpty());
        live.rows(script.join(QStringLiteral("\r\n")));
        QVERIFY(pushStatements(items(), "dbo", property, false).isEmpty());
        // After the push the file and the database agree, so a pull has nothing to write.
        QCOMPARE(pullIntoFile(ini, items(), false), 0);
        // Back as the script made it.
        applyStatements(live, {"EXEC sp_updateextendedproperty N'MS_Description', N'Contact address.\r\n"
                               "Unique when given.', N'schema', N'dbo', "
                               "N'table', N'Customers', N'column', N'Email'",
                               "EXEC sp_dropextendedproperty N'MS_Description', N'schema', N'dbo', "
                               "N'table', N'Products', N'column', N'Photo'"});
    }

    // A server that cannot store properties of parameters (the engine) has
    // them left out of the push, and the rest goes through.
    void unsupportedParametersSkipped() {
        auto c = m_server.connect(kDatabase);
        auto& live = dynamic_cast<OdbcCatalogue&>(c->catalogue());
        // Told from the version text, so the test also holds on a server that does store these
        // properties. The expected numbers below depend on it.
        const bool refuses = live.serverVersion().startsWith(QLatin1String("Babelfish"));
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("d.ini"));
        // Two texts for one procedure: its own, and one for its parameter @CustomerId.
        writeTextLines(ini, {"[GetOrders]", "_Description=Orders of one customer",
                             "@CustomerId=The buyer, from the file."});
        const QString property = QStringLiteral("DoxteraSkip");
        const auto file = OpenDescFile(ini);
        QList<SyncItem> items = compareDescriptions(describeSchema(live, "dbo", property, file.get()));
        // Marks the items in the list itself and returns how many it marked. It must come before
        // pushStatements, which leaves the marked ones out.
        QCOMPARE(markUnsupported(items, live, "dbo"), refuses ? 1 : 0);
        const QStringList statements = pushStatements(items, "dbo", property, false);
        QCOMPARE(statements.size(), refuses ? 1 : 2);
        try {
            applyStatements(live, statements);
        } catch (const std::exception& e) {
            QFAIL(qPrintable(messageOf(e)));
        }
        const auto after = compareDescriptions(describeSchema(live, "dbo", property, file.get()));
        // Only the procedure's own text is checked, told by its empty member type. Where the
        // parameter was left out, its item cannot be in step.
        for (const SyncItem& item : after)
            if (item.memberType.isEmpty() && item.object.compare("GetOrders", Qt::CaseInsensitive) == 0)
                QCOMPARE(item.state, SyncState::Same);
        live.rows(QStringLiteral("EXEC sp_dropextendedproperty N'DoxteraSkip', N'schema', N'dbo', "
                                 "N'procedure', N'GetOrders'"));
        // The parameter's property exists only where the server took it; dropping one that is not
        // there would be an error.
        if (!refuses)
            live.rows(QStringLiteral("EXEC sp_dropextendedproperty N'DoxteraSkip', N'schema', N'dbo', "
                                     "N'procedure', N'GetOrders', N'parameter', N'@CustomerId'"));
    }

    // doxtera-cli sync end to end on the server: --apply commits (a second
    // connection sees it), --push-script, --drop-missing, --pull --overwrite
    // and --check.
    void cliSyncEndToEnd() {
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("d.ini"));
        const QString property = QStringLiteral("DoxteraCli");
        // Runs the command with the arguments common to all steps plus the extra ones. The
        // property and the file stay the same throughout, so the steps build on each other.
        const auto sync = [&](const QStringList& extra) {
            QProcess cli;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("DOXTERA_PASSWORD"), m_server.password);
            cli.setProcessEnvironment(env);
            cli.start(QStringLiteral(DOXTERA_CLI),
                      QStringList{"sync", "-q", "-S", m_server.server, "-d", kDatabase, "-U",
                                  m_server.user, "--property", property, "--desc-file", ini} + extra);
            cli.waitForFinished(60000);
            return std::make_pair(cli.exitCode(), cli.readAllStandardError() + cli.readAllStandardOutput());
        };
        // What a fresh connection reads.
        const auto stored = [&](const QString& column) {
            // A new connection sees only what has been committed, so a value found here proves
            // that --apply did not leave its transaction open.
            auto other = m_server.connect(kDatabase);
            const auto texts = column.isEmpty()
                                   ? other->catalogue().objectDescriptions("dbo", property)
                                   : other->catalogue().columnDescriptions("dbo", "Customers", property);
            // Goes through all texts instead of asking by key, because the server may spell the
            // names in another case. An absent text gives an empty string.
            for (auto it = texts.cbegin(); it != texts.cend(); ++it)
                if (it.key().compare(column.isEmpty() ? QStringLiteral("Customers") : column,
                                     Qt::CaseInsensitive) == 0)
                    return it.value();
            return QString();
        };
        writeTextLines(ini, {"[Customers]", "_Description=Buyers", "Name=Their name"});
        // With --check the exit code is the answer: 3 when the file and the database differ, 0
        // when they are in step.
        QCOMPARE(sync({"--check"}).first, 3);
        auto r = sync({"--apply"});
        QVERIFY2(r.first == 0, r.second.constData());
        QCOMPARE(stored(QString()), QStringLiteral("Buyers"));
        QCOMPARE(stored(QStringLiteral("Name")), QStringLiteral("Their name"));
        QCOMPARE(sync({"--check"}).first, 0);

        writeTextLines(ini, {"[Customers]", "_Description=Buyers", "Name=New name"});
        const QString script = dir.filePath(QStringLiteral("push.sql"));
        QCOMPARE(sync({"--push-script", script}).first, 0);
        // Only the column's text was changed in the file, so the script holds one update and
        // nothing for the table's own description.
        QCOMPARE(QString::fromUtf8(readFile(script)).count(QStringLiteral("sp_updateextendedproperty")), 1);

        // The Name line is gone from the file while the database still has a text for that column.
        // This is the case --drop-missing is for.
        writeTextLines(ini, {"[Customers]", "_Description=Buyers"});
        r = sync({"--apply", "--drop-missing"});
        QVERIFY2(r.first == 0, r.second.constData());
        QCOMPARE(stored(QStringLiteral("Name")), QString());

        auto c = m_server.connect(kDatabase);
        // Changes the text behind the file's back, so that the two sides now hold different values
        // for the same object.
        dynamic_cast<OdbcCatalogue&>(c->catalogue())
            .rows(QStringLiteral("EXEC sp_updateextendedproperty N'DoxteraCli', N'From the database', "
                                 "N'schema', N'dbo', N'table', N'Customers'"));
        QCOMPARE(sync({"--pull"}).first, 0); // differing values stay without --overwrite
        QCOMPARE(OpenDescFile(ini)->value("Customers", "_Description"), QStringLiteral("Buyers"));
        QCOMPARE(sync({"--pull", "--overwrite"}).first, 0);
        QCOMPARE(OpenDescFile(ini)->value("Customers", "_Description"), QStringLiteral("From the database"));
        QCOMPARE(sync({"--check"}).first, 0);
        // Only the table's own property is left to drop; that of the column Name went with
        // --drop-missing.
        dynamic_cast<OdbcCatalogue&>(c->catalogue())
            .rows(QStringLiteral("EXEC sp_dropextendedproperty N'DoxteraCli', N'schema', N'dbo', "
                                 "N'table', N'Customers'"));
    }

    // A migration (a column added, a type changed, an index dropped, a
    // procedure added) between a snapshot and the live database: the change
    // report lists exactly those.
    void changeReportAfterMigration() {
        QTemporaryDir dir;
        const QString before = dir.filePath(QStringLiteral("before.json"));
        auto c = m_server.connect(kDatabase);
        auto& live = dynamic_cast<OdbcCatalogue&>(c->catalogue());
        // The snapshot must be written before the migration, since it is the old side of the
        // comparison.
        writeSnapshot(live, m_server.server, kDatabase, {"MS_Description"}, before);
        // QFAIL returns from the lambda only. The failure is recorded and the test goes on, so the
        // steps that undo the migration still come to run.
        const auto run = [&](const QString& script) {
            try {
                runScript(*c, script);
            } catch (const std::exception& e) {
                QFAIL(qPrintable(messageOf(e)));
            }
        };
        // One change of each kind, spread over two schemas. GO ends each batch, which CREATE
        // PROCEDURE needs, as it must be the first statement of its batch.
        run(QStringLiteral("ALTER TABLE dbo.Orders ADD Coupon nvarchar(20) NULL\nGO\n"
                           "ALTER TABLE sales.Regions ALTER COLUMN Name nvarchar(80)\nGO\n"
                           "DROP INDEX IX_Orders_Date ON dbo.Orders\nGO\n"
                           "CREATE PROCEDURE dbo.Archive @Before date AS SELECT 1\nGO\n"));
        SnapshotCatalogue old(before);
        // The two sides are of different kinds here, a snapshot and a live catalogue, and are
        // handed over in the same way.
        const DiffReport report = compareCatalogues({&old, nullptr, "before"}, {&live, nullptr, "after"}, {});
        QStringList found;
        // Everything is folded to lower case and names are cut to 14 characters. That is the exact
        // length of ix_orders_date, so what the engine adds behind an index's name falls away.
        for (const Change& ch : report.changes)
            found << QStringLiteral("%1.%2 %3 %4").arg(ch.schema, ch.object, ch.part, ch.change).toLower() +
                         (ch.name.isEmpty() ? QString() : QLatin1Char(' ') + ch.name.left(14).toLower());
        // The order of the changes is not what this test is about, so the lines are sorted before
        // they are compared.
        found.sort();
        QCOMPARE(found, (QStringList{"dbo.archive object added", "dbo.orders column added coupon",
                                     "dbo.orders index removed ix_orders_date",
                                     "sales.regions column changed name"}));
        // Undoes each step of the migration, because the database is shared. The index has to come
        // back with the same two columns as in the sample.
        run(QStringLiteral("DROP PROCEDURE dbo.Archive\nGO\n"
                           "CREATE INDEX IX_Orders_Date ON dbo.Orders (OrderDate, ShipDate)\nGO\n"
                           "ALTER TABLE sales.Regions ALTER COLUMN Name nvarchar(50)\nGO\n"
                           "ALTER TABLE dbo.Orders DROP COLUMN Coupon\nGO\n"));
    }

    // A computed column written with ISNULL makes the engine refuse to read
    // defaults through an outer join and any computed column's expression
    // of that table: defaults and identity columns are read all the same,
    // and the computed columns the server can show are shown; what it
    // cannot show is said, object by object.
    void computedColumnWithIsnull_data() {
        QTest::addColumn<bool>("setBased");
        QTest::newRow("schema at once") << true;
        QTest::newRow("object by object") << false;
    }
    void computedColumnWithIsnull() {
        QFETCH(bool, setBased);
        // The database is made in the first row only, and the second row reads the same one. The
        // second row therefore cannot be run by itself.
        if (QTest::currentDataTag() == QLatin1String("schema at once"))
            makeDatabase(isnullDatabase(), QStringLiteral(
                "CREATE DATABASE x;\nGO\nUSE x;\nGO\n"
                "CREATE TABLE dbo.Charges (Id int IDENTITY(10, 2) NOT NULL PRIMARY KEY, "
                "Amount money NULL DEFAULT 0, Fee AS ISNULL(Amount, 0))\nGO\n"
                "CREATE TABLE dbo.Plain (Id int IDENTITY(1, 1) NOT NULL PRIMARY KEY, "
                "Qty int NOT NULL DEFAULT 5, Twice AS (Qty * 2))\nGO\n"));
        auto c = m_server.connect(isnullDatabase());
        auto& live = dynamic_cast<OdbcCatalogue&>(c->catalogue());
        // Chooses between the statements that read a whole schema and the reads for each object.
        // Both ways must give the same results below.
        live.setSetBased(setBased);
        live.readDetails(true);
        // Names the tables of interest before anything is read; the reads below happen between
        // this call and endBatch().
        live.beginBatch("dbo", "MS_Description", {"Charges", "Plain"});
        // Writes each listed column as one short text, for example "id identity 10 2", so the
        // whole result can be compared at once. A table without details gives an empty list.
        const auto detailsOf = [&](const char* table) {
            QStringList out;
            for (const ColumnDetail& d : live.details("dbo", table).value_or(ObjectDetails()).columns)
                out << (d.identity ? QStringLiteral("%1 identity %2 %3").arg(d.column.toLower(), d.seed, d.increment)
                                   : QStringLiteral("%1 computed").arg(d.column.toLower()));
            return out;
        };
        // Fee is missing, because the engine does not give the expression of a computed column in
        // this table. The identity of the same table must be there all the same.
        QCOMPARE(detailsOf("Charges"), QStringList{"id identity 10 2"});
        // Plain has no ISNULL, so its computed column must be shown in spite of the trouble with
        // Charges.
        QCOMPARE(detailsOf("Plain"), (QStringList{"id identity 1 1", "twice computed"}));
        QCOMPARE(withoutParentheses(live.columnDefaults("dbo", "Charges").value("amount")), QStringLiteral("0"));
        QCOMPARE(withoutParentheses(live.columnDefaults("dbo", "Plain").value("qty")), QStringLiteral("5"));
        live.endBatch();
        const QStringList warnings = live.takeWarnings();
        // Exactly one warning for the table is expected, so neither silence nor a repeated message
        // passes. The schema in front of the name is optional, as the two ways of reading may word
        // it differently.
        QVERIFY2(warnings.filter(QRegularExpression(QStringLiteral("computed columns of \"(dbo\\.)?charges\" could not be read"),
                                                    QRegularExpression::CaseInsensitiveOption))
                         .size() == 1,
                 qPrintable(warnings.join('\n')));
    }

    // AdventureWorks' schema, as the engine takes it: every command works on
    // every schema, and a snapshot of it documents as the live database does.
    void adventureWorksEveryCommand() {
        // The script lies beside the kit and not in the repository, so its absence skips this test
        // and does not fail it.
        if (!QFileInfo::exists(kAdventureWorksScript))
            QSKIP(qPrintable(QStringLiteral("No AdventureWorks schema at %1").arg(kAdventureWorksScript)));
        QFile script(kAdventureWorksScript);
        QVERIFY(script.open(QIODevice::ReadOnly));
        try {
            // The lines put in front give makeDatabase the two names to replace. The x is only a
            // placeholder.
            makeDatabase(adventureWorks(), QStringLiteral("CREATE DATABASE x;\nGO\nUSE x;\nGO\n") +
                                               QString::fromUtf8(script.readAll()));
        } catch (const std::exception& e) {
            QFAIL(qPrintable(messageOf(e)));
        }
        QTemporaryDir dir;
        // The arguments that point a command at the live database. fromSnapshot below does the
        // same for the file, so a command can be run on either by changing the list.
        const QStringList server{"-S", m_server.server, "-d", adventureWorks(), "-U", m_server.user};
        const QString snapshot = dir.filePath(QStringLiteral("aw.json"));
        auto r = runCli(m_server, QStringList{"snapshot"} + server + QStringList{"-o", snapshot});
        QVERIFY2(r.first == 0, r.second.constData());
        // Success alone is not enough: the command must also say that part of the schema had to be
        // read in another way.
        QVERIFY2(r.second.contains("could not be read in one statement"), r.second.constData());
        const QStringList fromSnapshot{"-d", snapshot};
        // Every schema documents and publishes from the snapshot that read
        // them all live; Sales (computed columns the engine cannot show,
        // triggers) is documented, measured, synced and compared live too.
        const QStringList run{"document", "-q", "--all", "--details", "--schema"};
        // Each schema gets a folder of its own, named after it. The one for Sales is read again
        // below.
        for (const char* schema : {"dbo", "HumanResources", "Person", "Production", "Purchasing", "Sales"}) {
            r = runCli(m_server, run + QStringList{QLatin1String(schema), "-o", dir.filePath(QLatin1String(schema))} +
                                     fromSnapshot);
            QVERIFY2(r.first == 0, r.second.constData());
        }
        const QString live = dir.filePath(QStringLiteral("live"));
        r = runCli(m_server, run + QStringList{"Sales", "-o", live} + server);
        QVERIFY2(r.first == 0, r.second.constData());
        // The page from the snapshot is the live one.
        const auto page = [](const QString& folder) {
            // Expects exactly one page in the folder. None or several give an empty text, which
            // the check on the number of lines then catches.
            const QStringList files = QDir(folder).entryList({QStringLiteral("*.html")});
            return files.size() == 1 ? readFile(folder + QLatin1Char('/') + files.first()) : QByteArray();
        };
        const QList<QByteArray> fromLive = page(live).split('\n'),
                                fromSaved = page(dir.filePath(QStringLiteral("Sales"))).split('\n');
        QVERIFY(fromLive.size() > 10);
        // Compares line by line so that a failure names the first differing line; the sizes are
        // compared afterwards to find lines missing at the end.
        for (int i = 0; i < qMin(fromLive.size(), fromSaved.size()); ++i)
            QVERIFY2(fromLive.at(i) == fromSaved.at(i),
                     qPrintable(QStringLiteral("line %1: live %2, snapshot %3")
                                    .arg(i + 1)
                                    .arg(QString::fromUtf8(fromLive.at(i)), QString::fromUtf8(fromSaved.at(i)))));
        QCOMPARE(fromSaved.size(), fromLive.size());
        // A key to a table of another schema names it with its schema and
        // links nowhere (the page has no section for it).
        const QByteArray salesPage = page(live).toLower();
        // The page was folded to lower case above, so the texts looked for are in lower case as
        // well.
        QVERIFY(salesPage.contains("businessentityid->person.person.businessentityid"));
        QVERIFY(!salesPage.contains("href=#person>"));
        r = runCli(m_server, QStringList{"coverage", "--schema", "Sales"} + server);
        QVERIFY2(r.first == 0, r.second.constData());
        // The description file the run wrote is in step with the database.
        const QStringList ini = QDir(live).entryList({QStringLiteral("*.ini")});
        // The file's name is not known here, so there must be just one to choose from.
        QCOMPARE(ini.size(), 1);
        // An exit code of 0 from --check means that nothing differs between that file and the live
        // database.
        r = runCli(m_server, QStringList{"sync", "--check", "--schema", "Sales", "--desc-file",
                                         live + QLatin1Char('/') + ini.first()} +
                                 server);
        QVERIFY2(r.first == 0, r.second.constData());
        // The findings are the same live and from the snapshot.
        const auto findings = [&](const QStringList& from) {
            // Keeps only the lines that start with the schema's name. Messages and summaries,
            // which may differ between a server and a file, stay out of the comparison.
            const auto run = runCli(m_server, QStringList{"lint", "--schema", "Sales"} + from);
            QStringList lines;
            for (const QByteArray& l : run.second.split('\n'))
                if (l.toLower().startsWith("sales."))
                    lines << QString::fromUtf8(l);
            return std::make_pair(run.first, lines);
        };
        const auto liveFindings = findings(server), savedFindings = findings(fromSnapshot);
        QCOMPARE(liveFindings.first, 0);
        // Two empty lists would be equal too, so the live run must have found something.
        QVERIFY(!liveFindings.second.isEmpty());
        QCOMPARE(savedFindings.second, liveFindings.second);
        r = runCli(m_server, QStringList{"publish", "-q", "-o", dir.filePath(QStringLiteral("site"))} + fromSnapshot);
        QVERIFY2(r.first == 0, r.second.constData());
        // The folder is named after the schema, and the engine may give that in either case. On a
        // file system that tells them apart, only one of the two exists.
        QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("site/sales/index.html"))) ||
                QFileInfo::exists(dir.filePath(QStringLiteral("site/Sales/index.html"))));
        // The old side is the snapshot and the new side is the database it was taken from. With
        // --fail-on-change any difference would show in the exit code.
        r = runCli(m_server, {"diff", "--fail-on-change", "--schema", "Sales", snapshot, "--new-server",
                              m_server.server, "--new-database", adventureWorks(), "-U", m_server.user});
        QVERIFY2(r.first == 0, r.second.constData());
        QVERIFY2(r.second.contains("0 structural changes"), r.second.constData());
    }

    // The server stopped in the middle of a run: the command line ends
    // with a message instead of hanging, and writes no output file.
    void serverStoppedMidRun() {
        // The kit's path is empty when the server was named from outside. Such a server is not the
        // suite's to stop.
        if (m_server.kit.isEmpty())
            QSKIP("Only where the suite started the engine itself.");
        // Not among the databases that cleanupTestCase drops, so this test drops it itself once
        // the server is back.
        const QString name = QStringLiteral("DoxteraEngineMany_") + kRun;
        try {
            // The 150 tables, made in a loop with dynamic SQL, keep the run going well beyond the
            // twentieth object, where the server is stopped.
            makeDatabase(name, QStringLiteral(
            "CREATE DATABASE x;\nGO\nUSE x;\nGO\n"
            "DECLARE @i int = 0, @sql nvarchar(400);\n"
            "WHILE @i < 150 BEGIN\n"
            "  SET @sql = N'CREATE TABLE dbo.T' + CAST(@i AS nvarchar(10)) + N' (Id int NOT NULL "
            "PRIMARY KEY, A nvarchar(20) NULL, B int NULL, C datetime NULL)';\n"
            "  EXEC (@sql);\n"
            "  SET @i = @i + 1;\nEND\n"));
        } catch (const std::exception& e) {
            QFAIL(qPrintable(messageOf(e)));
        }
        QTemporaryDir dir;
        QProcess cli;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DOXTERA_PASSWORD"), m_server.password);
        cli.setProcessEnvironment(env);
        // Progress and error messages arrive in one stream, so the loop below and the check for
        // the final message read the same text.
        cli.setProcessChannelMode(QProcess::MergedChannels);
        // Reading object by object makes sure that the server is still needed after the twentieth.
        // The query timeout of 20 seconds lies well within the 60 seconds the test later waits for
        // the end.
        cli.start(QStringLiteral(DOXTERA_CLI),
                  {"document", "-S", m_server.server, "-d", name, "-U", m_server.user, "--all",
                   "--per-object-reads", "--query-timeout", "20", "-o", dir.path()});
        QVERIFY(cli.waitForStarted());
        QElapsedTimer waited;
        waited.start();
        QByteArray said;
        // Ends when the message appears, after a minute, or when the program has stopped. The
        // search covers all output so far, so a message split between two reads is still found.
        while (!said.contains("Documenting object 20 of") && waited.elapsed() < 60000 &&
               cli.state() == QProcess::Running) {
            cli.waitForReadyRead(100);
            said += cli.readAll();
        }
        // Makes sure that the loop ended because of the message and not for one of its other two
        // reasons.
        QVERIFY2(said.contains("Documenting object 20 of"), said.constData());
        QVERIFY(m_server.kitScript("stop.sh"));
        QVERIFY2(cli.waitForFinished(60000), "the run hangs");
        // Collects what was written after the loop, above all the error message looked for below.
        said += cli.readAll();
        // The server is started again before the results are checked, so a failed check still
        // leaves it running for cleanupTestCase.
        QVERIFY(m_server.kitScript("start.sh"));
        // The old connection ended with the server, so a new one takes its place. The drop below
        // needs it, and so does cleanupTestCase.
        m_master = m_server.connect(QStringLiteral("master"));
        runScript(*m_master, QStringLiteral("DROP DATABASE %1").arg(name));
        // The run must end by itself with the code for an error; a crash would not give the
        // message checked next.
        QCOMPARE(cli.exitCode(), 1);
        QVERIFY2(said.contains("doxtera-cli: "), said.constData());
        // Hidden files are listed too, so a temporary file left half written would be found as
        // well as a finished one.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList());
    }
};

// Without a server the suite ends with 77, which ctest reports as skipped
// rather than passed.
int main(int argc, char** argv) {
    // The application object must exist before the suite starts, because processes and the event
    // handling of Qt rely on it.
    QCoreApplication app(argc, argv);
    TestEngine suite;
    const int result = QTest::qExec(&suite, argc, argv);
    // The suite is asked only after the run, when initTestCase has set the flag. A run that failed
    // keeps its own code; 77 replaces only a zero.
    return result == 0 && suite.skipped() ? 77 : result;
}
#include "test_engine.moc"
