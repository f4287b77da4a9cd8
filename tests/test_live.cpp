#include "Error.h"
#include "LiveScripts.h"
#include "MaskGuids.h"
#include "TdsPeer.h"
#include "db/Connection.h"
#include "db/OdbcCatalogue.h"
#include "db/SnapshotCatalogue.h"
#include "CatalogueCompare.h"
#include "EachOnItsOwn.h"
#include "docgen/Job.h"
#include "TextFile.h"
#include "catalogue/DescriptionFile.h"
#include "catalogue/DescriptionInventory.h"
#include "sync/Sync.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QTemporaryDir>

using namespace dox;

namespace {

const QString kPassword = QStringLiteral("a;b=c{d");

// The peer's script: one login, the database Shop, and the responses given
// as JSON text.
QJsonObject script(const char* responses = "[]") {
    return QJsonObject{{"database", "Shop"},
                       {"logins", QJsonObject{{"sa", kPassword}}},
                       {"responses", QJsonDocument::fromJson(responses).array()}};
}

std::unique_ptr<Connection> connectTo(const TdsPeer& peer, const QString& password = kPassword,
                                      const QString& database = QStringLiteral("Shop")) {
    auto c = std::make_unique<Connection>();
    c->SetConnectionParams(peer.server(), database, QStringLiteral("sa"), password, false);
    c->open();
    return c;
}

// Requests the peer answered since it started, logins aside.
int roundTrips(const TdsPeer& peer) {
    int n = 0;
    for (const QJsonObject& entry : peer.log())
        n += entry.contains("sql") || entry.contains("rpc");
    return n;
}

// A run over the peer's generated catalogue: the schema list (one plain
// batch), then the tree (tables, views, routines, object descriptions) and
// one batch of seven statements, each prepared and executed (one trip) and
// then released (one trip).
const int kRunRoundTrips = 1 + 2 * (4 + 7);

int documentedCount(const Panes& panes) {
    return int(panes.Memo.filter(QRegularExpression(QStringLiteral("^<a name=\"[^\"]*\"></a>$"))).size());
}

} // namespace

class TestLive : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        if (QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC")) == false)
            QFAIL("Qt's ODBC driver (libqt6sql6-odbc) is not installed");
    }

    // A password holding ";", "=" and "{" reaches the server unchanged.
    void loginAccepted() {
        TdsPeer peer(script());
        QVERIFY(peer.port());
        QVERIFY_THROWS_NO_EXCEPTION(connectTo(peer));
        const QJsonObject login = peer.log().value(0);
        QCOMPARE(login.value("login").toString(), QStringLiteral("sa"));
        QCOMPARE(login.value("password").toString(), kPassword);
        QCOMPARE(login.value("database").toString(), QStringLiteral("Shop"));
    }

    // A "}" in a field reaches FreeTDS as typed; one that could end the value
    // and add a keyword is refused before anything is sent.
    void bracesInPassword() {
        TdsPeer peer(script());
        QVERIFY_THROWS_EXCEPTION(Error, connectTo(peer, QStringLiteral("a}b")));
        QCOMPARE(peer.log().value(0).value("password").toString(), QStringLiteral("a}b"));
        QCOMPARE(peer.log().value(0).value("database").toString(), QStringLiteral("Shop"));
        try {
            connectTo(peer, QStringLiteral("x};DATABASE={Other"));
            QFAIL("the password was sent");
        } catch (const Error& e) {
            QVERIFY(e.message().contains(QStringLiteral("FreeTDS")));
        }
        QCOMPARE(peer.log().size(), 1);
    }

    void loginRefused_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("message");
        QTest::newRow("wrong password") << "a;b" << "Shop" << "Login failed for user 'sa'.";
        QTest::newRow("unknown database") << kPassword << "Other" << "Cannot open database \"Other\"";
    }
    void loginRefused() {
        QFETCH(QString, password);
        QFETCH(QString, database);
        QFETCH(QString, message);
        TdsPeer peer(script());
        try {
            connectTo(peer, password, database);
            QFAIL("the login was accepted");
        } catch (const Error& e) {
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
            // Each message once, without the drivers' prefixes or Qt's own line.
            QVERIFY2(!e.message().contains(QLatin1String("[FreeTDS]")) &&
                         !e.message().contains(QLatin1String("QODBC")),
                     qPrintable(e.message()));
            QCOMPARE(e.message().count(message), 1);
        }
    }

    // Rows arrive whole: non-ASCII text, nulls and numbers; names are bound.
    void rowsAndBoundNames() {
        TdsPeer peer(script(kRowsScript));
        auto c = connectTo(peer);
        Catalogue& cat = c->catalogue();
        QCOMPARE(cat.schemas(), (QStringList{"dbo", QStringLiteral("Grüße € 日本"), "sales"}));
        QCOMPARE(cat.objectNames(QStringLiteral("sa'les"), ObjectKind::TablesAndSynonyms),
                 (QStringList{"T1", "T2"}));
        QCOMPARE(cat.routines(QStringLiteral("dbo")),
                 (QList<RoutineRow>{{"P1", "PROCEDURE"}, {"F1", ""}}));
        QCOMPARE(cat.objectDescriptions(QStringLiteral("dbo"), QStringLiteral("MS_Description")),
                 (DescriptionMap{{"T1", "line one\\nline two"}}));
        // The schema name went to the server as a bound value, not in the text.
        bool bound = false;
        for (const QJsonObject& entry : peer.log())
            if (entry.value("sql").toString().contains("FROM sys.objects o")) {
                QVERIFY(!entry.value("sql").toString().contains("sa'les"));
                bound = entry.value("params").toArray() == QJsonArray{"sa'les"};
            }
        QVERIFY(bound);
    }

    // Descriptions from the server come one line each, whatever line break
    // they were stored with.
    void lineBreaksMarked_data() {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("marked");
        QTest::newRow("CR LF") << "one\r\ntwo" << "one\\ntwo";
        QTest::newRow("LF") << "one\ntwo" << "one\\ntwo";
        QTest::newRow("CR") << "one\rtwo" << "one\\ntwo";
        QTest::newRow("mixed") << "a\r\nb\nc\rd" << "a\\nb\\nc\\nd";
        QTest::newRow("already marked") << "a\\nb" << "a\\nb";
    }
    void lineBreaksMarked() {
        QFETCH(QString, raw);
        QFETCH(QString, marked);
        QJsonObject s = script();
        s.insert("responses",
                 QJsonArray{QJsonObject{{"match", "ep\\.class = 1 AND ep\\.minor_id = 0"},
                                        {"columns", QJsonArray{QJsonArray{"name", "nvarchar"},
                                                               QJsonArray{"value", "nvarchar"}}},
                                        {"rows", QJsonArray{QJsonArray{"T1", raw}}}}});
        TdsPeer peer(s);
        auto c = connectTo(peer);
        QCOMPARE(c->catalogue().objectDescriptions(QStringLiteral("dbo"),
                                                   QStringLiteral("MS_Description")),
                 (DescriptionMap{{"T1", marked}}));
    }

    // A server restarted under an open connection: the next statement makes
    // the connection again and runs; with the server gone it says so in
    // words (not the driver's), and inside a transaction nothing runs again.
    void lostConnectionMadeAgain() {
        QJsonObject s = script(R"([{"match": "FROM sys\\.schemas", "columns": [["name", "nvarchar"]],
                                   "rows": [["dbo"], ["sales"]]}])");
        auto peer = std::make_unique<TdsPeer>(s);
        const quint16 port = peer->port();
        auto c = connectTo(*peer);
        QCOMPARE(c->catalogue().schemas(), (QStringList{"dbo", "sales"}));

        const auto restart = [&] {
            peer.reset();
            s.insert("port", int(port));
            peer = std::make_unique<TdsPeer>(s);
            QCOMPARE(peer->port(), port);
        };
        restart();
        QCOMPARE(c->catalogue().schemas(), (QStringList{"dbo", "sales"}));

        peer.reset(); // stopped
        try {
            c->catalogue().schemas();
            QFAIL("a statement ran without a server");
        } catch (const Error& e) {
            QCOMPARE(e.message(), QStringLiteral("The connection to the server was lost. Press Connect to connect again."));
        }
        restart();
        QCOMPARE(c->catalogue().schemas(), (QStringList{"dbo", "sales"}));

        auto& live = dynamic_cast<OdbcCatalogue&>(c->catalogue());
        live.rows(QStringLiteral("BEGIN TRANSACTION"));
        restart();
        QVERIFY_THROWS_EXCEPTION(Error, live.rows(QStringLiteral("UPDATE t SET a = 1")));
        for (const QJsonObject& entry : peer->log())
            QVERIFY(!entry.value("sql").toString().contains("UPDATE"));
        QCOMPARE(c->catalogue().schemas(), (QStringList{"dbo", "sales"})); // after the transaction: again
    }

    // A snapshot of a live schema reads it set-based: as many round trips
    // for 60 tables as for 10, and the same rows as per-object reads give.
    void snapshotOfLiveSchema() {
        QList<int> trips;
        for (const int tables : {10, 60}) {
            QJsonObject s = script();
            s.insert("catalogue", QJsonObject{{"tables", tables}, {"columns", 6}, {"routines", 8}});
            TdsPeer peer(s);
            auto c = connectTo(peer);
            auto* live = dynamic_cast<OdbcCatalogue*>(&c->catalogue());
            QVERIFY(live);
            QTemporaryDir dir;
            const QString batched = dir.filePath(QStringLiteral("batched.json"));
            const QString perObject = dir.filePath(QStringLiteral("per-object.json"));
            const int before = roundTrips(peer);
            // Details are read and compared on the engine; the peer knows
            // only the plain catalogue's statements.
            writeSnapshot(*live, QStringLiteral("peer"), QStringLiteral("Shop"),
                          {"MS_Description"}, batched, false);
            trips << roundTrips(peer) - before;
            live->setSetBased(false);
            const int perObjectBefore = roundTrips(peer);
            writeSnapshot(*live, QStringLiteral("peer"), QStringLiteral("Shop"),
                          {"MS_Description"}, perObject, false);
            QVERIFY(roundTrips(peer) - perObjectBefore > tables * 4);
            SnapshotCatalogue a(batched), b(perObject);
            compareCatalogues(a, b, {"MS_Description"});
            QCOMPARE(a.objectNames(QStringLiteral("dbo"), ObjectKind::TablesAndSynonyms).size(),
                     tables);
            // Every third key is one the server does not trust.
            QVERIFY(a.foreignKeys(QStringLiteral("dbo"), QStringLiteral("Table0003")).first().notTrusted);
            QVERIFY(!a.foreignKeys(QStringLiteral("dbo"), QStringLiteral("Table0004")).first().notTrusted);
        }
        QCOMPARE(trips.at(1), trips.at(0));
    }

    // A push runs in one transaction: an error in the third statement rolls
    // it back, names the statement, and nothing is committed.
    void applyRollsBack() {
        QJsonObject s = script();
        s.insert("responses",
                 QJsonArray{QJsonObject{{"match", "N'Third'"},
                                        {"error", QJsonObject{{"number", 15135},
                                                              {"message", "Object is invalid."}}}}});
        TdsPeer peer(s);
        auto c = connectTo(peer);
        auto* live = dynamic_cast<OdbcCatalogue*>(&c->catalogue());
        QVERIFY(live);
        QList<SyncItem> items;
        for (const char* name : {"First", "Second", "Third", "Fourth"})
            items.append({QLatin1String(name), "table", "", "", "text", "", SyncState::OnlyInFile});
        const QStringList statements = pushStatements(items, "dbo", "MS_Description", false);
        const int before = int(peer.log().size());
        try {
            applyStatements(*live, statements);
            QFAIL("the failure was not reported");
        } catch (const Error& e) {
            QVERIFY2(e.message().startsWith("Statement 3 of 4 failed; nothing was changed."),
                     qPrintable(e.message()));
            QVERIFY(e.message().contains("N'Third'") && e.message().contains("Object is invalid."));
        }
        QStringList sent;
        for (const QJsonObject& entry : peer.log().mid(before))
            sent << entry.value("sql").toString().section(QLatin1Char('\n'), 0, 0);
        QCOMPARE(sent.size(), 5);
        QCOMPARE(sent.first(), QStringLiteral("BEGIN TRANSACTION"));
        QVERIFY(sent.at(1).contains("N'First'") && sent.at(3).contains("N'Third'"));
        QCOMPARE(sent.last(), QStringLiteral("IF @@TRANCOUNT > 0 ROLLBACK TRANSACTION"));
    }

    // What a push changes is committed: a connection made after the one
    // that pushed has closed reads it (the peer rolls back a transaction
    // its session leaves open).  With --drop-missing a property only the
    // database holds is dropped; without, it stays.
    void pushCommits_data() {
        QTest::addColumn<bool>("dropMissing");
        QTest::newRow("update and add") << false;
        QTest::newRow("drop missing") << true;
    }
    void pushCommits() {
        QFETCH(bool, dropMissing);
        QJsonObject s = script();
        s.insert("catalogue", QJsonObject{{"tables", 3}, {"columns", 4}, {"routines", 0}});
        TdsPeer peer(s);
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("Shop.ini"));
        writeTextLines(ini, {"[Table0001]", "_Description=Pushed text", "Col01=", "Col02=Pushed column"});
        {
            auto c = connectTo(peer);
            auto* live = dynamic_cast<OdbcCatalogue*>(&c->catalogue());
            const auto file = OpenDescFile(ini);
            const QList<SyncItem> items = compareDescriptions(describeSchema(*live, "dbo", "MS_Description", file.get()));
            applyStatements(*live, pushStatements(items, "dbo", "MS_Description", dropMissing));
        }
        auto after = connectTo(peer);
        Catalogue& c = after->catalogue();
        QCOMPARE(c.objectDescriptions("dbo", "MS_Description").value("Table0001"), QStringLiteral("Pushed text"));
        QCOMPARE(c.columnDescriptions("dbo", "Table0001", "MS_Description").value("Col02"),
                 QStringLiteral("Pushed column"));
        // Col01's description is only in the database: dropped or kept.
        QCOMPARE(c.columnDescriptions("dbo", "Table0001", "MS_Description").value("Col01"),
                 dropMissing ? QString() : QStringLiteral("Column 1 of table 1."));
        // The other tables' descriptions are only in the database too.
        QCOMPARE(c.objectDescriptions("dbo", "MS_Description").contains("Table0002"), !dropMissing);
    }

    // A pull fills what the file lacks; with --overwrite it also replaces
    // what differs, without it that stays.
    void pullOverwrites_data() {
        QTest::addColumn<bool>("overwrite");
        QTest::newRow("keeps what differs") << false;
        QTest::newRow("overwrite") << true;
    }
    void pullOverwrites() {
        QFETCH(bool, overwrite);
        QJsonObject s = script();
        s.insert("catalogue", QJsonObject{{"tables", 2}, {"columns", 4}, {"routines", 0}});
        TdsPeer peer(s);
        auto c = connectTo(peer);
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("Shop.ini"));
        writeTextLines(ini, {"; ours", "[Table0001]", "Col01=The file's own"});
        const auto file = OpenDescFile(ini);
        const QList<SyncItem> items = compareDescriptions(describeSchema(c->catalogue(), "dbo", "MS_Description", file.get()));
        QVERIFY(pullIntoFile(ini, items, overwrite) > 0);
        const auto back = OpenDescFile(ini);
        QCOMPARE(back->value("Table0001", "Col01"),
                 overwrite ? QStringLiteral("Column 1 of table 1.") : QStringLiteral("The file's own"));
        QCOMPARE(back->value("Table0001", "Col03"), QStringLiteral("Column 3 of table 1."));
        QCOMPARE(readTextLines(ini).first(), QStringLiteral("; ours"));
    }

    // The schema's statements read the descriptions of the property asked
    // for, not MS_Description: the same page as the per-object reads.
    void secondPropertyBatched() {
        JobOptions options;
        options.database = QStringLiteral("Shop");
        options.all = true;
        options.property = QStringLiteral("CAPTION");
        QList<Panes> runs;
        for (const bool setBased : {true, false}) {
            QJsonObject s = script();
            s.insert("catalogue", QJsonObject{{"tables", 3}, {"columns", 5}, {"captions", true}});
            TdsPeer peer(s);
            auto c = connectTo(peer);
            auto* live = dynamic_cast<OdbcCatalogue*>(&c->catalogue());
            live->setSetBased(setBased);
            runs << runJob(*live, options);
        }
        const QString page = runs.first().Memo.join('\n');
        QVERIFY2(page.contains(QStringLiteral("Caption 2.4")), qPrintable(page.left(2000)));
        QVERIFY(!page.contains(QStringLiteral("Column 1 of table")));
        QCOMPARE(maskGuids(runs.first().Memo), maskGuids(runs.last().Memo));
        QCOMPARE(maskGuids(runs.first().SQL), maskGuids(runs.last().SQL));
    }

    // A server of a case-sensitive collation may hold names that differ
    // only in case: each object keeps its own columns and description,
    // read with the schema or one by one.
    void namesThatDifferOnlyInCase() {
        QJsonObject s = script();
        s.insert("catalogue", QJsonObject{{"tables", 2}, {"columns", 3}, {"case_twin", true}});
        TdsPeer peer(s);
        auto c = connectTo(peer);
        auto* live = dynamic_cast<OdbcCatalogue*>(&c->catalogue());
        QVERIFY(live);
        const QString dbo = QStringLiteral("dbo");
        const auto names = [&](const QString& object) {
            QStringList out;
            for (const ColumnRow& r : live->columns(dbo, object))
                out << r.COLUMN_NAME;
            return out;
        };
        for (const bool batch : {false, true}) {
            if (batch)
                live->beginBatch(dbo, QStringLiteral("MS_Description"),
                                 {QStringLiteral("Table0000"), QStringLiteral("TABLE0000")});
            QCOMPARE(names(QStringLiteral("TABLE0000")), QStringList{"Code"});
            QCOMPARE(names(QStringLiteral("Table0000")), (QStringList{"Id", "Col01", "Col02"}));
        }
        live->endBatch();
    }

    // A snapshot keeps the server's text: line breaks as the server stores
    // them; read back, they are marked as a run marks them.
    void snapshotKeepsServerText() {
        QJsonObject s = script();
        s.insert("catalogue", QJsonObject{{"tables", 1}, {"columns", 6}});
        TdsPeer peer(s);
        auto c = connectTo(peer);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("live.json"));
        writeSnapshot(c->catalogue(), QStringLiteral("peer"), QStringLiteral("Shop"), {"MS_Description"},
                      path, false);
        QFile raw(path);
        QVERIFY(raw.open(QIODevice::ReadOnly));
        QVERIFY(raw.readAll().contains("(N'line one' +\\r\\nN'line two')"));
        SnapshotCatalogue back(path);
        QCOMPARE(back.columnDefaults("dbo", "Table0000").value("Col04"),
                 QStringLiteral("(N'line one' +\\nN'line two')"));
    }

    // From an empty description file to a database in step with it: pull,
    // edit one value, push, compare again: no difference is left.
    void pullEditPushSync() {
        QJsonObject s = script();
        s.insert("catalogue", QJsonObject{{"tables", 6}, {"columns", 5}, {"routines", 4}});
        TdsPeer peer(s);
        auto c = connectTo(peer);
        auto* live = dynamic_cast<OdbcCatalogue*>(&c->catalogue());
        QVERIFY(live);
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("Shop.ini"));
        const QString property = QStringLiteral("MS_Description");
        const auto compare = [&] {
            const auto file = OpenDescFile(ini);
            return compareDescriptions(describeSchema(*live, "dbo", property, file.get()));
        };
        const auto differences = [](const QList<SyncItem>& items) {
            int n = 0;
            for (const SyncItem& i : items)
                n += i.state != SyncState::Same;
            return n;
        };
        QList<SyncItem> items = compare();
        QVERIFY(differences(items) > 10); // everything is only in the database
        QVERIFY(pullIntoFile(ini, items, false) > 10);
        QCOMPARE(differences(compare()), 0);

        QStringList lines = readTextLines(ini);
        const int at = int(lines.indexOf(QStringLiteral("Col01=Column 1 of table 2.")));
        QVERIFY(at > 0);
        lines[at] = QStringLiteral("Col01=Edited in the file,\\nover two lines.");
        lines.insert(at + 1, QStringLiteral("Col02=New here")); // undescribed in the database
        writeTextLines(ini, lines);
        items = compare();
        QCOMPARE(differences(items), 2);
        applyStatements(*live, pushStatements(items, "dbo", property, false));
        QCOMPARE(differences(compare()), 0);
        // The database holds the line break as CR LF.
        QCOMPARE(live->columnDescriptions("dbo", "Table0002", property).value("Col01"),
                 QStringLiteral("Edited in the file,\\nover two lines."));
    }

    // A server that cannot store properties of parameters is found out once
    // per connection; its parameter items are left out of the push, which
    // then goes through.
    void unsupportedParametersSkipped_data() {
        QTest::addColumn<bool>("babelfish");
        QTest::newRow("SQL Server") << false;
        QTest::newRow("Babelfish") << true;
    }
    void unsupportedParametersSkipped() {
        QFETCH(bool, babelfish);
        QJsonObject s = script();
        s.insert("catalogue", QJsonObject{{"tables", 2}, {"columns", 3}, {"routines", 4},
                                          {"babelfish_server", babelfish}});
        TdsPeer peer(s);
        auto c = connectTo(peer);
        auto* live = dynamic_cast<OdbcCatalogue*>(&c->catalogue());
        QVERIFY(live);
        QList<SyncItem> items = compareDescriptions(describeSchema(*live, "dbo", "MS_Description", nullptr));
        int parameters = 0;
        for (SyncItem& item : items)
            if (item.memberType == QLatin1String("parameter")) {
                ++parameters;
                item.file = QStringLiteral("From the file");
                item.state = SyncState::Different;
            }
        QVERIFY(parameters > 0);
        QCOMPARE(markUnsupported(items, *live, "dbo"), babelfish ? parameters : 0);
        const int trips = roundTrips(peer);
        QList<SyncItem> again = items;
        markUnsupported(again, *live, "dbo");
        QCOMPARE(roundTrips(peer), trips); // asked once per connection
        const QStringList statements = pushStatements(items, "dbo", "MS_Description", false);
        QCOMPARE(statements.size(), babelfish ? 0 : parameters);
        applyStatements(*live, statements);
        QList<SyncItem> parameterItems;
        for (const SyncItem& item : items)
            if (item.memberType == QLatin1String("parameter"))
                parameterItems << item;
        QCOMPARE(differs(parameterItems), !babelfish); // what is left is not for this server
    }

    // Per-object reads that find nothing by an object's name (a name the
    // server reports with replacement marks) say so, naming the object; a
    // synonym, which has no columns, is found and passes quietly.
    void unreachableObjectsReported() {
        TdsPeer peer(script(R"([{"match": "^SELECT 1 FROM sys\\.objects so", "params": ["dbo", "Syn"],
                                 "columns": [["x", "int"]], "rows": [[1]]}])"));
        auto c = connectTo(peer);
        auto* live = dynamic_cast<OdbcCatalogue*>(&c->catalogue());
        QVERIFY(live);
        live->setSetBased(false);
        QVERIFY(live->columns("dbo", "Syn").isEmpty());
        QCOMPARE(live->takeWarnings(), QStringList());
        QVERIFY(live->columns("dbo", "T?x").isEmpty());
        QVERIFY(live->arguments("dbo", "P?").isEmpty());
        QCOMPARE(live->takeWarnings(),
                 (QStringList{"The details of \"dbo.T?x\" cannot be read by its name; it is "
                              "documented without them.",
                              "The details of \"dbo.P?\" cannot be read by its name; it is "
                              "documented without them."}));
        QCOMPARE(live->takeWarnings(), QStringList());
    }

    void serverErrorReachesCaller() {
        TdsPeer peer(script(kErrorScript));
        auto c = connectTo(peer);
        try {
            c->catalogue().serverVersion();
            QFAIL("the server's error was lost");
        } catch (const Error& e) {
            // A bracketed name in the server's text stays; the driver's tags go.
            QCOMPARE(e.message(), QStringLiteral("The SELECT permission was denied on the object '[dbo].[T]'."));
        }
        // The connection still works afterwards.
        QCOMPARE(c->catalogue().schemas(), QStringList());
    }

    void databaseProperties() {
        TdsPeer peer(script(kPropertiesScript));
        auto c = connectTo(peer);
        QCOMPARE(c->catalogue().databaseCollation(QStringLiteral("Shop")),
                 QStringLiteral("Latin1_General_CI_AS"));
        QCOMPARE(c->catalogue().databaseStatus(QStringLiteral("Nowhere")), QString());
        QCOMPARE(c->catalogue().serverVersion(), QStringLiteral("Microsoft SQL Server 2022"));
    }

    // A schema-wide statement the server refuses is read object by object
    // instead, with a warning that says which and what was done: the run
    // writes what a run of per-object reads writes.
    // A table's triggers come with their events, descriptions and sources
    // from statements of their own, matched by the trigger's id: the same
    // for a whole schema at once as for one object.  A module without its
    // text is encrypted; rows of other objects land on those.
    void triggerDetails() {
        const auto answer = [](const char* match, QJsonArray columns, QJsonArray rows) {
            return QJsonObject{{"match", match}, {"columns", columns}, {"rows", rows}};
        };
        const QJsonArray id{"object_id", "int"};
        QJsonObject s = script();
        s.insert("catalogue", QJsonObject{{"tables", 2}, {"columns", 4}});
        s.insert("responses",
                 QJsonArray{QJsonObject{{"match", "^SELECT \\(SELECT so\\.object_id"},
                                        {"params", QJsonArray{"dbo", "Table0000"}},
                                        {"columns", QJsonArray{id}},
                                        {"rows", QJsonArray{QJsonArray{1000}}}},
                            answer("^SELECT tr\\.parent_id",
                                   {QJsonArray{"parent_id", "int"}, QJsonArray{"name", "nvarchar"},
                                    QJsonArray{"is_disabled", "int"}, QJsonArray{"is_instead_of_trigger", "int"}, id},
                                   {QJsonArray{1000, "trg_Audit", 0, 0, 5001}, QJsonArray{1000, "trg_Off", 1, 0, 5002},
                                    QJsonArray{1001, "trg_Other", 0, 1, 5003}}),
                            answer("^SELECT te\\.object_id", {id, QJsonArray{"type_desc", "nvarchar"}},
                                   {QJsonArray{5001, "INSERT"}, QJsonArray{5002, "DELETE "}, QJsonArray{5001, "UPDATE"},
                                    QJsonArray{5003, "insert"}}),
                            answer("^SELECT ep\\.major_id", {id, QJsonArray{"value", "nvarchar"}},
                                   {QJsonArray{5001, "Keeps the audit"}, QJsonArray{1000, "The table itself"}}),
                            answer("^SELECT m\\.object_id", {id, QJsonArray{"definition", "nvarchar"}},
                                   {QJsonArray{5001, "CREATE TRIGGER trg_Audit ON Table0000"},
                                    QJsonArray{5002, QJsonValue()}, QJsonArray{9999, "CREATE VIEW Elsewhere"}})});
        TdsPeer peer(s);
        auto c = connectTo(peer);
        Catalogue& live = c->catalogue();
        live.readDetails(true);
        const QString dbo = QStringLiteral("dbo");
        const std::optional<ObjectDetails> one = live.details(dbo, QStringLiteral("Table0000"));
        live.beginBatch(dbo, QStringLiteral("MS_Description"), {"Table0000", "Table0001"});
        const std::optional<ObjectDetails> batched = live.details(dbo, QStringLiteral("Table0000"));
        const std::optional<ObjectDetails> other = live.details(dbo, QStringLiteral("Table0001"));
        live.endBatch();
        QVERIFY(one && batched && other);
        QCOMPARE(batched->triggers, one->triggers);
        QCOMPARE(one->triggers.size(), 2);
        const TriggerDetail& audit = one->triggers.at(0);
        QCOMPARE(audit.name, QStringLiteral("trg_Audit"));
        QCOMPARE(audit.events, QStringList({"INSERT", "UPDATE"}));
        QCOMPARE(audit.description, QStringLiteral("Keeps the audit"));
        QCOMPARE(audit.source, QStringLiteral("CREATE TRIGGER trg_Audit ON Table0000"));
        QVERIFY(!audit.encrypted && !audit.disabled && !audit.insteadOf);
        const TriggerDetail& off = one->triggers.at(1);
        QCOMPARE(off.events, QStringList({"DELETE"}));
        QVERIFY(off.disabled && off.encrypted && off.source.isEmpty() && off.description.isEmpty());
        QVERIFY(!one->hasSource); // the table's own id has no module
        QCOMPARE(other->triggers.size(), 1);
        QVERIFY(other->triggers.at(0).insteadOf);
        QCOMPARE(other->triggers.at(0).events, QStringList({"INSERT"}));
        // (The peer cannot answer the identity statement; the trigger parts
        // must read without a word.)
        for (const QString& warning : live.takeWarnings())
            QVERIFY2(!warning.contains(QLatin1String("trigger")) && !warning.contains(QLatin1String("sources")),
                     qPrintable(warning));
    }

    // A details statement the server refuses for the whole schema and for
    // each object: each object is asked in turn, in the same order in every
    // run, and says so in that order.
    void refusedDetailsReadPerObjectInOrder() {
        QJsonObject s = script();
        s.insert("catalogue", QJsonObject{{"tables", 7}, {"columns", 3}, {"refuse", QJsonArray{"sys\\.check_constraints"}}});
        TdsPeer peer(s);
        auto c = connectTo(peer);
        auto* live = dynamic_cast<OdbcCatalogue*>(&c->catalogue());
        live->readDetails(true);
        QStringList tables;
        for (int i = 0; i < 7; ++i)
            tables << QStringLiteral("Table%1").arg(i, 4, 10, QLatin1Char('0'));
        live->beginBatch(QStringLiteral("dbo"), QStringLiteral("MS_Description"), tables);
        QVERIFY(live->details(QStringLiteral("dbo"), tables.first()));
        live->endBatch();
        QStringList asked;
        static const QRegularExpression each(QStringLiteral("^The check constraints of \"(?:dbo\\.)?(\\w+)\" could not be read"));
        for (const QString& warning : live->takeWarnings())
            if (const auto m = each.match(warning); m.hasMatch())
                asked << m.captured(1);
        QCOMPARE(asked, tables);
    }

    void refusedStatementReadPerObject_data() {
        QTest::addColumn<QString>("refused"); // a pattern of the statement the peer fails
        QTest::addColumn<QString>("part");    // as the warning names it
        QTest::newRow("objects") << "^SELECT o\\.object_id, o\\.name, o\\.type" << "objects";
        QTest::newRow("columns") << "^SELECT c\\.object_id, c\\.name, c\\.column_id" << "columns";
        QTest::newRow("defaults") << "sys\\.default_constraints" << "column defaults";
        QTest::newRow("indexes") << "^SELECT i\\.object_id, i\\.name" << "indexes";
        QTest::newRow("foreign keys") << "^SELECT fk\\.parent_object_id" << "foreign keys";
        QTest::newRow("parameters") << "^SELECT p\\.object_id, p\\.parameter_id" << "parameters";
        QTest::newRow("descriptions") << "^SELECT ep\\.class, ep\\.major_id" << "descriptions";
    }
    void refusedStatementReadPerObject() {
        QFETCH(QString, refused);
        QFETCH(QString, part);
        JobOptions options;
        options.database = QStringLiteral("Shop");
        options.all = true;
        const auto runOn = [&](const QJsonArray& refuse, bool setBased, QStringList& warnings) {
            QJsonObject s = script();
            s.insert("catalogue", QJsonObject{{"tables", 6}, {"columns", 8}, {"routines", 4},
                                              {"refuse", refuse}});
            TdsPeer peer(s);
            auto c = connectTo(peer);
            auto* live = dynamic_cast<OdbcCatalogue*>(&c->catalogue());
            live->setSetBased(setBased);
            const Panes panes = runJob(*live, options);
            warnings = live->takeWarnings();
            return panes;
        };
        QStringList warnings, none;
        const Panes expected = runOn({}, false, none);
        const Panes panes = runOn({refused}, true, warnings);
        QCOMPARE(none, QStringList());
        QCOMPARE(warnings, QStringList{QStringLiteral("The %1 of schema \"dbo\" could not be read in one "
                                                      "statement (unrecognized node type: 36); they are "
                                                      "read object by object.")
                                           .arg(part)});
        QCOMPARE(maskGuids(panes.Memo), maskGuids(expected.Memo));
        QCOMPARE(maskGuids(panes.Template), maskGuids(expected.Template));
        QCOMPARE(maskGuids(panes.Code), maskGuids(expected.Code));
        QCOMPARE(maskGuids(panes.SQL), maskGuids(expected.SQL));
    }

    // A whole run reads the catalogue in a fixed number of round trips,
    // whatever the number of objects, and writes what the per-object reads
    // write.
    void setBasedRun_data() {
        QTest::addColumn<int>("tables");
        QTest::addColumn<int>("routines");
        QTest::addColumn<QString>("pattern"); // empty: every object
        QTest::addColumn<int>("documented");
        QTest::addColumn<bool>("babelfish"); // the peer answers as Babelfish does
        QTest::addColumn<int>("tableResults"); // "TABLE" result rows in the page
        QTest::newRow("5 tables") << 5 << 4 << "" << 9 << false << 1;
        QTest::newRow("50 tables") << 50 << 12 << "" << 62 << false << 3;
        QTest::newRow("some of 50 tables") << 50 << 12 << "Table001?" << 10 << false << 0;
        // Lower-cased names, bare defaults, inline table functions typed as
        // scalar without a return-value row, the slow statement forms refused.
        QTest::newRow("Babelfish") << 50 << 12 << "" << 62 << true << 3;
    }
    void setBasedRun() {
        QFETCH(int, tables);
        QFETCH(int, routines);
        QFETCH(QString, pattern);
        QFETCH(int, documented);
        QFETCH(bool, babelfish);
        QFETCH(int, tableResults);
        QJsonObject s = script();
        s.insert("catalogue", QJsonObject{{"tables", tables}, {"columns", 8}, {"routines", routines},
                                          {"babelfish_server", babelfish}});
        TdsPeer peer(s);
        auto c = connectTo(peer);
        auto* live = dynamic_cast<OdbcCatalogue*>(&c->catalogue());
        QVERIFY(live);
        JobOptions options;
        options.database = QStringLiteral("Shop");
        options.all = pattern.isEmpty();
        if (!pattern.isEmpty())
            options.patterns << pattern;

        const int before = roundTrips(peer);
        const Panes batched = runJob(*live, options);
        const int trips = roundTrips(peer) - before;
        QCOMPARE(documentedCount(batched), documented);
        QCOMPARE(int(batched.Memo.filter(QRegularExpression(QStringLiteral(">TABLE</td>$"))).size()),
                 tableResults);
        // The peer's Id columns are identities: no INSERT names them.
        for (int i = 0; i + 1 < batched.SQL.size(); ++i)
            if (batched.SQL.at(i).startsWith(QLatin1String("INSERT INTO")))
                QVERIFY2(batched.SQL.at(i + 1) != QLatin1String("  [Id],"), qPrintable(batched.SQL.at(i)));
        // The same for 5 tables as for 50: the run is fixed at this count.
        QCOMPARE(trips, kRunRoundTrips);
        // A default over two lines comes out marked, on one line.
        const QString page = batched.Memo.join(QLatin1Char('\n'));
        QVERIFY(page.contains(QStringLiteral("N'line one' +<br/>N'line two'")));
        for (const QStringList* pane : {&batched.Memo, &batched.Template, &batched.Code, &batched.SQL})
            for (const QString& line : *pane)
                QVERIFY2(!line.contains(QLatin1Char('\r')), qPrintable(line));

        live->setSetBased(false);
        const int perObjectBefore = roundTrips(peer);
        const Panes perObject = runJob(*live, options);
        QVERIFY(roundTrips(peer) - perObjectBefore > documented * 8);
        QCOMPARE(maskGuids(batched.Memo), maskGuids(perObject.Memo));
        QCOMPARE(maskGuids(batched.Template), maskGuids(perObject.Template));
        QCOMPARE(maskGuids(batched.Code), maskGuids(perObject.Code));
        QCOMPARE(maskGuids(batched.SQL), maskGuids(perObject.SQL));
    }
};

DOXTERA_TEST_EACH_ON_ITS_OWN(TestLive)
#include "test_live.moc"
