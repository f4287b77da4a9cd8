// Findings over a schema's model: each rule on a schema that breaks it and
// one that keeps it, the configuration and its errors, and the reports.

#include "Error.h"
#include "catalogue/DescriptionFile.h"
#include "catalogue/SchemaModel.h"
#include "db/SnapshotCatalogue.h"
#include "lint/Lint.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace dox;

namespace {

QJsonObject column(const QString& name, const QString& type = "int", bool nullable = false) {
    return {{"COLUMN_NAME", name},
            {"COLUMN_DATATYPE", 4},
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

// Customers keeps every rule but a nullable unique column and a deprecated
// type; Orders has no description, a customer column no key declares, and
// a disabled trigger and check beside enabled ones;
// Lines has no key and a foreign key no index leads with; Notes has its
// foreign key led by an index, and a second index on its leading column.
QString writeFixture(const QTemporaryDir& dir) {
    QJsonObject orders = table("Orders", {column("Id"), column("CustomerId"), column("Status_ID")}, {"Id"},
                               {index("PK_Orders", 2, {"Id"})}, {}, "");
    orders["details"] = QJsonObject{
        {"triggers", QJsonArray{QJsonObject{{"name", "TR_Audit"}, {"events", QJsonArray{"INSERT"}}, {"disabled", true}},
                                QJsonObject{{"name", "TR_Stamp"}, {"events", QJsonArray{"UPDATE"}}}}},
        {"checks", QJsonArray{QJsonObject{{"name", "CK_Status"}, {"expression", "([Status_ID]>(0))"}, {"disabled", true}},
                              QJsonObject{{"name", "CK_Id"}, {"expression", "([Id]>(0))"}}}}};
    const QJsonArray tables{
        table("Customers", {column("Id"), column("Email", "varchar", true), column("Memo", "ntext", true)},
              {"Id"}, {index("PK_Customers", 2, {"Id"}), index("UQ_Email", 1, {"Email"})}),
        orders,
        table("Lines", {column("OrderId"), column("Amount", "money")}, {}, {},
              {key("FK_Lines_Orders", "OrderId", "Orders")}),
        table("Notes", {column("Id"), column("OrderId")}, {"Id"},
              {index("PK_Notes", 2, {"Id"}), index("IX_Notes_Order", 0, {"OrderId", "Id"}),
               index("IX_Notes_OrderOnly", 0, {"OrderId"})},
              {key("FK_Notes_Orders", "OrderId", "Orders")}),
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

QList<Finding> lintFixture(const LintConfig& config = {}) {
    QTemporaryDir dir;
    SnapshotCatalogue catalogue(writeFixture(dir));
    const SchemaModel model = readSchemaModel(catalogue, "dbo", defaultDescriptionProperty(), nullptr);
    return lintSchema("dbo", model.objects, config);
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
        QTest::newRow("foreign key not led by an index")
            << "foreign-key-without-index" << QStringList{"dbo.Lines"}; // Notes' is led by IX_Notes_Order
        QTest::newRow("overlapping index")
            << "overlapping-index" << QStringList{"dbo.Notes"}; // not PK_Notes over Id, nor Customers' unique one
        QTest::newRow("deprecated type") << "deprecated-type" << QStringList{"dbo.Customers.Memo"};
        QTest::newRow("disabled trigger") << "disabled-trigger" << QStringList{"dbo.Orders.TR_Audit"};
        QTest::newRow("disabled check") << "disabled-check" << QStringList{"dbo.Orders.CK_Status"};
        QTest::newRow("nullable unique column") << "nullable-unique-key" << QStringList{"dbo.Customers.Email"};
        QTest::newRow("no description") << "undescribed-object" << QStringList{"dbo.Orders"};
        QTest::newRow("implied relation")
            << "implied-relation" << QStringList{"dbo.Orders.CustomerId"}; // Status_ID names no table
    }
    void rules() {
        QFETCH(QString, rule);
        QFETCH(QStringList, where);
        QStringList actual;
        for (const Finding& f : lintFixture())
            if (f.rule == rule)
                actual << f.where();
        QCOMPARE(actual, where);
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
        QCOMPARE(found(findings), (QStringList{"deprecated-type dbo.Customers.Memo",
                                               "disabled-check dbo.Orders.CK_Status",
                                               "disabled-trigger dbo.Orders.TR_Audit",
                                               "foreign-key-without-index dbo.Lines",
                                               "overlapping-index dbo.Notes"}));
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
};

QTEST_GUILESS_MAIN(TestLint)
#include "test_lint.moc"
