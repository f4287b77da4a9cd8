// doxtera-cli document: the run of the Create button without a window.
#include "MaskGuids.h"
#include "TdsPeer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QJsonArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QFileInfo>

#include <unistd.h>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

// QStringLiteral takes only a string literal, so the build must define DOXTERA_SOURCE_DIR as a
// quoted path. The two constants below are built from this one at start-up, and initialisation
// runs top to bottom within a file, so this line has to stay above them.
const QString kSource = QStringLiteral(DOXTERA_SOURCE_DIR);
// The tests expect outputs called Shop.*, with a capital S that this file name does not have: the
// title is the database name inside the snapshot (see snapshotNames). Renaming the database in the
// sample would break most checks on output files.
const QString kShop = kSource + QStringLiteral("/samples/shop.json");
const QString kShopIni = kSource + QStringLiteral("/samples/shop.ini");

// An exit code of -1 stands for a program that did not start, crashed or ran out of time. No
// command is expected to return it, so comparing with an expected code from 0 to 3 also catches
// these cases.
struct Result {
    int exitCode = -1;
    QByteArray out, err;
};

// Runs a program to its end and blocks meanwhile. The input is handed over at once and both output
// streams are collected apart, so a test can tell what went to standard output from what went to
// standard error.
Result run(const QString& program, const QStringList& args, const QByteArray& input = {},
           const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    p.write(input);
    // The channel closes once the buffered input is written. Without this end of input, a program
    // that reads standard input to its end would wait until the time limit.
    p.closeWriteChannel();
    Result r;
    // False after 60 seconds or when the program could not be started. The result then keeps exit
    // code -1 and empty outputs, and the destructor of QProcess kills a child that is still
    // running.
    if (!p.waitForFinished(60000))
        return r;
    // QProcess::exitCode means something only after a normal exit, so a crash is turned into -1
    // and cannot pass for a success.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

Result cli(const QStringList& args, const QByteArray& input = {},
           const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    return run(QStringLiteral(DOXTERA_CLI), args, input, env);
}

// The environment without any display.
QProcessEnvironment withoutDisplay() {
    // The first two variables lead to an X11 or Wayland display, the third picks Qt's platform
    // plugin. If the last stayed, a value such as "offscreen" set for the test run would hide
    // whether a program copes by itself.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QLatin1String(name));
    return env;
}

// A file that cannot be opened reads as empty, just like one without content. A check that some
// text is absent therefore proves something only beside another check that the file is there.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces an existing file. The bytes go out untranslated, since the Text flag is not set, so
// tests control the line ends exactly. The file is closed on return, so the tool started next sees
// the whole content.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Sorted by name, so that tests can compare whole lists. Subfolders and hidden files are left out,
// and a folder that does not exist gives an empty list.
QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// The anchors of documented objects in an HTML output.
QStringList documented(const QString& htmlPath) {
    QStringList names;
    const QString html = QString::fromUtf8(readAll(htmlPath));
    // The anchor must fill a line of its own: the multiline option lets ^ and $ match at each
    // line. The optional \r takes up the CR of the CR LF line ends, which would otherwise stand
    // between the tag and $.
    QRegularExpression anchor(QStringLiteral("^<a name=\"([^\"]*)\"></a>\r?$"),
                              QRegularExpression::MultilineOption);
    // Names are collected in page order and duplicates are kept, so callers that compare the list
    // also check the order of the objects and that none appears twice.
    for (auto it = anchor.globalMatch(html); it.hasNext();)
        names << it.next().captured(1);
    return names;
}

} // namespace

// Qt Test calls each private slot as a test, and runs one that has a matching _data slot once per
// row. The tests start the built programs as a user would and judge exit code, both output streams
// and the files left behind. Each test that writes has a temporary folder of its own, so they
// share nothing but the sample files and can run singly or in any order. The name and type in a
// QFETCH must match an addColumn of the _data slot.
class TestCli : public QObject {
    Q_OBJECT
private slots:
    // The command line writes what the golden run expects, byte for byte as
    // the save buttons write: UTF-8 without BOM, CR LF between lines, no
    // break after the last.
    void goldenFiles() {
        // The folder is deleted with its content when this object goes out of scope, also when a
        // failed QCOMPARE or QVERIFY returns early from the test.
        QTemporaryDir dir;
        const QString db = dir.filePath(QStringLiteral("Shop.json")); // title "Shop"
        QVERIFY(QFile::copy(kSource + QStringLiteral("/tests/fixtures/golden.json"), db));
        const QString css = dir.filePath(QStringLiteral("plain.css"));
        QVERIFY(writeFile(css, "body {}\r\n"));
        const QString out = dir.filePath(QStringLiteral("out"));
        const Result r = cli({"document", "-d", db, "--desc-file",
                              kSource + QStringLiteral("/tests/fixtures/golden.ini"), "--css", css,
                              "-o", out});
        QCOMPARE(r.exitCode, 0);
        // Progress goes to standard error because -q is not given. The text stops before the
        // total, so the check does not depend on how many objects the fixture holds.
        QVERIFY(r.err.contains("Documenting object 1 of "));
        // Comparing the whole listing also catches a file too many, such as a temporary one left
        // in the folder.
        QCOMPARE(filesIn(out), (QStringList{"Shop.html", "Shop.ini", "Shop.pas", "Shop.sql"}));
        // This list and the next are read in step by index: entry i here is the expected content
        // of entry i there.
        const QStringList golden{"run.html", "run.ini", "run.pas", "run.sql"};
        const QStringList written{"Shop.html", "Shop.ini", "Shop.pas", "Shop.sql"};
        for (int i = 0; i < 4; ++i) {
            // The golden files are stored with LF and a final break, the tool writes CR LF and no
            // final break. So "a\nb\n" becomes "a\nb" and then "a\r\nb". The chop has to come
            // first: after the replacement it would take only the LF and leave a CR at the end.
            QByteArray expected = readAll(kSource + QStringLiteral("/tests/golden/") + golden.at(i));
            expected.chop(1); // the golden files end with a line break
            expected.replace("\n", "\r\n");
            // Only the written text passes through maskGuids, not the expected one. The golden
            // files must therefore already hold the masked form, and a new golden file has to be
            // stored that way.
            const QByteArray actual =
                maskGuids(QString::fromUtf8(readAll(out + QLatin1Char('/') + written.at(i)))).toUtf8();
            QCOMPARE(actual, expected);
        }
    }

    // Which objects a run documents.
    void selection_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QStringList>("objects");
        // No object option is given: the choice comes from the description file alone.
        QTest::newRow("checked in the description file")
            << QStringList{"--desc-file", kShopIni}
            << QStringList{"Customers", "Orders", "vOrderTotals", "AddOrder"};
        // The first pattern is in lower case and still finds "Order Notes" and "Orders"; the ? of
        // the second stands for the O. vOrderTotals precedes OrdersOfCustomer although its pattern
        // comes second, so the page follows the kinds of objects and not the order of the
        // patterns.
        QTest::newRow("wildcards, case ignored")
            << QStringList{"--object", "order*", "--object", "v?rderTotals"}
            << QStringList{"Order Notes", "OrderLines", "Orders", "vOrderTotals", "OrdersOfCustomer"};
        // Both schemas have a table called Orders. The anchors carry no schema name, so the other
        // three names show that the right schema was read.
        QTest::newRow("another schema, all")
            << QStringList{"--schema", "sales", "--all"} << QStringList{"Orders", "Regions", "RegionSales", "Recalc"};
    }
    void selection() {
        QFETCH(QStringList, options);
        QFETCH(QStringList, objects);
        QTemporaryDir dir;
        const Result r = cli(QStringList{"document", "-q", "-d", kShop, "-o", dir.path()} + options);
        QCOMPARE(r.exitCode, 0);
        // Holds only because of -q above; without it the progress lines would stand here.
        QCOMPARE(r.err, QByteArray()); // quiet
        QCOMPARE(documented(dir.filePath(QStringLiteral("Shop.html"))), objects);
    }

    // Failures: a clear message, a non-zero exit, and the files already in
    // the output folder untouched.
    void failures_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("message");
        // The sample snapshot is used without a description file, so no object is ticked and none
        // is named either.
        QTest::newRow("nothing checked") << QStringList{} << "Nothing to do. No object checked.";
        QTest::newRow("unknown schema")
            << QStringList{"--schema", "nope", "--all"} << "The database has no schema \"nope\".";
        // The first pattern does match. One pattern without a match is enough to fail the run, and
        // the message names that pattern only.
        QTest::newRow("pattern without match")
            << QStringList{"--object", "Orders", "--object", "Ghost*"}
            << "No object of schema \"dbo\" matches \"Ghost*\".";
        QTest::newRow("all and patterns")
            << QStringList{"--all", "--object", "x"} << "--all and --object exclude each other.";
        QTest::newRow("missing description file")
            << QStringList{"--desc-file", "/nonexistent/x.ini"}
            << "Cannot open file \"/nonexistent/x.ini\".";
        QTest::newRow("missing style sheet")
            << QStringList{"--all", "--css", "/nonexistent/x.css"}
            << "Cannot open file \"/nonexistent/x.css\".";
        // There is no such option, so the parser refuses it like any unknown word. The accepted
        // ways to give a password are tested in passwordSources.
        QTest::newRow("password on the command line")
            << QStringList{"--all", "--password", "secret"} << "Unknown option 'password'.";
    }
    void failures() {
        QFETCH(QStringList, options);
        QFETCH(QString, message);
        QTemporaryDir dir;
        // Stands in the place where a successful run would write its page, so a run that opens its
        // outputs too early would be caught by the changed content.
        const QString earlier = dir.filePath(QStringLiteral("Shop.html"));
        QVERIFY(writeFile(earlier, "good"));
        const Result r = cli(QStringList{"document", "-d", kShop, "-o", dir.path()} + options);
        // The rows mix errors, which end with 1, and usage errors, which end with 2, so only "not
        // 0" is asked. A crash would satisfy this as well; the message checked next rules that
        // out.
        QVERIFY(r.exitCode != 0);
        QVERIFY2(r.err.contains(message.toUtf8()), r.err.constData());
        // The listing shows that nothing was added, the content check after it that nothing was
        // overwritten. It takes both to show the folder untouched.
        QCOMPARE(filesIn(dir.path()), QStringList{"Shop.html"});
        QCOMPARE(readAll(earlier), QByteArray("good"));
    }

    // The switches that steer the run reach it: the description property,
    // and the index tables (whose primary key still gives the statements'
    // key columns when the tables are left out).
    void runSwitches_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QStringList>("inHtml");
        QTest::addColumn<QStringList>("notInHtml");
        QTest::addColumn<QString>("inSql");
        // Without --property the texts come from MS_Description. The sample holds another text for
        // the same table under CAPTION, and each of these two rows demands its own text and
        // forbids the other's.
        QTest::newRow("property MS_Description")
            << QStringList{"--object", "Customers"}
            << QStringList{"Customers of the shop.<br/>One row per buyer"}
            << QStringList{"Customer name"} << "EXEC sp_addextendedproperty";
        QTest::newRow("property CAPTION")
            << QStringList{"--object", "Customers", "--property", "CAPTION"}
            << QStringList{"Customer name", "(7) - Customers</h3>"}
            << QStringList{"Customers of the shop"} << "N'Customer name', N'schema'";
        // The contrast to the next row: the same object with its index table. If the heading were
        // worded differently, this row would fail, so the absence checked below cannot go stale
        // unnoticed.
        QTest::newRow("indices")
            << QStringList{"--object", "Orders"} << QStringList{"Indices ("} << QStringList{}
            << "DELETE FROM [dbo].[Orders] WHERE [Id]=:Id;";
        QTest::newRow("no indices")
            << QStringList{"--object", "Orders", "--no-indices"} << QStringList{}
            << QStringList{"Indices ("} << "DELETE FROM [dbo].[Orders] WHERE [Id]=:Id;";
    }
    void runSwitches() {
        QFETCH(QStringList, options);
        QFETCH(QStringList, inHtml);
        QFETCH(QStringList, notInHtml);
        QFETCH(QString, inSql);
        QTemporaryDir dir;
        const Result r = cli(QStringList{"document", "-q", "-d", kShop, "-o", dir.path()} + options);
        QCOMPARE(r.exitCode, 0);
        const QByteArray html = readAll(dir.filePath(QStringLiteral("Shop.html")));
        // An empty list in a row skips its loop, so a row can demand only presence or only
        // absence.
        for (const QString& text : inHtml)
            QVERIFY2(html.contains(text.toUtf8()), qPrintable(text));
        for (const QString& text : notInHtml)
            QVERIFY2(!html.contains(text.toUtf8()), qPrintable(text));
        QVERIFY2(readAll(dir.filePath(QStringLiteral("Shop.sql"))).contains(inSql.toUtf8()),
                 qPrintable(inSql));
    }

    // --diagram heads the page with the diagram and writes it beside the
    // other outputs; without it there is no diagram.
    void diagramOutput() {
        QTemporaryDir dir;
        const Result r = cli({"document", "-q", "-d", kShop, "--all", "--diagram", "-o", dir.path()});
        QCOMPARE(r.exitCode, 0);
        // The exact list shows the .svg as the one file more than a run without --diagram writes
        // (compare goldenFiles).
        QCOMPARE(filesIn(dir.path()),
                 (QStringList{"Shop.html", "Shop.ini", "Shop.pas", "Shop.sql", "Shop.svg"}));
        const QByteArray svg = readAll(dir.filePath(QStringLiteral("Shop.svg")));
        // The link in the drawing must point at an anchor of the page, the same name that
        // documented() reads there. The <?xml start shows a file that can stand alone, not a
        // fragment cut from the page.
        QVERIFY(svg.startsWith("<?xml") && svg.contains("<svg") && svg.contains("xlink:href=\"#Orders\""));
        QVERIFY(readAll(dir.filePath(QStringLiteral("Shop.html"))).contains("<h3 class=\"\">Diagram</h3>"));
    }

    // The team's relation in the description file is on the page (its
    // index table and the diagram, dashed) and kept by the page's own
    // description file; lint checks it, and --findings lists that under
    // the object.
    void virtualRelationInTheDocument() {
        QTemporaryDir dir;
        const QString ini = dir.filePath("team.ini");
        // Two relations from the same column: OrderRegion points to a table that the sales schema
        // has, Lost to one it does not have. The first must be drawn and kept, the second must end
        // up as the one finding on Orders.
        QVERIFY(writeFile(ini, "[Orders]\n_Relation.OrderRegion=Region -> Regions(Code)\n"
                               "_Relation.Lost=Region -> Nowhere(Code)\n"));
        const QString out = dir.filePath("out");
        const Result r = cli({"document", "-q", "-d", kShop, "--schema", "sales", "--all", "--diagram",
                              "--findings", "--desc-file", ini, "-o", out});
        QCOMPARE(r.exitCode, 0);
        const QByteArray page = readAll(out + "/Shop.html");
        QVERIFY2(page.contains("OrderRegion (not declared)") && page.contains("stroke-dasharray"), page.constData());
        QVERIFY(!page.contains("Lost (not declared)"));
        // If the text is not on the page this is -1, which is greater than no result of indexOf,
        // so the first comparison below fails as it should.
        const qsizetype findings = page.indexOf("Findings (1)");
        // Positions stand in for structure: the findings must come after the heading of
        // sales.Orders, the rule's name after that, and the remark on Regions after the heading of
        // sales.Regions.
        QVERIFY2(findings > page.indexOf("USER TABLE - sales.Orders") &&
                     page.indexOf("broken-relation", findings) > findings &&
                     page.indexOf("Regions has no description.") > page.indexOf("USER TABLE - sales.Regions"),
                 page.constData());
        // The input has LF, the expected line CR LF: the output folder is not where team.ini lies,
        // so its .ini is written anew and not merged (see descriptionFileKept).
        QVERIFY(readAll(out + "/Shop.ini").contains("_Relation.OrderRegion=Region -> Regions(Code)\r\n"));
        // The relation that the page leaves out of its drawing is named here by its key in the
        // file, so a user can find the line to correct.
        const Result lint = cli({"lint", "-d", kShop, "--schema", "sales", "--desc-file", ini});
        QVERIFY2(lint.out.contains("sales.Orders._Relation.Lost: warning [broken-relation]"), lint.out.constData());
    }

    // The team's lint configuration rules the findings wherever they show:
    // lint, the published findings page and the documentation page.
    void lintConfigEverywhere() {
        QTemporaryDir dir;
        const QString config = dir.filePath("lint.ini");
        // One rule is silenced and one raised. By default the sample gives no errors (see
        // lintExitCodes), so the word "error" in the outputs below can only come from this
        // configuration.
        QVERIFY(writeFile(config, "[rules]\nundescribed-object=off\ntable-without-primary-key=error\n"));
        const Result lint = cli({"lint", "-d", kShop, "--config", config});
        QVERIFY2(lint.out.contains("dbo.AuditLog: error [table-without-primary-key]") &&
                     !lint.out.contains("undescribed-object"),
                 lint.out.constData());
        QCOMPARE(cli({"publish", "-q", "-d", kShop, "-o", dir.filePath("site"), "--lint-config", config}).exitCode, 0);
        const QByteArray findings = readAll(dir.filePath("site/findings.html"));
        // The brackets tie the word to the full content of an element, so "error" within a longer
        // text on the page does not count.
        QVERIFY2(findings.contains(">error<") && !findings.contains("undescribed-object"), findings.constData());
        QCOMPARE(cli({"document", "-q", "-d", kShop, "--all", "--findings", "--lint-config", config, "-o",
                      dir.filePath("doc")})
                     .exitCode,
                 0);
        const QByteArray page = readAll(dir.filePath("doc/Shop.html"));
        QVERIFY2(page.contains(">error<") && !page.contains("undescribed-object"), page.constData());
        // A faulty file stops before anything is read.
        QVERIFY(writeFile(config, "[rules]\nno-such-rule=off\n"));
        // The same path now holds a rule that does not exist. The option itself is used correctly,
        // so this ends with 1 and not with the 2 of a usage error, and the output folder is not
        // even created.
        const Result faulty = cli({"publish", "-q", "-d", kShop, "-o", dir.filePath("other"), "--lint-config", config});
        QCOMPARE(faulty.exitCode, 1);
        QVERIFY2(faulty.err.contains("unknown rule \"no-such-rule\""), faulty.err.constData());
        QVERIFY(!QFileInfo::exists(dir.filePath("other")));
    }

    // --no-history keeps no published model and writes no Changes page.
    void publishWithoutHistory() {
        QTemporaryDir dir;
        const QString site = dir.filePath("site");
        QCOMPARE(cli({"publish", "-q", "-d", kShop, "-o", site, "--no-history"}).exitCode, 0);
        QVERIFY(!QFileInfo::exists(site + "/changes.html"));
        QVERIFY(!QFileInfo::exists(site + "/.doxtera-published.json"));
        // A link to a page that was not written would lead nowhere, so the index must leave it out
        // too.
        QVERIFY(!readAll(site + "/index.html").contains("changes.html"));
        // With it again, the history begins.
        QCOMPARE(cli({"publish", "-q", "-d", kShop, "-o", site}).exitCode, 0);
        // This run went into the folder of the first one: a site begun without history can take it
        // up later, and its first kept model already brings the link to the Changes page.
        QVERIFY(QFileInfo::exists(site + "/.doxtera-published.json"));
        QVERIFY(readAll(site + "/index.html").contains("changes.html"));
    }

    // Several schemas in one run: each one's files in a folder of its own,
    // a schema with nothing to document passed over, and a run that
    // documents nothing leaves no folder.
    void documentEverySchema_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("folders");
        // The sample has three schemas, as the coverage total "of 3 schemas" shows, but only two
        // folders are expected: the third has nothing to document and gets no folder.
        QTest::newRow("every schema") << QStringList{"--all", "--all-schemas"} << 0 << QStringList{"dbo", "sales"};
        QTest::newRow("schemas named") << QStringList{"--all", "--schema", "sales", "--schema", "dbo"} << 0
                                       << QStringList{"dbo", "sales"};
        // Without --all or a description file nothing is selected in any schema. That is an error,
        // 1, while the row below contradicts itself on the command line and gets 2.
        QTest::newRow("nothing ticked anywhere") << QStringList{"--all-schemas"} << 1 << QStringList{};
        QTest::newRow("both ways of naming") << QStringList{"--all-schemas", "--schema", "dbo"} << 2 << QStringList{};
    }
    void documentEverySchema() {
        QFETCH(QStringList, options);
        QFETCH(int, exitCode);
        QFETCH(QStringList, folders);
        QTemporaryDir dir;
        const QString out = dir.filePath("out");
        const Result r = cli(QStringList{"document", "-q", "-d", kShop, "-o", out} + options);
        QCOMPARE(r.exitCode, exitCode);
        // An empty list has a second meaning in the table: the run must fail without having
        // created the output folder.
        if (folders.isEmpty()) {
            QVERIFY(!QFileInfo::exists(out));
            return;
        }
        // With several schemas the outputs lie one level down, in a folder named after the schema;
        // with a single one they lie directly in the -o folder. The listing is sorted, so it does
        // not show the order of the run.
        QCOMPARE(QDir(out).entryList(QDir::Dirs | QDir::NoDotAndDotDot), folders);
        const QByteArray sales = readAll(out + "/sales/Shop.html");
        // Both schemas have objects of similar names, so the page is also searched for headings of
        // dbo, which would show that a schema's objects leaked into the next one's page.
        QVERIFY(sales.contains("sales.Regions") && !sales.contains("TABLE - dbo."));
        QVERIFY(readAll(out + "/dbo/Shop.html").contains("TABLE - dbo.Customers"));
        QVERIFY(QFileInfo::exists(out + "/dbo/Shop.ini") && QFileInfo::exists(out + "/sales/Shop.sql"));
    }

    // coverage: a table or JSON; --fail-under ends with 2 below the
    // threshold, 0 at or above it, and 1 stays for errors.
    void coverageExitCodes_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<QByteArray>("error");
        QTest::newRow("table") << QStringList{} << 0 << QByteArray("Total schema dbo") << QByteArray();
        QTest::newRow("json") << QStringList{"--format", "json"} << 0
                              << QByteArray("\"memberPercent\"") << QByteArray();
        // 14 of 48 members are described, 29.1666 percent, shown as 29.2. Falling below the limit
        // is a check that found something, hence 3; the report is still printed in full.
        QTest::newRow("under the threshold") << QStringList{"--fail-under", "90"} << 3
                                             << QByteArray("Total schema dbo")
                                             << QByteArray("Coverage 29.2 % is below 90 %\n");
        // 14 of 48 members: 29.1666…
        QTest::newRow("exactly at the threshold") << QStringList{"--fail-under", QString::number(1400.0 / 48, 'g', 17)}
                                                  << 0 << QByteArray("Total schema dbo") << QByteArray();
        QTest::newRow("over the threshold") << QStringList{"--fail-under", "10"} << 0
                                            << QByteArray("Total schema dbo") << QByteArray();
        // Every schema, each in turn, and the gate on all of them: 15 of 55.
        QTest::newRow("all schemas") << QStringList{"--all-schemas", "--fail-under", "27.2"} << 0
                                     << QByteArray("Total schema sales             2/4            1/7    14.3%\n\n"
                                                   "Total of 3 schemas: 15/17 objects described, 15/55 "
                                                   "members described, 27.3%\n")
                                     << QByteArray();
        // The report shows 27.3 as well, yet the run fails: the unrounded 27.27 is compared with
        // the limit, not the figure that is printed.
        QTest::newRow("all schemas under") << QStringList{"--all-schemas", "--fail-under", "27.3"} << 3
                                           << QByteArray("Total of 3 schemas") << QByteArray("Coverage 27.3 % is below");
        // The same 15 members as over all schemas, since the third schema contributes none.
        QTest::newRow("schemas named") << QStringList{"--schema", "sales", "--schema", "dbo", "--format", "json"} << 0
                                       << QByteArray("\"membersDescribed\": 15") << QByteArray();
        QTest::newRow("all and named") << QStringList{"--all-schemas", "--schema", "dbo"} << 2 << QByteArray()
                                       << QByteArray("doxtera-cli: --all-schemas and --schema exclude each other.");
        QTest::newRow("bad threshold") << QStringList{"--fail-under", "x"} << 2 << QByteArray()
                                       << QByteArray("doxtera-cli: --fail-under takes a percentage");
        QTest::newRow("unknown schema") << QStringList{"--schema", "nope"} << 1 << QByteArray()
                                        << QByteArray("doxtera-cli: The database has no schema");
    }
    void coverageExitCodes() {
        QFETCH(QStringList, options);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, output);
        QFETCH(QByteArray, error);
        const Result r = cli(QStringList{"coverage", "-d", kShop, "--desc-file", kShopIni} + options);
        QCOMPARE(r.exitCode, exitCode);
        // Every byte array contains the empty one, so a row with an empty output column asks
        // nothing of standard output.
        QVERIFY2(r.out.contains(output), r.out.constData());
        // For errors the two cases differ: an empty column demands that standard error is empty,
        // any other text must stand at its beginning.
        QVERIFY2(error.isEmpty() ? r.err.isEmpty() : r.err.startsWith(error), r.err.constData());
    }

    // Objects are listed by kind, then name, whatever order the server or
    // snapshot gives them.
    void listedByKindAndName() {
        const Result r = cli({"coverage", "-d", kShop});
        QCOMPARE(r.exitCode, 0);
        QStringList objects;
        // Only the lines of objects begin with the schema name, so headings and totals drop out
        // here.
        for (const QByteArray& line : r.out.split('\n'))
            if (line.startsWith("dbo."))
                objects << QString::fromUtf8(line.split(' ').first());
        // "dbo.Order" is the table "Order Notes", cut off at its space by the split above. The
        // names start again from A where the kind changes: at vActiveCustomers, at AddOrder and at
        // CustomerBalance.
        QCOMPARE(objects, (QStringList{"dbo.AuditLog", "dbo.Clients", "dbo.Customers",
                                       "dbo.Order", "dbo.OrderLines", "dbo.Orders", "dbo.Products",
                                       "dbo.vActiveCustomers", "dbo.vOrderTotals", "dbo.AddOrder",
                                       "dbo.GetOrders", "dbo.CustomerBalance",
                                       "dbo.OrdersOfCustomer"}));
        // An object without columns or parameters is wholly described.
        QVERIFY2(r.out.contains("dbo.Clients           table      yes            0/0   100.0%\n"),
                 r.out.constData());
        const Result json = cli({"coverage", "-d", kShop, "--format", "json"});
        for (const QJsonValue& o : QJsonDocument::fromJson(json.out).object().value("objects").toArray())
            if (o.toObject().value("name").toString() == QLatin1String("Clients"))
                QCOMPARE(o.toObject().value("memberPercent").toDouble(), 100.0);
    }

    // sync on the sample: --check says 3 while the file and the database
    // differ and 0 once a pull made them agree; JSON lists the same
    // differences; the push script holds a statement per difference.
    void syncForCi() {
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("Shop.ini"));
        // Works on a copy, so that whatever sync does to its description file never reaches the
        // sample that other tests read.
        QVERIFY(QFile::copy(kShopIni, ini));
        const QStringList base{"sync", "-d", kShop, "--desc-file", ini};
        const Result differ = cli(base + QStringList{"--check"});
        QCOMPARE(differ.exitCode, 3);
        QVERIFY2(differ.out.contains("only in database"), differ.out.constData());
        const Result json = cli(base + QStringList{"--format", "json"});
        // The differences are the same as before, but without --check they do not affect the exit
        // code: comparing is then a report, not a gate.
        QCOMPARE(json.exitCode, 0);
        const QJsonObject report = QJsonDocument::fromJson(json.out).object();
        QCOMPARE(report.value("schema").toString(), QStringLiteral("dbo"));
        const QJsonArray differences = report.value("differences").toArray();
        // The text report has a line per difference and one summary line. Six line breaks, for
        // example, would mean five differences, and the JSON array must have just as many entries.
        QCOMPARE(differences.size(), differ.out.count('\n') - 1);
        QVERIFY(differences.first().toObject().contains("state"));
        const QString script = dir.filePath(QStringLiteral("push.sql"));
        QCOMPARE(cli(base + QStringList{"--push-script", script}).exitCode, 0);
        // With XACT_ABORT on, SQL Server rolls back the whole transaction when a statement fails
        // at run time, so a push script takes effect completely or not at all.
        QVERIFY(readAll(script).startsWith("SET XACT_ABORT ON;\r\nBEGIN TRANSACTION;"));
        // A file filled from the database agrees with it.
        const QString pulled = dir.filePath(QStringLiteral("Pulled.ini"));
        // This file does not exist yet; the pull has to create it. Its content then comes from the
        // database alone, which is why the check after it must find nothing.
        const QStringList fresh{"sync", "-d", kShop, "--desc-file", pulled};
        QCOMPARE(cli(fresh + QStringList{"--pull", "-q"}).exitCode, 0);
        const Result agree = cli(fresh + QStringList{"--check"});
        QCOMPARE(agree.exitCode, 0);
        QVERIFY2(agree.out.startsWith("0 differences"), agree.out.constData());
        // A key for a column the table lacks breaks the agreement: sync
        // names it, --check counts it, coverage lists it.
        QFile more(pulled);
        // The text appended next starts with a line break, so the section header gets a line of
        // its own even if the file ends without one.
        QVERIFY(more.open(QIODevice::Append));
        more.write("\r\n[RetiredTable]\r\n_Description=Gone\r\n");
        // Closing writes the buffered text to disk. Left to the destructor, that would happen only
        // after the tool had read the file.
        more.close();
        const Result orphan = cli(fresh + QStringList{"--check"});
        QCOMPARE(orphan.exitCode, 3);
        // Only the text from the file is quoted, as the database has no counterpart. The line
        // comes first because everything else still agrees.
        QVERIFY2(orphan.out.startsWith("RetiredTable: in file, no such object; file \"Gone\"\n"),
                 orphan.out.constData());
        // For coverage the leftover section is a remark at the end of the report and not a
        // failure, so the exit code stays 0.
        const Result listed = cli({"coverage", "-d", kShop, "--desc-file", pulled});
        QCOMPARE(listed.exitCode, 0);
        QVERIFY2(listed.out.endsWith("In the description file, matching nothing in the database:\n"
                                     "  RetiredTable: in file, no such object\n"),
                 listed.out.constData());
    }

    // A description too long for the server stops a push, naming it, and
    // nothing else: the comparison, --check and a pull go on.
    void tooLongDescriptionStopsOnlyThePush() {
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("Shop.ini"));
        // Extended properties hold Unicode text at two bytes for each of these characters: 4000 of
        // them make the 8,000 bytes named in the message. SQL Server accepts at most 7,500 bytes
        // for such a value.
        QVERIFY(writeFile(ini, "[Customers]\r\n_Description=" + QByteArray(4000, 'x') + "\r\n"));
        const QStringList base{"sync", "-q", "-d", kShop, "--desc-file", ini};
        // The ordinary answer for a file that differs, not the 1 of an error: the length plays no
        // part as long as nothing is pushed.
        QCOMPARE(cli(base + QStringList{"--check"}).exitCode, 3);
        QCOMPARE(cli(base).exitCode, 0);
        const QString script = dir.filePath(QStringLiteral("push.sql"));
        const Result push = cli(base + QStringList{"--push-script", script});
        QCOMPARE(push.exitCode, 1);
        QVERIFY2(push.err.contains("The description of dbo.Customers is 8,000 bytes"), push.err.constData());
        // The length is checked before the script is opened, so no half-written script is left
        // that somebody might run.
        QVERIFY(!QFileInfo::exists(script));
    }

    // diff for CI: no change, exit 0 and an empty report; a structural
    // change with --fail-on-change, exit 3; each format; bad options, 1.
    void diffCommand() {
        QTemporaryDir dir;
        // QJsonObject and QJsonArray are values: what is taken out of them is a copy. Each changed
        // level therefore has to be put back into the one above it, from the tables up to the
        // whole document, or the change would be lost.
        QJsonObject changed = QJsonDocument::fromJson(readAll(kShop)).object();
        QJsonArray schemas = changed.value("schemas").toArray();
        QJsonObject sales = schemas.at(2).toObject();
        // Guards the fixed index 2: if the sample's schemas are reordered, the test stops here
        // instead of comparing something else.
        QCOMPARE(sales.value("name").toString(), QStringLiteral("sales"));
        QJsonArray tables = sales.value("tables").toArray();
        // The last table of the sample's sales schema is Regions, which the reports below must
        // name as removed.
        tables.removeLast();
        sales["tables"] = tables;
        schemas[2] = sales;
        changed["schemas"] = schemas;
        const QString after = dir.filePath(QStringLiteral("after.json"));
        QVERIFY(writeFile(after, QJsonDocument(changed).toJson()));
        const Result same = cli({"diff", kShop, kShop, "--fail-on-change"});
        QCOMPARE(same.exitCode, 0);
        QVERIFY2(same.out.endsWith("0 structural changes, 0 description changes.\n"), same.out.constData());
        const Result differ = cli({"diff", kShop, after, "--fail-on-change"});
        QCOMPARE(differ.exitCode, 3);
        QVERIFY2(differ.out.contains("sales.Regions (table)\n  object removed\n"), differ.out.constData());
        QCOMPARE(cli({"diff", kShop, after}).exitCode, 0); // without --fail-on-change
        const Result json = cli({"diff", kShop, after, "--format", "json"});
        // The loss of a whole table counts as one change; its columns are not listed one by one.
        QCOMPARE(QJsonDocument::fromJson(json.out).object().value("changes").toArray().size(), 1);
        const QString html = dir.filePath(QStringLiteral("changes.html"));
        // The name given with --page becomes the target of the links, followed by the object's
        // anchor. The report can so lead into a page made by the document command.
        QCOMPARE(cli({"diff", kShop, after, "--format", "html", "--page", "Shop.html", "-o", html}).exitCode, 0);
        QVERIFY(readAll(html).contains("<a href=\"Shop.html#Regions\">sales.Regions</a>"));
        QVERIFY(cli({"diff", kShop, after, "--format", "markdown"}).out.contains("| Regions | table | object | removed |"));
        // An unknown format and an incomplete pair of snapshots are both mistakes on the command
        // line, so they end with 2 and not with the 3 that stands for changes found.
        QCOMPARE(cli({"diff", kShop, after, "--format", "xml"}).exitCode, 2);
        QCOMPARE(cli({"diff", kShop}).exitCode, 2); // the new side is missing
    }

    // lint exits 3 when a finding at or above --fail-on remains (the sample
    // has warnings and notes, no errors), 2 on a usage error; it reads every
    // schema unless --schema names some.
    void lintExitCodes_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QByteArray>("absent");
        QTest::newRow("no gate") << QStringList{} << 0 << QByteArray("[table-without-primary-key]") << QByteArray();
        QTest::newRow("fails on warnings") << QStringList{"--fail-on", "warning"} << 3 << QByteArray("warning") << QByteArray();
        QTest::newRow("no errors") << QStringList{"--fail-on", "error"} << 0 << QByteArray("warning") << QByteArray();
        QTest::newRow("sarif") << QStringList{"--format", "sarif"} << 0 << QByteArray("\"version\": \"2.1.0\"") << QByteArray();
        // The line break before "sales." demands a line that begins with this schema and is not
        // the first one, so a mention within another finding does not count.
        QTest::newRow("every schema") << QStringList{} << 0 << QByteArray("\nsales.") << QByteArray();
        // The last column names text that must not appear: with --schema, findings on dbo have to
        // be gone entirely.
        QTest::newRow("one schema") << QStringList{"--schema", "sales"} << 0 << QByteArray("sales.") << QByteArray("dbo.");
        // The file's sections for dbo's objects are no orphans of sales.
        QTest::newRow("one file, every schema") << QStringList{"--desc-file", kShopIni} << 0
                                                << QByteArray("[table-without-primary-key]")
                                                << QByteArray("description-file-orphan");
        // Both text columns are empty, so these last two rows check the exit code alone.
        QTest::newRow("unknown severity") << QStringList{"--fail-on", "fatal"} << 2 << QByteArray() << QByteArray();
        QTest::newRow("unknown format") << QStringList{"--format", "xml"} << 2 << QByteArray() << QByteArray();
    }
    void lintExitCodes() {
        QFETCH(QStringList, options);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, out);
        QFETCH(QByteArray, absent);
        const Result r = cli(QStringList{"lint", "-d", kShop} + options);
        QCOMPARE(r.exitCode, exitCode);
        QVERIFY2(r.out.contains(out), r.out.constData());
        QVERIFY2(absent.isEmpty() || !r.out.contains(absent), r.out.constData());
    }

    // Each publish format writes its own entry file; another is a usage error.
    void publishFormats_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("entry"); // empty: refused
        QTest::newRow("html") << "html" << "index.html";
        QTest::newRow("markdown") << "markdown" << "index.md";
        QTest::newRow("csv") << "csv" << "data-dictionary.csv";
        QTest::newRow("xlsx") << "xlsx" << "data-dictionary.xlsx";
        // The empty entry marks a format that must be refused. PDF exists as a switch of the
        // document command, but publish does not offer it.
        QTest::newRow("pdf") << "pdf" << "";
    }
    void publishFormats() {
        QFETCH(QString, format);
        QFETCH(QString, entry);
        QTemporaryDir dir;
        const QString site = dir.filePath("site");
        const Result r = cli({"publish", "-q", "-d", kShop, "-o", site, "--format", format});
        if (entry.isEmpty()) {
            QCOMPARE(r.exitCode, 2);
            QVERIFY2(r.err.contains("--format takes html, markdown, csv or xlsx."), r.err.constData());
            // The format is checked before the output folder is created, so a mistyped one leaves
            // nothing to clean up.
            QVERIFY(!QFileInfo::exists(site));
            return;
        }
        QCOMPARE(r.exitCode, 0);
        QVERIFY(QFileInfo::exists(site + '/' + entry));
    }

    // What a user must hear in words: no password, each command's own usage.
    void plainMessages_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QByteArray>("err");
        // One rule for scripts: 1 an error, 2 a usage error, 3 a check
        // that found something.
        const QByteArray coverageHelp("Run 'doxtera-cli coverage --help' for its options.\n");
        // With -S, -d names a database and no longer a snapshot file. The run ends before it tries
        // to connect, so these rows need no server. The pointer to the command's own help follows
        // the message.
        QTest::newRow("no password") << QStringList{"coverage", "-S", "127.0.0.1,9", "-d", "Shop", "-U", "x"}
                                     << 2 << QByteArray()
                                     << QByteArray("doxtera-cli: No password: set DOXTERA_PASSWORD or "
                                                   "use --password-stdin\n") + coverageHelp;
        QTest::newRow("no login") << QStringList{"coverage", "-S", "127.0.0.1,9", "-d", "Shop"} << 2
                                  << QByteArray()
                                  << QByteArray("doxtera-cli: No login: give -U with a SQL login, or "
                                                "--os-auth to sign in with your Kerberos ticket.\n") +
                                         coverageHelp;
        QTest::newRow("an argument too many")
            << QStringList{"coverage", "-d", kShop, "stray"} << 2 << QByteArray()
            << QByteArray("doxtera-cli: doxtera-cli coverage takes no argument \"stray\"; options begin "
                          "with \"-\".\n") + coverageHelp;
        QTest::newRow("unknown option") << QStringList{"coverage", "-d", kShop, "--colour"} << 2 << QByteArray()
                                        << QByteArray("doxtera-cli: Unknown option 'colour'.\n") + coverageHelp;
        // The same text as in the -h row, but on standard error and with 2: here it answers a
        // mistake, there it is the output that was asked for.
        QTest::newRow("no command") << QStringList{} << 2 << QByteArray()
                                    << QByteArray("Usage: doxtera-cli COMMAND [options]\n");
        QTest::newRow("-h") << QStringList{"-h"} << 0 << QByteArray("Usage: doxtera-cli COMMAND [options]\n")
                            << QByteArray();
        for (const char* command : {"document", "snapshot", "coverage", "sync"})
            QTest::addRow("%s --help", command)
                << QStringList{command, "--help"} << 0
                << QByteArray("Usage: doxtera-cli ") + command + " [options]\n" << QByteArray();
        QTest::newRow("commands") << QStringList{"--help"} << 0
                                  << QByteArray("Usage: doxtera-cli COMMAND [options]\n") << QByteArray();
    }
    void plainMessages() {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, out);
        QFETCH(QByteArray, err);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // A password set in the environment of whoever runs the tests would let the "no password"
        // row go on to connect and fail with another message.
        env.remove(QStringLiteral("DOXTERA_PASSWORD"));
        const Result r = cli(args, {}, env);
        QCOMPARE(r.exitCode, exitCode);
        QVERIFY2(r.out.startsWith(out), r.out.constData());
        // Without a command the usage text goes on with details that are not fixed here, so only
        // its beginning is compared. In all other rows standard error must match to the last byte,
        // and an empty column means no output at all.
        if (args.isEmpty())
            QVERIFY2(r.err.startsWith(err), r.err.constData());
        else
            QCOMPARE(r.err, err);
    }

    // Messages that say what is wrong and what to do; a run that fails
    // leaves no folder it made, and one that cannot print writes nothing.
    void messagesSayWhatToDo_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("said");
        // Needs a port on which nothing listens. The expected text stops at the colon, because
        // what follows are the driver's own words, which can differ between systems.
        QTest::newRow("unreachable server")
            << QStringList{"coverage", "-S", "127.0.0.1,9", "-d", "Shop", "-U", "x"}
            << QByteArray("Cannot connect to database \"Shop\" on server \"127.0.0.1,9\": ");
        QTest::newRow("Kerberos") << QStringList{"coverage", "-S", "127.0.0.1,9", "-d", "Shop", "--os-auth"}
                                  << QByteArray("get one with kinit");
        QTest::newRow("nothing ticked") << QStringList{"document", "-d", kShop, "-o", "%1/new"}
                                        << QByteArray("Nothing to do. No object checked.\nName objects with "
                                                      "--object PATTERN, document every object with --all");
        // The run fails because no object is called Nope, but what is checked is the line printed
        // before that: without -q the tool says which file it reads.
        QTest::newRow("reading a snapshot") << QStringList{"document", "-d", kShop, "-o", "%1/new", "--object", "Nope"}
                                            << QByteArray("doxtera-cli: Reading snapshot " + kShop.toUtf8() + "\n");
    }
    void messagesSayWhatToDo() {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, said);
        QTemporaryDir dir;
        // The temporary folder does not exist yet when the rows are built, so they carry %1 as its
        // place.
        for (QString& a : args)
            a.replace(QStringLiteral("%1"), dir.path());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Any value will do: it only gets the run past the check for a password, so that it
        // reaches the attempt to connect.
        env.insert(QStringLiteral("DOXTERA_PASSWORD"), QStringLiteral("x"));
        const Result r = cli(args, {}, env);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(said), r.err.constData());
        // Some rows ask for a folder "new" inside this one. An empty listing shows that the failed
        // run did not create it or took it away again.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }

    // --pdf without the printer beside the program fails before anything
    // is written.
    void pdfWithoutPrinter() {
        QTemporaryDir dir;
        const QString lone = dir.filePath(QStringLiteral("doxtera-cli"));
        QVERIFY(QFile::copy(QStringLiteral(DOXTERA_CLI), lone));
        // Sets the permissions outright, so that the copy can be started whatever the copying did
        // with them.
        QFile::setPermissions(lone, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The result is not checked: where the build has no such file the test goes on without it,
        // and the exit code and message below decide.
        QFile::copy(QFileInfo(QStringLiteral(DOXTERA_CLI)).dir().filePath(QStringLiteral("doxtera-key.ini")),
                    dir.filePath(QStringLiteral("doxtera-key.ini")));
        const QString out = dir.filePath(QStringLiteral("out"));
        const Result r = run(lone, {"document", "-d", kShop, "--all", "--pdf", "-o", out});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains("--pdf needs"), r.err.constData());
        // The tool must look for the printer first. Otherwise the HTML and its companions would be
        // left behind by a run reported as failed.
        QVERIFY(!QFileInfo::exists(out));
    }

    // The description file a run writes ticks what it documented, so that
    // reusing it in the window ticks the same objects.
    void documentedObjectsTicked() {
        QTemporaryDir dir;
        QCOMPARE(cli({"document", "-q", "-d", kShop, "--object", "Order*", "-o", dir.path()}).exitCode, 0);
        const QByteArray ini = readAll(dir.filePath(QStringLiteral("Shop.ini")));
        // Order Notes, OrderLines, Orders, OrdersOfCustomer
        QCOMPARE(ini.count("_Checked=1"), 4);
        // Together with the count above: four entries in total, all of them 1, so the objects that
        // were not documented do not appear as unticked ones either.
        QCOMPARE(ini.count("_Checked="), 4);
    }

    // A run whose .ini is its own description file merges its sections
    // into it: the team's comments, other sections, order, line ends and
    // byte-order mark stay.  Another .ini in the output folder is replaced.
    void descriptionFileKept_data() {
        QTest::addColumn<QString>("descFile"); // as spelt on the command line; %1 the folder
        QTest::addColumn<bool>("merged");
        QTest::newRow("the same path") << "%1/Shop.ini" << true;
        // The paths differ as text but lead to the same file, so a comparison of strings would
        // miss it and overwrite the team's file. The link in the next row asks the same of
        // symbolic links.
        QTest::newRow("spelt with ..") << "%1/../out/./Shop.ini" << true;
        QTest::newRow("through a link") << "%1/link.ini" << true;
        QTest::newRow("another file") << "%1/../team.ini" << false;
    }
    void descriptionFileKept() {
        QFETCH(QString, descFile);
        QFETCH(bool, merged);
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(out));
        // The text holds whatever a rewrite would lose: a byte-order mark, LF line ends, comments,
        // a section without an object, a key without a column and an unticked object. The hex
        // escapes end at the semicolon; a letter from a to f in its place would be read as part of
        // the last one.
        const QByteArray team =
            "\xEF\xBB\xBF; the team's descriptions\n[Customers]\n_Description=Buyers.\n_Checked=0\n"
            "Name=Printed on invoices.\n\n; kept for the archive\n[RetiredTable]\n"
            "_Description=Gone since 2019.\nOldColumn=Hand-written.\n\n[Orders]\n"
            "_Description=Hand-written order text.\nStatus=0 new, 1 paid\n";
        QVERIFY(writeFile(out + QStringLiteral("/Shop.ini"), team));
        // The same text lies in both places, so the last row differs from the others only in the
        // path given to --desc-file.
        QVERIFY(writeFile(dir.filePath(QStringLiteral("team.ini")), team));
        QVERIFY(QFile::link(out + QStringLiteral("/Shop.ini"), out + QStringLiteral("/link.ini")));
        const Result r = cli({"document", "-d", kShop, "--object", "Orders", "--desc-file",
                              descFile.arg(out), "-o", out});
        QCOMPARE(r.exitCode, 0);
        const QByteArray written = readAll(out + QStringLiteral("/Shop.ini"));
        // The folder's old Shop.ini was not the source of this run, so it is replaced completely,
        // with the tool's own heading and CR LF. The file that was read must come out unchanged.
        if (!merged) {
            QVERIFY(!written.contains("RetiredTable"));
            QVERIFY(written.startsWith("; use \\n for line break\r\n"));
            QCOMPARE(readAll(dir.filePath(QStringLiteral("team.ini"))), team);
            return;
        }
        // Appears only because the run is not quiet. The count of 1 is Orders, the only object
        // selected.
        QVERIFY2(r.err.contains("Updated 1 section(s) of "), r.err.constData());
        // Only the documented object's section changed: its tick and its
        // columns' keys were added; the hand-written texts stay.
        const QList<QByteArray> lines = written.split('\n');
        QVERIFY(written.startsWith("\xEF\xBB\xBF; the team's descriptions\n[Customers]\n"));
        // A new file gets CR LF (see above), a merged one keeps the ends it had. A single CR would
        // mean that added lines did not follow the file.
        QVERIFY(!written.contains('\r'));
        QVERIFY(written.contains("[RetiredTable]\n_Description=Gone since 2019.\nOldColumn=Hand-written.\n"));
        QVERIFY(written.contains("; kept for the archive\n"));
        // The hand-written keys stay directly below their header and in their order, so whatever
        // was added comes after them.
        QVERIFY(written.contains("[Orders]\n_Description=Hand-written order text.\nStatus=0 new, 1 paid\n"));
        // The original text has only an unticked _Checked, that of Customers, so this entry must
        // have been added for Orders.
        QVERIFY(written.contains("_Checked=1\n"));
        QVERIFY(written.endsWith("\n"));
        QVERIFY(lines.size() > team.split('\n').size());
    }

    // A snapshot is named after its own database (after its file when it
    // names none); a .json path that names no file is no server name.
    void snapshotNames_data() {
        // Null and empty mean different things here: QByteArray("") is empty but not null and
        // stands for a snapshot with an empty database name, QByteArray() for no file at all.
        QTest::addColumn<QByteArray>("database"); // the snapshot's value; null: no file
        QTest::addColumn<QString>("title");       // empty: the run fails
        QTest::newRow("named") << QByteArray("Sales") << "Sales";
        QTest::newRow("unnamed") << QByteArray("") << "sales-copy";
        QTest::newRow("no such file") << QByteArray() << "";
    }
    void snapshotNames() {
        QFETCH(QByteArray, database);
        QFETCH(QString, title);
        QTemporaryDir dir;
        const QString snapshot = dir.filePath(QStringLiteral("sales-copy.json"));
        // Asking isEmpty instead would skip the file for the unnamed row as well, and that row
        // would then test a path without a file.
        if (!database.isNull())
            QVERIFY(writeFile(snapshot, R"({"format": "doxtera-catalogue", "version": 1,
                "database": ")" + database + R"(", "schemas": [{"name": "dbo",
                "tables": [{"name": "T", "columns": [{"COLUMN_NAME": "a"}]}]}]})"));
        const QString out = dir.filePath(QStringLiteral("out"));
        const Result r = cli({"document", "-d", snapshot, "--all", "-o", out});
        if (title.isEmpty()) {
            QCOMPARE(r.exitCode, 1);
            QVERIFY2(r.err.contains("No such snapshot file: " + snapshot.toUtf8()), r.err.constData());
            return;
        }
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(filesIn(out), (QStringList{title + ".html", title + ".ini", title + ".pas",
                                            title + ".sql"}));
        // The title also serves as the database's name inside the outputs, not only in their file
        // names.
        QVERIFY(readAll(out + QLatin1Char('/') + title + QStringLiteral(".pas"))
                    .contains("// *** " + title.toUtf8() + ".T ***"));
    }

    // --pdf prints the HTML beside the other outputs.
    // As root the web engine's sandbox is turned off by the tool itself,
    // which says so; the variable still works as before.
    void pdfOutput_data() {
        QTest::addColumn<bool>("sandboxVariable");
        QTest::newRow("sandbox variable set") << true;
        QTest::newRow("no variable") << false;
    }
    void pdfOutput() {
        QFETCH(bool, sandboxVariable);
        // With the variable unset, only a run as root makes the tool turn the sandbox off itself,
        // which is what the second row is about.
        if (!sandboxVariable && geteuid() != 0)
            QSKIP("Only as root: a user's sandbox works.");
        QTemporaryDir dir;
        QProcessEnvironment env = withoutDisplay(); // the tool chooses off-screen itself
        // An inherited value would make both rows the same, so it is taken out first and then set
        // only for the row that wants it.
        env.remove(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"));
        if (sandboxVariable)
            env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
        const Result r = cli({"document", "-d", kShop, "--all", "--pdf", "-o", dir.path()}, {}, env);
        QVERIFY2(r.exitCode == 0, r.err.constData());
        // The printing tool says in one line what it did.
        const Result printed = run(QStringLiteral(DOXTERA_PDF),
                               {dir.filePath(QStringLiteral("Shop.html")), dir.filePath(QStringLiteral("again.pdf"))},
                               {}, env);
        QVERIFY2(printed.exitCode == 0, printed.err.constData());
        // The notice must appear exactly when the tool decided by itself. With the variable set,
        // the user made that choice and nothing is said, even as root.
        QCOMPARE(printed.err.contains("doxtera-pdf: running as root, so the web engine's sandbox is off.\n"),
                 !sandboxVariable);
        // Made by the direct call of the printing tool; it has to go before the listing, which is
        // to show only what the document run wrote.
        QFile::remove(dir.filePath(QStringLiteral("again.pdf")));
        QCOMPARE(filesIn(dir.path()),
                 (QStringList{"Shop.html", "Shop.ini", "Shop.pas", "Shop.pdf", "Shop.sql"}));
        const QByteArray pdf = readAll(dir.filePath(QStringLiteral("Shop.pdf")));
        QVERIFY(pdf.startsWith("%PDF-"));
        // Counts page objects; the [^s] keeps out /Pages, the node that groups them. Latin-1 maps
        // every byte to one character, so the binary parts of the file do not disturb the search.
        QVERIFY(QString::fromLatin1(pdf).count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))) >= 1);
    }

    // --version and --help answer without a display, in every program.
    void answersWithoutDisplay_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("option");
        QTest::addColumn<QByteArray>("starts");
        for (const char* program : {DOXTERA_APP, DOXTERA_PDF, DOXTERA_CLI}) {
            // The output of --version is expected to begin with the name of the program file and a
            // space, so the expectation is derived from the path and need not be kept per program.
            const QString name = QFileInfo(QLatin1String(program)).fileName();
            QTest::addRow("%s --version", qPrintable(name))
                << QString::fromLatin1(program) << "--version" << (name + QLatin1Char(' ')).toUtf8();
            QTest::addRow("%s --help", qPrintable(name))
                << QString::fromLatin1(program) << "--help" << QByteArray("Usage: ");
        }
    }
    void answersWithoutDisplay() {
        QFETCH(QString, program);
        QFETCH(QString, option);
        QFETCH(QByteArray, starts);
        // A Qt program that sets up its window system without a display aborts, which run() would
        // report as -1. So these options have to be answered before that point.
        const Result r = run(program, {option}, {}, withoutDisplay());
        QVERIFY2(r.exitCode == 0, r.err.constData());
        QVERIFY2(r.out.startsWith(starts), r.out.constData());
    }

    // An output folder that cannot be made is an error, not a success.
    void unwritableOutput() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("plain"));
        // A folder cannot be made beneath a plain file, whoever asks. Taking away write permission
        // instead would not stop a run as root.
        QVERIFY(writeFile(file, {}));
        const Result r = cli({"document", "-d", kShop, "--all", "-o", file + "/sub"});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains("Cannot create folder"), r.err.constData());
    }

    // The password comes from the environment or from standard input and
    // reaches the server as it is.
    void passwordSources_data() {
        QTest::addColumn<bool>("fromStdin");
        QTest::newRow("environment") << false;
        QTest::newRow("standard input") << true;
    }
    void passwordSources() {
        QFETCH(bool, fromStdin);
        // Semicolon, equals sign and brace have a meaning of their own in an ODBC connection
        // string. Unless the value is quoted correctly, the server would receive something else or
        // the string would break.
        const QString password = QStringLiteral("p;w=d{1");
        TdsPeer peer(QJsonObject{{"database", "Shop"},
                                 {"logins", QJsonObject{{"sa", password}}},
                                 {"responses", QJsonArray{}}});
        QVERIFY(peer.port());
        QTemporaryDir dir;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        QStringList args{"document", "-S", peer.server(), "-d", "Shop", "-U", "sa", "--all",
                         "-o", dir.path()};
        QByteArray input;
        if (fromStdin) {
            args << "--password-stdin";
            // The line break ends the input but is not part of the password: the peer must log the
            // value without it.
            input = password.toUtf8() + "\n";
            // With the variable gone, only standard input can supply the password, so a row cannot
            // pass by way of the other source.
            env.remove(QStringLiteral("DOXTERA_PASSWORD"));
        } else {
            env.insert(QStringLiteral("DOXTERA_PASSWORD"), password);
        }
        const Result r = cli(args, input, env);
        // This peer knows no catalogue: the run fails after the login.
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains("The database holds no schema."), r.err.constData());
        // value(0) gives an empty object when nothing was logged, so a login that never arrived
        // fails the comparison instead of reading past the end of the list.
        QCOMPARE(peer.log().value(0).value("password").toString(), password);
        QCOMPARE(filesIn(dir.path()), QStringList());
    }

    // --odbc-driver names the driver the run signs in with, and its brace
    // rule follows it: FreeTDS refuses a password ending in "}", another
    // driver takes it doubled (here: a driver that is not installed, so the
    // driver manager names it in its message).
    void odbcDriverOption_data() {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("message");
        QTest::newRow("FreeTDS") << "FreeTDS" << "The FreeTDS driver cannot take a PWD";
        QTest::newRow("another driver") << "Doxtera Test Driver" << "Can't open lib 'Doxtera Test Driver'";
    }
    void odbcDriverOption() {
        QFETCH(QString, driver);
        QFETCH(QString, message);
        // The peer knows this very password, so a run that did get through would be let in and
        // leave an entry in the log. The empty log at the end therefore shows that both rows
        // stopped before the server.
        TdsPeer peer(QJsonObject{{"database", "Shop"},
                                 {"logins", QJsonObject{{"sa", "pw}"}}},
                                 {"responses", QJsonArray{}}});
        QVERIFY(peer.port());
        QTemporaryDir dir;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DOXTERA_PASSWORD"), QStringLiteral("pw}"));
        const Result r = cli({"document", "-S", peer.server(), "-d", "Shop", "-U", "sa", "--all",
                              "-o", dir.path(), "--odbc-driver", driver},
                             {}, env);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(message.toUtf8()), r.err.constData());
        QCOMPARE(peer.log(), QList<QJsonObject>()); // nothing reached the server
    }

    // A server that accepts and then stays silent, at sign-in or on a
    // catalogue statement, fails the run with the timeout's message in about
    // the configured time instead of holding it forever.
    void silentServer_data() {
        QTest::addColumn<bool>("atLogin");
        QTest::newRow("sign-in") << true;
        QTest::newRow("statement") << false;
    }
    void silentServer() {
        QFETCH(bool, atLogin);
        QTcpServer listener; // accepted by the kernel, never answered
        std::unique_ptr<TdsPeer> peer;
        QString server;
        if (atLogin) {
            // Without a port number the system picks a free one, so parallel runs do not collide;
            // the address is put together from it below.
            QVERIFY(listener.listen(QHostAddress::LocalHost));
            server = QStringLiteral("127.0.0.1,%1").arg(listener.serverPort());
        } else {
            // Here the sign-in works and the statement that reads the schemas is held back for 30
            // seconds. That is longer than either timeout, so a late answer cannot end the run.
            peer = std::make_unique<TdsPeer>(QJsonObject{
                {"database", "Shop"},
                {"logins", QJsonObject{{"sa", "pw"}}},
                {"responses", QJsonArray{QJsonObject{{"match", "sys\\.schemas"},
                                                     {"delay_ms", 30000},
                                                     {"columns", QJsonArray{}}}}}});
            QVERIFY(peer->port());
            server = peer->server();
        }
        QTemporaryDir dir;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Matches the login the peer accepts. Otherwise the second row would end at the sign-in
        // and never reach the delayed statement.
        env.insert(QStringLiteral("DOXTERA_PASSWORD"), QStringLiteral("pw"));
        QElapsedTimer took;
        took.start();
        // The other timeout is far longer: only the one that belongs may end it.
        const Result r = cli({"document", "-S", server, "-d", "Shop", "-U", "sa", "--all", "-o",
                              dir.path(), "--login-timeout", atLogin ? "2" : "25",
                              "--query-timeout", atLogin ? "25" : "2"},
                             {}, env);
        QCOMPARE(r.exitCode, 1);
        // In both rows the timeout that applies is the one set to 2 seconds; the other has 25, so
        // the figure in the message shows which of them ended the run.
        QVERIFY2(r.err.contains("The server did not answer within 2 s."), r.err.constData());
        // Leaves a slow machine plenty of room above the 2 seconds, yet stays below the 25 of the
        // other timeout and the 30 of the delayed answer.
        QVERIFY2(took.elapsed() < 15000, QByteArray::number(took.elapsed()).constData());
        QCOMPARE(filesIn(dir.path()), QStringList());
    }
};

// Gives the test a QCoreApplication, so it needs no display itself. The .moc file included below
// holds the code generated for the Q_OBJECT class, which is needed because the class is declared
// in a .cpp file.
QTEST_GUILESS_MAIN(TestCli)
#include "test_cli.moc"
