// Coverage and sync of descriptions between the description file and the
// database.
#include "coverage/Coverage.h"
#include "catalogue/DescriptionFile.h"
#include "catalogue/DescriptionInventory.h"
#include "catalogue/ObjectTree.h"
#include "db/SnapshotCatalogue.h"
#include "sync/Sync.h"
#include "Error.h"
#include "catalogue/ExtendedProperty.h"
#include "codegen/DescriptionScripts.h"

#include <QLocale>

#include <QTemporaryDir>
#include <QTest>

using namespace dox;

namespace {

const QString kShop = QStringLiteral(DOXTERA_SOURCE_DIR "/samples/shop.json");

QString writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestSync : public QObject {
    Q_OBJECT
private slots:
    // Coverage on the sample: an object described only in the database
    // counts, members described only in the file count, and the totals add
    // up per kind and for the schema.
    void coverageOfTheSample() {
        SnapshotCatalogue shop(kShop);
        QTemporaryDir dir;
        const auto file = OpenDescFile(writeFile(
            dir.filePath("d.ini"), "[Customers]\nName=from the file\nNotes=from the file too\n"
                                   "[Products]\n_Description=Things we sell\n"));
        const CoverageReport r = measureCoverage(describeSchema(shop, "dbo", "MS_Description", file.get()));
        const auto find = [&](const QString& name) {
            for (const ObjectCoverage& o : r.objects)
                if (o.name == name)
                    return o;
            return ObjectCoverage();
        };
        const ObjectCoverage customers = find("Customers");
        QVERIFY(customers.described); // in the database only
        QCOMPARE(customers.count.members, 7);
        // Id, Name, Email and Phone in the database; Notes from the file.
        QCOMPARE(customers.count.membersDescribed, 5);
        QCOMPARE(customers.undescribed, (QStringList{"CreatedAt", "IsActive"}));
        QVERIFY(find("Products").described);
        const ObjectCoverage balance = find("CustomerBalance");
        QCOMPARE(balance.count.members, 1); // the result row is no member
        QCOMPARE(balance.kind, int(KindFunction));
        CoverageCount sum;
        for (const CoverageCount& k : r.kinds)
            sum.add(k);
        QCOMPARE(sum.members, r.schema.members);
        QCOMPARE(sum.membersDescribed, r.schema.membersDescribed);
        QCOMPARE(r.schema.objects, 13);
        QCOMPARE(r.kinds.value(KindView).objects, 2);
        const QStringList table = coverageTable(r, "dbo");
        QVERIFY(table.first().startsWith("Object"));
        QVERIFY(table.last().startsWith("Total schema dbo"));
        QVERIFY(table.contains(QStringLiteral("dbo.Customers         table      yes            5/7    71.4%")));
    }

    // With details, a table's triggers and check and unique constraints
    // count as members, described from the file or the database; without,
    // only its columns.
    void coverageWithDetails_data() {
        QTest::addColumn<bool>("details");
        QTest::addColumn<int>("members");
        QTest::addColumn<int>("described");
        QTest::addColumn<QStringList>("undescribed");
        // Code, Note and Total from the snapshot and the file's Total.
        QTest::newRow("columns only") << false << 8 << 3
                                      << QStringList{"Id", "CustomerId", "Region", "Photo", "Flag"};
        // The audit trigger and the unique constraint in the database, the
        // Total check in the file.
        QTest::newRow("with details") << true << 13 << 6
                                      << QStringList{"Id", "CustomerId", "Region", "Photo", "Flag",
                                                     "trg_Orders_Guard", "CK_Orders_Region"};
    }
    void coverageWithDetails() {
        QFETCH(bool, details);
        QFETCH(int, members);
        QFETCH(int, described);
        QFETCH(QStringList, undescribed);
        SnapshotCatalogue catalogue(QStringLiteral(DOXTERA_SOURCE_DIR "/tests/fixtures/details.json"));
        const auto file = OpenDescFile(QStringLiteral(DOXTERA_SOURCE_DIR "/tests/fixtures/details.ini"));
        const QList<DescribedObject> inventory =
            describeSchema(catalogue, "dbo", "MS_Description", file.get(), nullptr, {}, details);
        for (const ObjectCoverage& o : measureCoverage(inventory).objects)
            if (o.name == QLatin1String("Orders")) {
                QCOMPARE(o.count.members, members);
                QCOMPARE(o.count.membersDescribed, described);
                QCOMPARE(o.undescribed, undescribed);
                return;
            }
        QFAIL("Orders not in the inventory");
    }

    // The comparison takes the text as the database would store it.
    void classification_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("database");
        QTest::addColumn<int>("state");
        QTest::newRow("same") << "Orders" << "Orders" << int(SyncState::Same);
        QTest::newRow("both empty") << "" << "" << int(SyncState::Same);
        QTest::newRow("break mark is a line break") << "a\\nb" << "a\\nb" << int(SyncState::Same);
        QTest::newRow("break mark in capitals") << "a\\Nb" << "a\\nb" << int(SyncState::Same);
        QTest::newRow("link equals the plain name") << "see @@Orders@@" << "see Orders" << int(SyncState::Same);
        QTest::newRow("trailing blanks ignored") << "Orders  " << "Orders" << int(SyncState::Same);
        QTest::newRow("leading blanks and tabs ignored") << " \tOrders" << "Orders" << int(SyncState::Same);
        QTest::newRow("blanks only in the database") << "" << " \t " << int(SyncState::Same);
        QTest::newRow("letter case counts") << "orders" << "Orders" << int(SyncState::Different);
        QTest::newRow("only in the file") << "x" << "" << int(SyncState::OnlyInFile);
        QTest::newRow("only in the database") << "" << "x" << int(SyncState::OnlyInDatabase);
        QTest::newRow("blanks only in the file") << "   " << "x" << int(SyncState::OnlyInDatabase);
    }
    void classification() {
        QFETCH(QString, file);
        QFETCH(QString, database);
        QFETCH(int, state);
        DescribedObject o{"T", KindTable, "table", file, database, {}};
        const QList<SyncItem> items = compareDescriptions({o});
        QCOMPARE(items.size(), 1);
        QCOMPARE(int(items.first().state), state);
    }

    // The push script for every level type: update where the property
    // exists, add where not; names and values quoted as the description
    // scripts quote them, line breaks as CR LF; drops only when asked.
    void pushStatementsPerLevel() {
        const QList<SyncItem> items{
            {"Orders", "table", "", "", "It's new", "", SyncState::OnlyInFile},
            {"Orders", "table", "column", "Note", "a\\nb @@Orders@@", "old", SyncState::Different},
            {"vTotals", "view", "column", "Total", "", "gone", SyncState::OnlyInDatabase},
            {"Clients", "synonym", "", "", "Old name", "", SyncState::OnlyInFile},
            {"AddOrder", "procedure", "parameter", "@Id", "The id", "", SyncState::OnlyInFile},
            {"Balance", "function", "", "", "same", "same", SyncState::Same},
        };
        const QString exists = "IF EXISTS (SELECT 1 FROM sys.fn_listextendedproperty(N'CAP''TION', ";
        const auto upsert = [&](const QString& value, const QString& levels) {
            const QString args = "N'CAP''TION', " + value + ", " + levels;
            return exists + levels + "))\r\n    EXEC sp_updateextendedproperty " + args +
                   ";\r\nELSE\r\n    EXEC sp_addextendedproperty " + args + ";";
        };
        const QStringList expected{
            upsert("N'It''s new'", "N'schema', N'dbo', N'table', N'Orders', NULL, NULL"),
            upsert("N'a\r\nb Orders'", "N'schema', N'dbo', N'table', N'Orders', N'column', N'Note'"),
            upsert("N'Old name'", "N'schema', N'dbo', N'synonym', N'Clients', NULL, NULL"),
            upsert("N'The id'", "N'schema', N'dbo', N'procedure', N'AddOrder', N'parameter', N'@Id'"),
        };
        QCOMPARE(pushStatements(items, "dbo", "CAP'TION", false), expected);
        const QStringList withDrop = pushStatements(items, "dbo", "CAP'TION", true);
        QCOMPARE(withDrop.size(), 5);
        QCOMPARE(withDrop.at(2),
                 exists + "N'schema', N'dbo', N'view', N'vTotals', N'column', N'Total'))\r\n"
                          "    EXEC sp_dropextendedproperty N'CAP''TION', N'schema', N'dbo', N'view', "
                          "N'vTotals', N'column', N'Total';");
        const QStringList script = pushScript(expected.mid(0, 1));
        QCOMPARE(script.first(), QStringLiteral("SET XACT_ABORT ON;"));
        QCOMPARE(script.last(), QStringLiteral("COMMIT TRANSACTION;"));
    }

    // A value longer than the 7,500 bytes SQL Server keeps is refused
    // before anything is made of it, naming the object and the size; at
    // the limit it goes through.  The size is the stored text's: links'
    // marks dropped, line-break marks as CR LF, two bytes a character.
    void tooLongValuesRefused_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("member");
        QTest::addColumn<int>("bytes"); // 0: pushed
        QTest::newRow("8,000 bytes") << QString(4000, QLatin1Char('x')) << "Note" << 8000;
        QTest::newRow("the object's own") << QString(3751, QLatin1Char('x')) << "" << 7502;
        QTest::newRow("at the limit") << QString(3750, QLatin1Char('x')) << "Note" << 0;
        QTest::newRow("link marks do not count")
            << QString(3748, QLatin1Char('x')) + QStringLiteral("@@") << "Note" << 0;
        QTest::newRow("non-Latin") << QString(3751, QChar(0x65E5)) << "Note" << 7502;
    }
    void tooLongValuesRefused() {
        QFETCH(QString, value);
        QFETCH(QString, member);
        QFETCH(int, bytes);
        const QList<SyncItem> items{
            {"Orders", "table", member.isEmpty() ? "" : "column", member, value, "", SyncState::OnlyInFile},
            {"Customers", "table", "", "", "Short", "", SyncState::OnlyInFile}};
        if (bytes == 0) {
            QCOMPARE(pushStatements(items, "dbo", "MS_Description", false).size(), 2);
            return;
        }
        const QString name = member.isEmpty() ? QStringLiteral("dbo.Orders") : QStringLiteral("dbo.Orders.Note");
        try {
            pushStatements(items, "dbo", "MS_Description", false);
            QFAIL("pushed");
        } catch (const Error& e) {
            QCOMPARE(e.message(), QStringLiteral("The description of %1 is %2 bytes; SQL Server keeps at "
                                                 "most 7,500 bytes in an extended property.\nShorten it "
                                                 "in the description file; nothing was pushed.")
                                      .arg(name, QLocale(QLocale::English).toString(bytes)));
        }
        // The SQL pane's script line says so in a comment instead.
        const QString line = descriptionScriptLine("MS_Description", value, "dbo", "table", "Orders",
                                                   member.isEmpty() ? "" : "column", member);
        QCOMPARE(line, QStringLiteral("-- Not scripted: The description of %1 is %2 bytes; SQL Server "
                                      "keeps at most 7,500 bytes in an extended property.")
                           .arg(name, QLocale(QLocale::English).toString(bytes)));
    }

    // Sections and keys of the description file that match nothing are
    // found, each with what the database lacks, and a renamed member is
    // suggested; the program's own keys, and triggers and constraints named
    // in their table's section, are never orphans.
    void orphansInTheFile_data() {
        QTest::addColumn<QString>("snapshot");
        QTest::addColumn<QStringList>("file");
        QTest::addColumn<QStringList>("orphans"); // "section.key: state (renamed to)"
        const QString shop = kShop;
        const QString details = QStringLiteral(DOXTERA_SOURCE_DIR "/tests/fixtures/details.json");
        QTest::newRow("misspelt key") << shop << QStringList{"[Customers]", "_Description=x", "Notee=typo"}
                                      << QStringList{"Customers.Notee: in file, no such column (Notes)"};
        QTest::newRow("dropped table") << shop << QStringList{"[RetiredTable]", "_Description=Gone"}
                                       << QStringList{"RetiredTable: in file, no such object"};
        QTest::newRow("renamed column")
            << shop
            << QStringList{"[Orders]", "Id=a", "CustomerId=b", "OrderDate=c", "Total=d", "Status=e",
                           "ShippedOn=When it left"}
            << QStringList{"Orders.ShippedOn: in file, no such column (ShipDate)"};
        QTest::newRow("missing parameter") << shop << QStringList{"[AddOrder]", "@RETURN_VALUE=", "@Gone=old"}
                                           << QStringList{"AddOrder.@Gone: in file, no such parameter"};
        QTest::newRow("own keys") << shop
                                  << QStringList{"[Customers]", "_Description=", "_Note=n", "_Scope=s",
                                                 "_FootNote=f", "_Checked=1", "_Notee=x"}
                                  << QStringList{"Customers._Notee: in file, no such key"};
        QTest::newRow("case and blanks") << shop << QStringList{"[ customers ]", " EMAIL = x"} << QStringList{};
        QTest::newRow("trigger and constraint")
            << details
            << QStringList{"[Orders]", "trg_Orders_Audit=Writes the audit", "CK_Orders_Region=Known",
                           "trg_Orders_Gone=Old"}
            << QStringList{"Orders.trg_Orders_Gone: in file, no such column"};
    }
    void orphansInTheFile() {
        QFETCH(QString, snapshot);
        QFETCH(QStringList, file);
        QFETCH(QStringList, orphans);
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("d.ini"));
        writeFile(ini, ("; ours\n" + file.join('\n') + "\n\n[Orders]\n_Checked=0\n").toUtf8());
        SnapshotCatalogue catalogue(snapshot);
        const auto tmp = OpenDescFile(ini);
        const QList<DescribedObject> inventory = describeSchema(catalogue, "dbo", "MS_Description", tmp.get());
        const QList<OrphanEntry> found = findOrphans(tmp.get(), inventory);
        QStringList seen;
        for (const OrphanEntry& o : found)
            seen << QStringLiteral("%1%2: %3%4")
                        .arg(o.section, o.key.isEmpty() ? QString() : '.' + o.key, orphanStateName(o.missing),
                             o.renamedTo.isEmpty() ? QString() : " (" + o.renamedTo + ")");
        QCOMPARE(seen, orphans);
        // Sync reports them in their own state, and --check counts them.
        const QList<SyncItem> items = compareDescriptions(inventory, found);
        const auto orphanItems = std::count_if(items.cbegin(), items.cend(), [](const SyncItem& i) {
            return i.state == SyncState::Orphan;
        });
        QCOMPARE(int(orphanItems), int(orphans.size()));
        if (!orphans.isEmpty()) {
            QVERIFY(differs(items));
            QVERIFY(syncTable(items, false).join('\n').contains(orphanStateName(found.first().missing)));
            QVERIFY(syncJson(items, "dbo", false).contains(orphanStateName(found.first().missing)));
            QCOMPARE(pushStatements(items, "dbo", "MS_Description", true).filter("ShippedOn").size(), 0);
        }
        // Removing them from the file leaves every other line.
        const QByteArray before = readFile(ini);
        QCOMPARE(removeFromFile(ini, items), int(orphans.size()));
        const auto again = OpenDescFile(ini);
        QVERIFY(findOrphans(again.get(), describeSchema(catalogue, "dbo", "MS_Description", again.get())).isEmpty());
        const QByteArray after = readFile(ini);
        QVERIFY(after.startsWith("; ours\n"));
        QVERIFY(after.endsWith("[Orders]\n_Checked=0\n"));
        if (orphans.isEmpty())
            QCOMPARE(after, before);
    }

    // A pull fills what the file lacks and keeps every other line of a
    // hand-written file as it was: comments, order, blank lines, other keys
    // and ticks; objects without a section get one in the file's shape.
    void pullKeepsTheFile() {
        QTemporaryDir dir;
        const QByteArray handWritten =
            "; our own notes\r\n"
            "\r\n"
            "[Orders]\r\n"
            "; keep this comment\r\n"
            "_Checked=1\r\n"
            "Status=hand written\r\n"
            "Custom=other key\r\n"
            "Total=\r\n"
            "\r\n"
            "\r\n"
            "[Customers]\r\n"
            "_Description=Ours\r\n";
        const QString path = writeFile(dir.filePath("d.ini"), handWritten);
        const QList<SyncItem> items{
            {"Orders", "table", "", "", "", "Orders placed", SyncState::OnlyInDatabase},
            {"Orders", "table", "column", "Status", "hand written", "db status", SyncState::Different},
            {"Orders", "table", "column", "total", "", "Sum\\nwith tax", SyncState::OnlyInDatabase},
            {"Customers", "table", "", "", "Ours", "Ours", SyncState::Same},
            {"Products", "table", "", "", "", "Things", SyncState::OnlyInDatabase},
            {"Products", "table", "column", "Code", "", "The code", SyncState::OnlyInDatabase},
        };
        QCOMPARE(pullIntoFile(path, items, false), 4);
        QCOMPARE(readFile(path),
                 QByteArray("; our own notes\r\n"
                            "\r\n"
                            "[Orders]\r\n"
                            "; keep this comment\r\n"
                            "_Checked=1\r\n"
                            "Status=hand written\r\n"
                            "Custom=other key\r\n"
                            "Total=Sum\\nwith tax\r\n"
                            "_Description=Orders placed\r\n"
                            "\r\n"
                            "\r\n"
                            "[Customers]\r\n"
                            "_Description=Ours\r\n"
                            "\r\n"
                            "[Products]\r\n"
                            "_Description=Things\r\n"
                            "_Note=\r\n"
                            "_Scope=\r\n"
                            "_FootNote=\r\n"
                            "_Checked=0\r\n"
                            "Code=The code\r\n"));
        // With --overwrite the differing value follows the database too.
        QCOMPARE(pullIntoFile(path, items, true), 5);
        QVERIFY(readFile(path).contains("Status=db status\r\n"));
    }

    // A description from the database goes into the file by a pull, is
    // read back, and then compares the same: nothing to push, nothing lost,
    // and coverage agrees.  Blank is undescribed everywhere.
    void valuesSurviveThePull_data() {
        QTest::addColumn<QString>("value"); // as the catalogue gives it: breaks marked
        QTest::addColumn<bool>("described");
        QTest::newRow("7,002 characters") << QString(7000, QLatin1Char('x')) + "YZ" << true;
        QTest::newRow("padded") << "  padded  " << true;
        QTest::newRow("tabs") << "\tTabbed\t" << true;
        QTest::newRow("line breaks") << "first\\nsecond\\n" << true;
        QTest::newRow("markup") << "<b>bold</b> & <i>x</i>" << true;
        QTest::newRow("quotes") << "\"quoted\" and 'single'" << true;
        QTest::newRow("enclosing quotes") << "'kept'" << true;
        QTest::newRow("non-Latin") << QString::fromUtf8("Grüße € 日本") << true;
        QTest::newRow("blank") << "   " << false;
        QTest::newRow("break marks only") << " \\n " << false;
    }
    void valuesSurviveThePull() {
        QFETCH(QString, value);
        QFETCH(bool, described);
        QTemporaryDir dir;
        const QString path = writeFile(dir.filePath("d.ini"), "[T]\r\n_Checked=1\r\n");
        const QList<SyncItem> before = compareDescriptions(
            {{"T", KindTable, "table", "", "", {{"column", "C", "", value}}}});
        QCOMPARE(before.at(1).state, described ? SyncState::OnlyInDatabase : SyncState::Same);
        QCOMPARE(pullIntoFile(path, before, false), described ? 1 : 0);
        const auto file = OpenDescFile(path);
        const QString read = file->value("T", "C");
        const QList<SyncItem> after = compareDescriptions(
            {{"T", KindTable, "table", "", "", {{"column", "C", read, value}}}});
        QCOMPARE(after.at(1).state, SyncState::Same);
        QVERIFY(pushStatements(after, "dbo", "MS_Description", false).isEmpty());
        QCOMPARE(isDescribed(read, value), described);
        QCOMPARE(isDescribed(QString(), value), described);
    }

    // A name the file cannot hold as a key is left out of the pull, and
    // said so, instead of written as a line that reads back as another key.
    void pullSkipsNamesTheFileCannotHold() {
        QTemporaryDir dir;
        const QString path = writeFile(dir.filePath("d.ini"), "[T]\r\n_Checked=1\r\n");
        const QList<SyncItem> items{
            {"T", "table", "column", "qty;=x", "", "Quantity", SyncState::OnlyInDatabase},
            {"T", "table", "column", "Price", "", "Price", SyncState::OnlyInDatabase},
            {"a]b", "table", "", "", "", "Odd table", SyncState::OnlyInDatabase},
        };
        QCOMPARE(unpullable(items, false), (QStringList{"T.qty;=x", "a]b"}));
        QCOMPARE(pullIntoFile(path, items, false), 1);
        QCOMPARE(readFile(path), QByteArray("[T]\r\n_Checked=1\r\nPrice=Price\r\n"));
    }

    // A pull that adds keys to two existing sections puts each value in its
    // own section, whatever order the items come in.
    void pullIntoTwoSections() {
        const QStringList lines{"[A]", "x=1", "", "[B]", "y=2"};
        const QList<SyncItem> items{
            {"B", "table", "column", "b1", "", "to B", SyncState::OnlyInDatabase},
            {"A", "table", "column", "a1", "", "to A", SyncState::OnlyInDatabase},
            {"B", "table", "", "", "", "B itself", SyncState::OnlyInDatabase},
        };
        QCOMPARE(pullIntoLines(lines, items, false),
                 (QStringList{"[A]", "x=1", "a1=to A", "", "[B]", "y=2", "b1=to B",
                              "_Description=B itself"}));
    }

    // A push cancelled while a statement is waited for, or once every
    // statement ran, rolls back and says it was cancelled, not that a
    // statement failed; nothing is committed.  (The server runs what was
    // sent in order, so the rollback follows the statement still running.)
    void applyCancelled_data() {
        QTest::addColumn<QString>("cancelledAt"); // a statement, or "" once all ran
        QTest::newRow("beginning") << "BEGIN TRANSACTION";
        QTest::newRow("a statement") << "N'Second'";
        QTest::newRow("before the commit") << "";
    }
    void applyCancelled() {
        QFETCH(QString, cancelledAt);
        struct Server : DescriptionStore {
            QString cancelledAt;
            QStringList sent;
            bool storesParameterProperties(const QString&, const QString&, const QString&,
                                           const QString&) override {
                return true;
            }
            void execute(const QString& sql) override {
                sent << sql;
                if (!cancelledAt.isEmpty() && sql.contains(cancelledAt))
                    throw Cancelled();
            }
        } server;
        server.cancelledAt = cancelledAt;
        const QStringList statements{"EXEC First N'First'", "EXEC Second N'Second'"};
        bool cancelled = false;
        try {
            applyStatements(server, statements, [&](int done, int total) {
                if (cancelledAt.isEmpty() && done == total)
                    throw Cancelled();
            });
        } catch (const Cancelled&) {
            cancelled = true;
        } catch (const Error& e) {
            QFAIL(qPrintable(e.message()));
        }
        QVERIFY(cancelled);
        QCOMPARE(server.sent.last(), QStringLiteral("IF @@TRANCOUNT > 0 ROLLBACK TRANSACTION"));
        QVERIFY(!server.sent.contains(QStringLiteral("COMMIT TRANSACTION")));
    }
};

QTEST_GUILESS_MAIN(TestSync)
#include "test_sync.moc"
