// Findings over a schema's model: each rule on a schema that breaks it and
// one that keeps it, the configuration and its errors, and the reports.

#include "Error.h"
#include "catalogue/DescriptionFile.h"
#include "catalogue/DescriptionFileEdit.h"
#include "catalogue/SchemaModel.h"
#include "db/SnapshotCatalogue.h"
#include "lint/Lint.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace dox;

namespace {

QJsonObject column(const QString& name, const QString& type = "int", bool nullable = false) {
    return {{"COLUMN_NAME", name},
            {"COLUMN_DATATYPE", type == "uniqueidentifier" ? 39 : 4},
            {"COLUMN_TYPENAME", type},
            {"COLUMN_ATTRIBUTES", nullable ? 2 : 0}};
}

QJsonObject index(const QString& name, int type, const QStringList& fields) {
    return {{"INDEX_NAME", name}, {"INDEX_TYPE", type}, {"fields", QJsonArray::fromStringList(fields)}};
}

QJsonObject key(const QString& name, const QString& column, const QString& table) {
    return {{"FKEY_NAME", name},
            {"PKEY_TABLE_NAME", table},
            {"fields", QJsonArray{QJsonObject{{"COLUMN_NAME", column}, {"PKEY_COLUMN_NAME", "Id"}}}}};
}

QJsonObject table(const QString& name, const QJsonArray& columns, const QStringList& keyColumns,
                  const QJsonArray& indexes = {}, const QJsonArray& keys = {},
                  const QString& description = "Described.") {
    return {{"name", name},
            {"type_desc", "USER_TABLE"},
            {"descriptions", QJsonObject{{"MS_Description", description}}},
            {"key_columns", QJsonArray::fromStringList(keyColumns)},
            {"columns", columns},
            {"indexes", indexes},
            {"foreign_keys", keys}};
}

// The details' list of indexes, each clustered or not.
QJsonObject detailIndexes(const QList<std::pair<QString, bool>>& indexes) {
    QJsonArray list;
    for (const auto& [column, clustered] : indexes)
        list << QJsonObject{{"name", "IX_" + column}, {"clustered", clustered}, {"columns", QJsonArray{column}}};
    return {{"indexes", list}};
}

// Customers keeps every rule but a nullable unique column and a deprecated
// type.  Orders has no description, a customer column no key declares, a
// disabled trigger and check beside enabled ones, and a check the server
// does not trust.  Lines has no key, no clustered index, and a foreign key
// the server does not trust and no index leads with.  Notes has its foreign
// key led by an index, and a second index on its leading column.  Tokens
// is clustered on a GUID.  The description file relates Notes' customer to
// Customers and holds one relation that cannot stand.
QString writeFixture(const QTemporaryDir& dir) {
    QJsonObject orders = table("Orders", {column("Id"), column("CustomerId"), column("Status_ID")}, {"Id"},
                               {index("PK_Orders", 2, {"Id"})}, {}, "");
    orders["details"] = QJsonObject{
        {"indexes", detailIndexes({{"Id", true}}).value("indexes")},
        {"triggers", QJsonArray{QJsonObject{{"name", "TR_Audit"}, {"events", QJsonArray{"INSERT"}}, {"disabled", true}},
                                QJsonObject{{"name", "TR_Stamp"}, {"events", QJsonArray{"UPDATE"}}}}},
        {"checks", QJsonArray{QJsonObject{{"name", "CK_Status"}, {"expression", "([Status_ID]>(0))"},
                                          {"disabled", true}, {"not_trusted", true}},
                              QJsonObject{{"name", "CK_Id"}, {"expression", "([Id]>(0))"}, {"not_trusted", true}},
                              QJsonObject{{"name", "CK_Trusted"}, {"expression", "([Id]<(9))"}}}}};
    QJsonObject customers =
        table("Customers", {column("Id"), column("Email", "varchar", true), column("Memo", "ntext", true)},
              {"Id"}, {index("PK_Customers", 2, {"Id"}), index("UQ_Email", 1, {"Email"})});
    customers["details"] = detailIndexes({{"Id", true}, {"Email", false}});
    QJsonObject untrusted = key("FK_Lines_Orders", "OrderId", "Orders");
    untrusted["not_trusted"] = true;
    QJsonObject lines = table("Lines", {column("OrderId"), column("Amount", "money")}, {}, {}, {untrusted});
    lines["details"] = detailIndexes({});
    QJsonObject tokens = table("Tokens", {column("Id", "uniqueidentifier"), column("Value")}, {"Id"},
                               {index("PK_Tokens", 2, {"Id"})});
    tokens["details"] = detailIndexes({{"Id", true}});
    const QJsonArray tables{
        customers,
        orders,
        lines,
        table("Notes", {column("Id"), column("OrderId"), column("CustomerId")}, {"Id"},
              {index("PK_Notes", 2, {"Id"}), index("IX_Notes_Order", 0, {"OrderId", "Id"}),
               index("IX_Notes_OrderOnly", 0, {"OrderId"})},
              {key("FK_Notes_Orders", "OrderId", "Orders")}),
        tokens,
        table("tbl_log", {column("Id")}, {"Id"}, {index("PK_log", 2, {"Id"})}),
    };
    const QJsonObject snapshot{{"format", "doxtera-catalogue"},
                               {"version", 1},
                               {"server", "s"},
                               {"database", "Shop"},
                               {"schemas", QJsonArray{QJsonObject{{"name", "dbo"}, {"tables", tables}}}}};
    const QString path = dir.filePath("lint.json");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(QJsonDocument(snapshot).toJson());
    return path;
}

// The fixture's findings; `more` is merged into its description file as
// the description pane is.
QList<Finding> lintFixture(const LintConfig& config = {}, const QByteArray& more = {}) {
    QTemporaryDir dir;
    SnapshotCatalogue catalogue(writeFixture(dir));
    QFile ini(dir.filePath("relations.ini"));
    ini.open(QIODevice::WriteOnly);
    ini.write("[Notes]\n_Relation.NoteCustomer=CustomerId -> Customers(Id)\n"
              "[Orders]\n_Relation.Status=Status_ID -> Statuses(Id)\n");
    ini.close();
    if (!more.isEmpty())
        mergeDescriptionPane(ini.fileName(), QString::fromUtf8(more).split('\n'));
    const auto relations = OpenDescFile(ini.fileName());
    const SchemaModel model = readSchemaModel(catalogue, "dbo", defaultDescriptionProperty(), relations.get());
    return lintSchema("dbo", model.objects, config);
}

// Where each finding of `rule` is.
QStringList whereOf(const QList<Finding>& findings, const QString& rule) {
    QStringList out;
    for (const Finding& f : findings)
        if (f.rule == rule)
            out << f.where();
    return out;
}

// "rule where" of each finding.
QStringList found(const QList<Finding>& findings) {
    QStringList out;
    for (const Finding& f : findings)
        out << f.rule + ' ' + f.where();
    out.sort();
    return out;
}

QString writeConfig(const QTemporaryDir& dir, const QByteArray& text) {
    const QString path = dir.filePath("lint.ini");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text);
    return path;
}

} // namespace

class TestLint : public QObject {
    Q_OBJECT
private slots:
    // Each rule finds what breaks it and nothing where the schema keeps it.
    void rules_data() {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QStringList>("where");
        QTest::newRow("no primary key") << "table-without-primary-key" << QStringList{"dbo.Lines"};
        QTest::newRow("heap") << "heap-table" << QStringList{"dbo.Lines"}; // the others clustered or untold
        QTest::newRow("GUID clustered key") << "guid-clustered-key" << QStringList{"dbo.Tokens.Id"};
        QTest::newRow("foreign key not led by an index") // Notes' is led by IX_Notes_Order; a relation is no key
            << "foreign-key-without-index" << QStringList{"dbo.Lines"};
        QTest::newRow("relation that cannot stand") << "broken-relation" << QStringList{"dbo.Orders._Relation.Status"};
        QTest::newRow("name patterns off by default") << "name-pattern" << QStringList{};
        QTest::newRow("overlapping index")
            << "overlapping-index" << QStringList{"dbo.Notes"}; // not PK_Notes over Id, nor Customers' unique one
        QTest::newRow("deprecated type") << "deprecated-type" << QStringList{"dbo.Customers.Memo"};
        QTest::newRow("disabled trigger") << "disabled-trigger" << QStringList{"dbo.Orders.TR_Audit"};
        QTest::newRow("disabled check") << "disabled-check" << QStringList{"dbo.Orders.CK_Status"};
        QTest::newRow("not trusted") // a disabled check is said once, as disabled
            << "untrusted-constraint" << QStringList{"dbo.Orders.CK_Id", "dbo.Lines.FK_Lines_Orders"};
        QTest::newRow("nullable unique column") << "nullable-unique-key" << QStringList{"dbo.Customers.Email"};
        QTest::newRow("no description") << "undescribed-object" << QStringList{"dbo.Orders"};
        QTest::newRow("implied relation") // Status_ID names no table; Notes' is the file's relation
            << "implied-relation" << QStringList{"dbo.Orders.CustomerId"};
    }
    void rules() {
        QFETCH(QString, rule);
        QFETCH(QStringList, where);
        QCOMPARE(whereOf(lintFixture(), rule), where);
    }

    // Name patterns run once the rule is on: the defaults (PascalCase
    // tables, no "sp_" procedures), or the team's own per kind.
    void namePatterns() {
        QTemporaryDir dir;
        const LintConfig defaults = readLintConfig(writeConfig(dir, "[rules]\nname-pattern=warning\n"));
        QCOMPARE(whereOf(lintFixture(defaults), "name-pattern"), QStringList{"dbo.tbl_log"});
        const LintConfig own = readLintConfig(
            writeConfig(dir, "[rules]\nname-pattern=note\n[patterns]\ntable=\ncolumn=^[A-Za-z]+$\n"));
        const QList<Finding> findings = lintFixture(own);
        QCOMPARE(whereOf(findings, "name-pattern"), QStringList{"dbo.Orders.Status_ID"});
        QVERIFY(lintText(findings).contains("The column name Status_ID does not match ^[A-Za-z]+$."));
    }

    // An implied relation comes with the line that accepts it; in the
    // description file it is the team's relation and no longer implied.
    void acceptImpliedRelations() {
        const QString ini = lintIni(lintFixture());
        QCOMPARE(ini, QString("[Orders]\n_Relation.CustomerId=CustomerId -> Customers(Id)\n\n"));
        const QList<Finding> accepted = lintFixture({}, ini.toUtf8());
        QCOMPARE(whereOf(accepted, "implied-relation"), QStringList());
        QCOMPARE(whereOf(accepted, "broken-relation"), QStringList{"dbo.Orders._Relation.Status"});
        QCOMPARE(lintIni(accepted), QString());
    }

    // The description file's entries that match nothing are findings.
    void descriptionFileOrphans() {
        QTemporaryDir dir;
        SnapshotCatalogue catalogue(writeFixture(dir));
        QFile ini(dir.filePath("d.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Orders]\n_Description=Orders\nCustomerID_old=Who\n[Ghost]\n_Description=Gone\n");
        ini.close();
        const auto file = OpenDescFile(ini.fileName());
        const SchemaModel model = readSchemaModel(catalogue, "dbo", defaultDescriptionProperty(), file.get());
        const QList<Finding> findings = lintOrphans("dbo", findOrphans(file.get(), model.inventory));
        QCOMPARE(found(findings), (QStringList{"description-file-orphan dbo.Ghost",
                                               "description-file-orphan dbo.Orders.CustomerID_old"}));
        // The file's description of Orders counts: it is described now.
        QVERIFY(!found(lintSchema("dbo", model.objects)).contains("undescribed-object dbo.Orders"));
    }

    // The configuration turns rules off or changes their severity, and
    // excepts objects or members; its faults are errors naming the line.
    void configuration() {
        QTemporaryDir dir;
        const LintConfig config = readLintConfig(writeConfig(
            dir, "; the team's rules\n[rules]\nundescribed-object=off\ndeprecated-type = error\n"
                 "[exceptions]\nimplied-relation=orders.*\nnullable-unique-key=Customers.Email\n"
                 "table-without-primary-key=LINES\n"));
        const QList<Finding> findings = lintFixture(config);
        QCOMPARE(found(findings), (QStringList{"broken-relation dbo.Orders._Relation.Status",
                                               "deprecated-type dbo.Customers.Memo",
                                               "disabled-check dbo.Orders.CK_Status",
                                               "disabled-trigger dbo.Orders.TR_Audit",
                                               "foreign-key-without-index dbo.Lines",
                                               "guid-clustered-key dbo.Tokens.Id",
                                               "heap-table dbo.Lines",
                                               "overlapping-index dbo.Notes",
                                               "untrusted-constraint dbo.Lines.FK_Lines_Orders",
                                               "untrusted-constraint dbo.Orders.CK_Id"}));
        QCOMPARE(findings.at(0).rule, QString("deprecated-type"));
        QCOMPARE(findings.at(0).severity, Severity::Error);
    }
    void configurationFaults_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown rule") << QByteArray("[rules]\nno-such-rule=error\n") << "line 2: unknown rule \"no-such-rule\".";
        QTest::newRow("unknown severity") << QByteArray("[rules]\ndeprecated-type=fatal\n") << "line 2: unknown severity \"fatal\"";
        QTest::newRow("unknown section") << QByteArray("[rule]\n") << "line 1: unknown section \"[rule]\"";
        QTest::newRow("key outside a section") << QByteArray("deprecated-type=off\n") << "line 1: expected rule=value";
        QTest::newRow("exception of an unknown rule") << QByteArray("[exceptions]\nnope=Orders\n") << "line 2: unknown rule \"nope\".";
        QTest::newRow("pattern of an unknown kind") << QByteArray("[patterns]\nsynonym=^x\n") << "line 2: unknown kind \"synonym\"";
        QTest::newRow("pattern that is no expression") << QByteArray("[patterns]\ntable=^(x\n") << "line 2: \"^(x\" is no regular expression";
    }
    void configurationFaults() {
        QFETCH(QByteArray, text);
        QFETCH(QString, message);
        QTemporaryDir dir;
        try {
            readLintConfig(writeConfig(dir, text));
            QFAIL("the configuration was taken");
        } catch (const Error& e) {
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        }
    }

    // JSON and SARIF name each finding's rule, severity and place; SARIF's
    // rules carry their reason, hint and default level.
    void reports() {
        const QList<Finding> findings = lintFixture();
        const QJsonArray items = QJsonDocument::fromJson(lintJson(findings).toUtf8()).object().value("findings").toArray();
        QCOMPARE(items.size(), findings.size());
        QCOMPARE(items.at(0).toObject().value("rule").toString(), findings.at(0).rule);
        QCOMPARE(items.at(0).toObject().value("severity").toString(), severityName(findings.at(0).severity));

        const QJsonObject sarif = QJsonDocument::fromJson(lintSarif(findings).toUtf8()).object();
        QCOMPARE(sarif.value("version").toString(), QString("2.1.0"));
        const QJsonObject run = sarif.value("runs").toArray().at(0).toObject();
        const QJsonArray rules = run.value("tool").toObject().value("driver").toObject().value("rules").toArray();
        QCOMPARE(rules.size(), lintRules().size());
        for (const QJsonValue& r : rules) {
            QVERIFY(!r.toObject().value("shortDescription").toObject().value("text").toString().isEmpty());
            QVERIFY(!r.toObject().value("help").toObject().value("text").toString().isEmpty());
        }
        const QJsonArray results = run.value("results").toArray();
        QCOMPARE(results.size(), findings.size());
        for (int i = 0; i < results.size(); ++i) {
            const QJsonObject r = results.at(i).toObject();
            QCOMPARE(r.value("ruleId").toString(), findings.at(i).rule);
            QVERIFY(QStringList({"note", "warning", "error"}).contains(r.value("level").toString()));
            QCOMPARE(r.value("locations").toArray().at(0).toObject().value("logicalLocations").toArray().at(0)
                         .toObject().value("fullyQualifiedName").toString(),
                     findings.at(i).where());
        }
        QVERIFY(lintText(findings).contains("dbo.Lines: warning [table-without-primary-key] Table Lines has no primary key.\n"));
    }

    // The SARIF report is valid against the SARIF 2.1.0 schema, findings,
    // rules and all.
    void sarifMatchesItsSchema() {
        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        if (python.isEmpty())
            QSKIP("python3 validates the report here (scripts/install-deps.sh installs it)");
        QTemporaryDir dir;
        const QString report = dir.filePath("lint.sarif");
        QFile f(report);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(lintSarif(lintFixture()).toUtf8());
        f.close();
        QProcess validate;
        validate.start(python, {"-c",
                                "import json, sys, jsonschema\n"
                                "schema = json.load(open(sys.argv[1], encoding='utf-8'))\n"
                                "report = json.load(open(sys.argv[2], encoding='utf-8'))\n"
                                "errors = list(jsonschema.Draft4Validator(schema).iter_errors(report))\n"
                                "for e in errors: print(list(e.path), e.message)\n"
                                "sys.exit(1 if errors else 0)\n",
                                QStringLiteral(DOXTERA_SOURCE_DIR "/tests/fixtures/sarif-2.1.0.schema.json"), report});
        QVERIFY(validate.waitForFinished());
        QVERIFY2(validate.exitCode() == 0,
                 (validate.readAllStandardOutput() + validate.readAllStandardError()).constData());
    }
};

QTEST_GUILESS_MAIN(TestLint)
#include "test_lint.moc"
