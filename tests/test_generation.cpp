/*
 * Runs the documentation generator on JSON snapshots of a database catalogue and checks the four
 * panes it fills: the page (Memo), the description file (Template), the Pascal code (Code) and the
 * SQL scripts (SQL). Whole panes are compared with stored texts through compareGolden, single
 * rules with literals written beside the test. Tests that need a hand on the parts build a Run,
 * change its settings, tree or catalogue, and then call go() or runGeneration. Others hand a
 * catalogue and JobOptions to runJob, or call one writing function directly. Each test builds its
 * own objects, so tests share no state but the fixture and golden folders.
 */
#include "Error.h"
#include "MaskGuids.h"
#include "catalogue/DescriptionFile.h"
#include "catalogue/ObjectTree.h"
#include "catalogue/ExtendedProperty.h"
#include "codegen/DescriptionScripts.h"
#include "codegen/RoutineCode.h"
#include "codegen/TableCode.h"
#include "db/SnapshotCatalogue.h"
#include "docgen/DetailBlocks.h"
#include "docgen/Generation.h"
#include "docgen/HtmlBlocks.h"
#include "docgen/Job.h"
#include "TextFile.h"
#include "docgen/StyleSheet.h"

#include <QRegularExpression>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace dox;

namespace {

// The macro has to expand to a string literal, since it is joined with the text after it at
// compile time.
const QString kFixtures = QStringLiteral(DOXTERA_SOURCE_DIR "/tests/fixtures");
const QString kGolden = QStringLiteral(DOXTERA_SOURCE_DIR "/tests/golden");

// Gives the expected text as lines. A file that can't be opened gives one line that names it, so
// the caller fails with that name in its message and needs no error path of its own.
QStringList readGolden(const QString& name) {
    QFile f(kGolden + QLatin1Char('/') + name);
    if (!f.open(QIODevice::ReadOnly))
        return {QStringLiteral("<missing %1>").arg(name)};
    QString text = QString::fromUtf8(f.readAll());
    // Takes off the one line end that compareGolden writes after the last line. Left in, "a\nb\n"
    // would split into "a", "b" and an empty third line, and the sizes would differ.
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.split(QLatin1Char('\n'));
}

// Set DOXTERA_UPDATE_GOLDEN=1 to write the expected texts anew.  The test
// then fails all the same: read every changed line (git diff) and run the
// tests again without it before committing them.
void compareGolden(QStringList actual, const QString& name) {
    // GUIDs are made anew on every run, so they are masked before either branch below: the stored
    // file holds the masked form too.
    actual = maskGuids(actual);
    if (qEnvironmentVariableIsSet("DOXTERA_UPDATE_GOLDEN")) {
        QFile f(kGolden + QLatin1Char('/') + name);
        // A failed check in this helper returns from the helper alone and the calling test goes
        // on. With the variable set, a test that compares four panes therefore writes all four
        // files in one run.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write((actual.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        QFAIL(qPrintable(QStringLiteral("%1 written anew: review the change, then run the tests "
                                        "without DOXTERA_UPDATE_GOLDEN")
                             .arg(name)));
    }
    const QStringList expected = readGolden(name);
    for (int i = 0; i < qMin(actual.size(), expected.size()); ++i)
        if (actual.at(i) != expected.at(i))
            QFAIL(qPrintable(QStringLiteral("%1 line %2:\n  actual:   %3\n  expected: %4")
                                 .arg(name).arg(i + 1).arg(actual.at(i), expected.at(i))));
    // Reached when the common part is equal; it catches lines missing from or added at the end.
    QCOMPARE(actual.size(), expected.size());
}

// Owns everything one run needs and keeps it across calls of go(), so a test can change a setting,
// a check in the tree or the description file first. The tree is already built by then: a later
// change to tmp reaches the Documenter but not the tree.
struct Run {
    SnapshotCatalogue catalogue;
    std::unique_ptr<DescFile> tmp;
    Session session;
    ObjectTree tree;
    Panes panes;
    RunSettings settings;

    // A run over the fixture snapshot and description file of that name.
    explicit Run(const QString& fixture = QStringLiteral("golden"))
        : catalogue(kFixtures + QLatin1Char('/') + fixture + QStringLiteral(".json")),
          tmp(OpenDescFile(kFixtures + QLatin1Char('/') + fixture + QStringLiteral(".ini"))) {
        session.FDA = true;
        session.sl = QStringList{"body {}"};
        settings.schema = QStringLiteral("dbo");
        // A full Windows path, the same text that databaseTitles expects to be cut to "Shop".
        settings.database = QStringLiteral("C:\\data\\Shop.mdf");
        // Has to come after catalogue and tmp are set, since the tree is filled from both.
        // goldenRun changes nothing in the result, so the checks that the tree comes with decide
        // what that run documents.
        buildObjectTree(catalogue, TreeSource{"dbo", "MS_Description", tmp.get(), true}, session.dl,
                        tree);
    }
    // Makes a new Documenter for each call, while session, tree and panes carry over. The panes
    // are not emptied here: a test that runs twice and compares the results assigns a new Panes in
    // between, as secondRunSame does.
    RunOutcome go() {
        Documenter documenter(catalogue, session, tmp.get(), settings, panes);
        return runGeneration(tree, documenter, session, panes);
    }
};

} // namespace

// Qt Test calls the private slots as tests. A slot whose name ends in _data fills a table, and the
// slot of the same name without the ending runs once per row and fetches the values by column
// name, so the names in addColumn and QFETCH must agree.
class TestGeneration : public QObject {
    Q_OBJECT
private slots:
    // The four panes of a run over tables, a view, a synonym without
    // columns, a procedure and a function equal the expected texts.
    void goldenRun() {
        Run run;
        // The outcome is checked before the texts, so that an empty tree or one without checks is
        // reported as such and not as a difference in the first pane.
        QCOMPARE(run.go(), RunOutcome::Done);
        compareGolden(run.panes.Memo, QStringLiteral("run.html"));
        compareGolden(run.panes.Template, QStringLiteral("run.ini"));
        compareGolden(run.panes.Code, QStringLiteral("run.pas"));
        compareGolden(run.panes.SQL, QStringLiteral("run.sql"));
    }

    // With "Include Details" a section also shows its size, computed and
    // identity columns, unique and check constraints, index options,
    // triggers with their sources, what it uses and what uses it (links to
    // sections of the run, plain schema-qualified names otherwise) and its
    // source; trigger and constraint descriptions come from the file, else
    // the database, and join the description and SQL panes.
    void detailsGolden() {
        // The code pane is not compared here. The row "details kept, switch off" of
        // detailsOnlyWhenAskedAndKnown compares it for this fixture.
        Run run(QStringLiteral("details"));
        run.settings.includeDetails = true;
        QCOMPARE(run.go(), RunOutcome::Done);
        compareGolden(run.panes.Memo, QStringLiteral("details.html"));
        compareGolden(run.panes.Template, QStringLiteral("details.ini"));
        compareGolden(run.panes.SQL, QStringLiteral("details.sql"));
    }

    // A column named as one of its table's triggers or constraints keeps its
    // own description in every pane, and the trigger and the constraint keep
    // theirs (the fixture has no description file: the database's count).
    void membersNamedAsTheirDetails() {
        Run run(QStringLiteral("member-names"));
        run.settings.includeDetails = true;
        // Checks every object, so that what is documented does not hang on the checks the tree was
        // built with.
        run.tree.checkObjects([](const TreeObject&) { return true; });
        QCOMPARE(run.go(), RunOutcome::Done);
        const QString page = run.panes.Memo.join(QLatin1Char('\n'));
        // Cuts out the rest of the column's table row: the first section call gives all that
        // follows the first ">Audit<", the second ends it at the next "</tr>". The search heeds
        // case, so the trigger "audit" is not taken for the column "Audit". With no such column
        // the text is empty and the check below fails.
        const QString audit = page.section(QStringLiteral(">Audit<"), 1).section(QStringLiteral("</tr>"), 0, 0);
        QVERIFY2(audit.contains(QStringLiteral("When the row changed.")), qPrintable(audit));
        const QString id = page.section(QStringLiteral(">Id<"), 1).section(QStringLiteral("</tr>"), 0, 0);
        // The column Id has no description of its own, so the one of the constraint ID, which
        // differs from it by case alone, must not slip into its row.
        QVERIFY2(!id.contains(QStringLiteral("Ids are positive.")), qPrintable(id));
        // One hit means that the text stands with the trigger and was not repeated for the column
        // of nearly the same name.
        QCOMPARE(page.count(QStringLiteral("Writes the audit row.")), 1);
        QCOMPARE(page.count(QStringLiteral("Ids are positive.")), 1);
        QVERIFY(run.panes.Template.contains(QStringLiteral("Audit=When the row changed.")));
        // The list is searched for a whole line, not a part of one: this asks for an Id with an
        // empty value, and "Id=Ids are positive." would not do.
        QVERIFY(run.panes.Template.contains(QStringLiteral("Id=")));
        QVERIFY(run.panes.Template.contains(QStringLiteral("audit=Writes the audit row.")));
        QVERIFY(run.panes.Template.contains(QStringLiteral("ID=Ids are positive.")));
        // Joined to one text so that count finds parts of lines. One hit for each description
        // means one statement for each described thing, with none lost and none written for both
        // names.
        const QString sql = run.panes.SQL.join(QLatin1Char('\n'));
        QCOMPARE(sql.count(QStringLiteral("When the row changed.")), 1);
        QCOMPARE(sql.count(QStringLiteral("Writes the audit row.")), 1);
        QCOMPARE(sql.count(QStringLiteral("Ids are positive.")), 1);
    }

    // With the switch off a snapshot that holds details gives the plain
    // run's panes; with it on, a snapshot without details (written before
    // they were kept) does too.
    void detailsOnlyWhenAskedAndKnown_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<bool>("details");
        // Each row pairs a snapshot with a switch position, and both must end in the texts stored
        // for goldenRun.
        QTest::newRow("details kept, switch off") << "details" << false;
        QTest::newRow("old snapshot, switch on") << "golden" << true;
    }
    void detailsOnlyWhenAskedAndKnown() {
        QFETCH(QString, fixture);
        QFETCH(bool, details);
        Run run(fixture);
        // The expected texts include descriptions from golden.ini, so that file replaces the
        // fixture's own. For the "golden" row it is the same file opened again.
        run.tmp = OpenDescFile(kFixtures + QStringLiteral("/golden.ini"));
        run.settings.includeDetails = details;
        QCOMPARE(run.go(), RunOutcome::Done);
        compareGolden(run.panes.Memo, QStringLiteral("run.html"));
        compareGolden(run.panes.Template, QStringLiteral("run.ini"));
        compareGolden(run.panes.Code, QStringLiteral("run.pas"));
        compareGolden(run.panes.SQL, QStringLiteral("run.sql"));
    }

    // A source is text whatever it holds: the block closes once, and no
    // markup of the source survives.
    void sourceStaysText_data() {
        QTest::addColumn<QString>("source");
        // Written raw, this source would end the block early and open a second one; the counts in
        // the test would then be 2 instead of 1.
        QTest::newRow("pre") << "SELECT '</pre><pre>' AS x";
        QTest::newRow("script") << "-- <script>alert(1)</script>";
        QTest::newRow("cdata") << "SELECT ']]>' -- <![CDATA[";
        QTest::newRow("details") << "/* </details><details open> */";
    }
    void sourceStaysText() {
        QFETCH(QString, source);
        QStringList lines;
        WriteSourceBlock(lines, QStringLiteral("Source"), source, false);
        const QString html = lines.join(QLatin1Char('\n'));
        // The one closing tag allowed is the block's own. The opening tag is counted without its
        // ">" since it may carry attributes, and the search for the shown text below allows for
        // them in the same way.
        QCOMPARE(html.count(QStringLiteral("</pre>")), 1);
        QCOMPARE(html.count(QStringLiteral("</details>")), 1);
        QCOMPARE(html.count(QStringLiteral("<pre")), 1);
        QVERIFY(!html.contains(QStringLiteral("<script")));
        QVERIFY(!html.contains(QStringLiteral("]]>")));
        // What the reader sees is the source itself.
        const int open = html.indexOf(QLatin1Char('>'), html.indexOf(QStringLiteral("<pre"))) + 1;
        // Takes what lies between the end of the opening tag and the first "</pre>". The counts
        // above have shown that there is just one.
        QString shown = html.mid(open, html.indexOf(QStringLiteral("</pre>")) - open);
        // Undoes the escapes as a browser would. "&amp;" must come last: done first, it would turn
        // "&amp;lt;" into "&lt;" and the next step would make "<" of it, though the source said
        // "&lt;".
        shown.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
            .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
            .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
            .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        QCOMPARE(shown, source);
    }

    // Descriptions stored with raw line breaks come out one line each: the
    // description pane, saved and read back by the description-file
    // reader, gives every value whole, and the SQL pane's scripts keep each
    // statement on its line.
    void rawLineBreaksStayOneLine() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Breaks.json"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // In a raw string literal \n and \r stay a backslash and a letter. The JSON reader turns
        // them into real line breaks, which is what the descriptions must hold here.
        f.write(R"({"format": "doxtera-catalogue", "version": 1, "schemas": [{"name": "dbo",
            "tables": [{"name": "T", "type_desc": "USER_TABLE",
                        "descriptions": {"MS_Description": "first\nsecond\r\nthird"},
                        "columns": [{"COLUMN_NAME": "a", "COLUMN_DATATYPE": 4, "COLUMN_TYPENAME": "int",
                                     "descriptions": {"MS_Description": "x\ry"}}]}]}]})");
        // Closing writes out what is still buffered; the catalogue opens the same path on the next
        // line.
        f.close();
        SnapshotCatalogue catalogue(path);
        JobOptions options;
        options.database = path;
        options.all = true;
        const Panes panes = runJob(catalogue, options);
        const QString ini = dir.filePath(QStringLiteral("Breaks.ini"));
        // Writes the pane to disk and reads it with the reader that serves description files, so
        // the test covers the whole way and not just the look of the lines.
        writeTextLines(ini, panes.Template);
        const auto back = OpenDescFile(ini);
        // Must stand before the pointer is used below; a file that did not open ends the test
        // here.
        QVERIFY(back);
        // Each kind of line break becomes one backslash and n. The pair \r\n counts as one break,
        // so "second\r\nthird" gives one mark and not two; the lone \r in the column's "x\ry"
        // gives one as well.
        QCOMPARE(back->value(QStringLiteral("T"), QStringLiteral("_Description")),
                 QStringLiteral("first\\nsecond\\nthird"));
        QCOMPARE(back->value(QStringLiteral("T"), QStringLiteral("a")), QStringLiteral("x\\ny"));
        // A raw break in a description would leave a statement's first part on a line without the
        // closing semicolon.
        for (const QString& line : panes.SQL)
            if (line.contains(QLatin1String("sp_addextendedproperty")))
                QVERIFY2(line.endsWith(QLatin1Char(';')), qPrintable(line));
        // Checks every line of all four panes, since each element of a pane must be one line of
        // text: an element with a break inside would upset comparisons and the saved file.
        for (const QStringList* pane : {&panes.Memo, &panes.Template, &panes.Code, &panes.SQL})
            for (const QString& line : *pane)
                QVERIFY2(!line.contains(QLatin1Char('\r')) && !line.contains(QLatin1Char('\n')),
                         qPrintable(line));
    }

    // Pascal identifiers made from names: valid ones unchanged, the rest
    // made valid, reserved words escaped, repeats within a record numbered.
    void pascalIdentifiers_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("identifier"); // pascalName
        QTest::addColumn<QString>("standalone"); // pascalStandalone of it
        QTest::newRow("valid") << "OrderLines" << "OrderLines" << "OrderLines";
        QTest::newRow("underscore and digits") << "_a1_B2" << "_a1_B2" << "_a1_B2";
        QTest::newRow("blank") << "Order Notes" << "Order_Notes" << "Order_Notes";
        QTest::newRow("dot") << "Note.Text" << "Note_Text" << "Note_Text";
        QTest::newRow("dash") << "Net-Amount" << "Net_Amount" << "Net_Amount";
        // The digit is kept and an underscore put before it, while the characters in the rows
        // above are replaced one for one.
        QTest::newRow("leading digit") << "2024Sales" << "_2024Sales" << "_2024Sales";
        // Each of the two letters outside ASCII becomes one underscore, so the result keeps the
        // length of the name: five characters in, five out.
        QTest::newRow("non-ASCII letter") << "Gr\u00f6\u00dfe" << "Gr__e" << "Gr__e";
        // Two steps: pascalName leaves a reserved word as it is, and pascalStandalone puts the "&"
        // before it. A caller that adds a prefix or a suffix needs the bare form, since the longer
        // name may be no reserved word.
        QTest::newRow("reserved") << "Type" << "Type" << "&Type";
        QTest::newRow("reserved, other case") << "eND" << "eND" << "&eND";
        QTest::newRow("reserved inside a record") << "Private" << "Private" << "&Private";
        QTest::newRow("directive, allowed") << "Name" << "Name" << "Name";
        // An identifier needs at least one character, so an empty name becomes a lone underscore.
        QTest::newRow("empty") << "" << "_" << "_";
    }
    void pascalIdentifiers() {
        QFETCH(QString, name);
        QFETCH(QString, identifier);
        QFETCH(QString, standalone);
        QCOMPARE(pascalName(name), identifier);
        QCOMPARE(pascalStandalone(pascalName(name)), standalone);
    }
    void pascalMemberRepeats() {
        QList<ColumnRow> columns;
        // The order matters, as earlier names keep their form. "Net-Amount" gives Net_Amount again
        // and gets _2; "net_amount" is the same to Pascal, which ignores case, and gets _3 but
        // keeps its own spelling. Get_X comes before X, so X would need a getter of a name already
        // taken and becomes X_2. Y gives way to set_y in the same manner, again whatever the case.
        for (const char* n : {"Net Amount", "Net-Amount", "net_amount", "Id", "ID", "Get_X", "X",
                              "set_y", "Y"}) {
            ColumnRow c;
            c.COLUMN_NAME = QLatin1String(n);
            columns << c;
        }
        // A member's getter and setter clash with a member named like them.
        QCOMPARE(pascalMemberNames(columns),
                 (QStringList{"Net_Amount", "Net_Amount_2", "net_amount_3", "Id", "ID_2", "Get_X",
                              "X_2", "set_y", "Y_2"}));
    }
    // Names declared at the top of the code pane: each once, prefixed
    // names that are reserved words escaped.
    void pascalUnitNames() {
        // The unit remembers what it has declared, so the results below depend on the order of the
        // calls.
        PascalUnit unit;
        QCOMPARE(unit.declare(QStringLiteral("T"), QStringLiteral("A B")), QStringLiteral("TA_B"));
        // Both names come to TA_B, so the second gets a number. The next one differs only in case
        // and counts as the third.
        QCOMPARE(unit.declare(QStringLiteral("T"), QStringLiteral("A_B")), QStringLiteral("TA_B_2"));
        QCOMPARE(unit.declare(QStringLiteral("T"), QStringLiteral("a-b")), QStringLiteral("Ta_b_3"));
        // The reserved word appears only with the prefix: "o" is a plain identifier, "To" is not.
        // The check must therefore be made on the joined name. The next line shows the same for
        // "If".
        QCOMPARE(unit.declare(QStringLiteral("T"), QStringLiteral("o")), QStringLiteral("&To"));
        QCOMPARE(unit.declare(QStringLiteral("I"), QStringLiteral("f")), QStringLiteral("&If"));
        // The prefix is part of what is compared: IA_B was not used before and gets no number,
        // though two names with T stand for the same table name.
        QCOMPARE(unit.declare(QStringLiteral("I"), QStringLiteral("A B")), QStringLiteral("IA_B"));
    }

    // The code pane of a one-table run compiles as a unit, whatever the
    // table's and columns' names; the SQL inside keeps the real names.
    void pascalCompiles_data() {
        // The text is used as the pattern that picks the objects and, where it holds no "*", as
        // the table's name to look for in the SQL.
        QTest::addColumn<QString>("table");
        QTest::newRow("blank, dot, dash") << "Order Notes";
        QTest::newRow("leading digits, reserved columns") << "2024Sales";
        QTest::newRow("reserved name, repeated columns") << "Type";
        QTest::newRow("plain") << "Plain";
        QTest::newRow("prefixed reserved words, accessor clashes") << "o";
        QTest::newRow("setter clash") << "f";
        QTest::newRow("no key") << "Heap";
        // The whole pane of a run: a "type" before each table's record
        // after the constants of the one before, names that map to the same
        // identifier kept apart, routines after tables.
        QTest::newRow("whole run") << "*";
        QTest::newRow("routines only") << "Get*";
    }
    void pascalCompiles() {
        QFETCH(QString, table);
        const QString fpc = QStandardPaths::findExecutable(QStringLiteral("fpc"));
        // A missing compiler fails the test; it does not skip it, so a machine without one can't
        // pass unnoticed.
        if (fpc.isEmpty())
            QFAIL("fpc is not installed (Debian package fp-compiler; scripts/install-deps.sh installs it)");
        SnapshotCatalogue catalogue(kFixtures + QStringLiteral("/pascal_names.json"));
        JobOptions options;
        options.database = QStringLiteral("Names");
        options.patterns << table;
        const Panes panes = runJob(catalogue, options);
        // A pattern with "*" is no table name and would never be found in the SQL. For the others
        // the name must stand in brackets just as the database has it, not in its Pascal form.
        if (!table.contains(QLatin1Char('*')))
            QVERIFY(panes.SQL.join(QLatin1Char('\n')).contains(QStringLiteral("[dbo].[%1]").arg(table)));
        QTemporaryDir dir;
        // The file name has to match the name in the "unit" line below, as Free Pascal expects of
        // a unit.
        const QString unit = dir.filePath(QStringLiteral("generated.pas"));
        // The pane holds declarations without a frame, so they go into the interface part and the
        // implementation stays empty. SysUtils is needed for TBytes, one of the types pascalType
        // gives.
        writeTextLines(unit, QStringList{"unit generated;", "{$mode delphi}", "interface",
                                         "uses SysUtils, Variants;"} +
                                 panes.Code + QStringList{"implementation", "end."});
        QProcess compiler;
        compiler.setWorkingDirectory(dir.path());
        // Puts errors and normal output into one stream, so that the failure message below holds
        // both in their order.
        compiler.setProcessChannelMode(QProcess::MergedChannels);
        // With -s the compiler does not call the assembler and linker: the test needs to know only
        // whether the source is accepted.
        compiler.start(fpc, {QStringLiteral("-Mdelphi"), QStringLiteral("-s"), unit});
        // Waits up to a minute. It also gives false when the compiler could not be started, so the
        // exit code below is read only from a process that has ended.
        QVERIFY(compiler.waitForFinished(60000));
        // The message carries the generated code along with the compiler's output, since the
        // temporary folder is gone once the test ends.
        QVERIFY2(compiler.exitCode() == 0,
                 qPrintable(panes.Code.join(QLatin1Char('\n')) + QLatin1Char('\n') +
                            QString::fromLocal8Bit(compiler.readAll())));
    }

    // A statement that writes one row needs the key to name it: an object
    // without one gets SELECT and INSERT only, in both panes.
    void writingStatementsNeedAKey_data() {
        // The statements are listed in the order the code pane writes them, for the lists are
        // compared element by element.
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("statements"); // the constants' prefixes
        QTest::newRow("key") << "Plain" << QStringList{"sqlSel_", "sqlIns_", "sqlUpd_", "sqlDel_"};
        QTest::newRow("no key") << "Heap" << QStringList{"sqlSel_", "sqlIns_"};
    }
    void writingStatementsNeedAKey() {
        QFETCH(QString, table);
        QFETCH(QStringList, statements);
        SnapshotCatalogue catalogue(kFixtures + QStringLiteral("/pascal_names.json"));
        JobOptions options;
        options.database = QStringLiteral("Names");
        options.patterns << table;
        const Panes panes = runJob(catalogue, options);
        QStringList constants;
        // Takes the constant's prefix up to and with the underscore. In "  sqlSel_Plain" the
        // underscore is at index 8, so mid(2, 7) gives "sqlSel_".
        for (const QString& line : panes.Code)
            if (line.startsWith(QLatin1String("  sql")))
                constants << line.mid(2, line.indexOf(QLatin1Char('_')) - 1);
        QCOMPARE(constants, statements);
        const QString sql = panes.SQL.join(QLatin1Char('\n'));
        // Compares two truth values, so one line covers both rows: the statement must be there for
        // the table with a key and absent for the one without.
        QCOMPARE(sql.contains(QLatin1String("UPDATE ")), statements.contains("sqlUpd_"));
        QCOMPARE(sql.contains(QLatin1String("DELETE FROM ")), statements.contains("sqlDel_"));
        // A key list that is empty must drop the whole statement, not leave a WHERE with nothing
        // to compare.
        QVERIFY(!sql.contains(QLatin1String("WHERE ;")));
    }

    // A default is server text like a name: the page shows it, escaped.
    void defaultsEscaped() {
        SnapshotCatalogue catalogue(kFixtures + QStringLiteral("/pascal_names.json"));
        JobOptions options;
        options.database = QStringLiteral("Names");
        options.patterns << QStringLiteral("Heap");
        const QString page = runJob(catalogue, options).Memo.join(QLatin1Char('\n'));
        // The stored default already holds "&amp;" as part of its text. Escaping makes "&amp;amp;"
        // of it, so that the reader sees the five characters the server keeps and not a lone "&".
        QVERIFY2(page.contains(QStringLiteral(
                     "('&lt;contact&gt;&lt;name&gt;A &amp;amp; B&lt;/name&gt;&lt;/contact&gt;')")),
                 qPrintable(page));
        QVERIFY(!page.contains(QStringLiteral("<contact>")));
    }

    // The statements of every kind, as they must run: INSERT and UPDATE
    // leave out the columns the server fills (identity, computed, row
    // version); a table of nothing but those inserts default values; a
    // synonym gets no statement that writes; a scalar function is called in
    // the select list, a table-valued one selected from; every description
    // line stores the chosen property under the object's own level type.
    void statementsGolden() {
        SnapshotCatalogue catalogue(kFixtures + QStringLiteral("/statements.json"));
        JobOptions options;
        options.database = QStringLiteral("Books");
        // Another property than the MS_Description used elsewhere, so that a script line with a
        // fixed property name would differ from the stored text.
        options.property = QStringLiteral("CAPTION");
        options.all = true;
        const Panes panes = runJob(catalogue, options);
        compareGolden(panes.SQL, QStringLiteral("statements.sql"));
        compareGolden(panes.Code, QStringLiteral("statements.pas"));
    }

    // Which columns the server fills, and so INSERT and UPDATE leave out.
    void serverFilledColumns_data() {
        QTest::addColumn<int>("attributes");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("filled");
        QTest::newRow("plain") << 0 << "int" << false;
        // Two attribute bits are set, yet neither means that the server supplies the value: a
        // default applies only when a statement leaves the column out.
        QTest::newRow("nullable with default") << (codes::AttrAllowsNull | codes::AttrHasDefault)
                                               << "int" << false;
        QTest::newRow("identity") << codes::AttrAutoInc << "int" << true;
        QTest::newRow("computed") << codes::AttrCalculated << "money" << true;
        // The type name tells nothing here, so the bit alone must be enough. The next two rows are
        // the reverse: no bit set, and the name alone decides, in either spelling and whatever its
        // case.
        QTest::newRow("row version bit") << codes::AttrRowVersion << "binary" << true;
        QTest::newRow("timestamp") << 0 << "timestamp" << true;
        QTest::newRow("rowversion, other case") << 0 << "RowVersion" << true;
    }
    void serverFilledColumns() {
        QFETCH(int, attributes);
        QFETCH(QString, type);
        QFETCH(bool, filled);
        ColumnRow c;
        c.COLUMN_NAME = QStringLiteral("c");
        c.COLUMN_ATTRIBUTES = attributes;
        c.COLUMN_TYPENAME = type;
        QCOMPARE(serverFilled(c), filled);
    }

    // Three ends of a run: an empty tree, a tree with nothing checked, and one that is done. The
    // first two must write nothing into the panes checked here.
    void runOutcomes() {
        Run empty;
        // The constructor has already filled the tree from the snapshot, so it is replaced by an
        // empty one.
        empty.tree = ObjectTree();
        QCOMPARE(empty.go(), RunOutcome::NothingInTree);
        QVERIFY(empty.panes.Memo.isEmpty());

        Run unchecked;
        // Both levels have to be cleared. A category has a state of its own, and the last part of
        // this test shows that a checked one is enough for a run to go ahead.
        for (TreeCategory& c : unchecked.tree.categories) {
            c.state = NoBox;
            for (TreeObject& o : c.children)
                o.state = Unchecked;
        }
        QCOMPARE(unchecked.go(), RunOutcome::NothingChecked);
        QVERIFY(unchecked.panes.Code.isEmpty());

        // A category checked from the keyboard with no object: head and end only.
        unchecked.tree.categories[0].state = Checked;
        // Runs the same tree again with all its objects still unchecked. The panes need no reset,
        // as the run before ended without writing.
        QCOMPARE(unchecked.go(), RunOutcome::Done);
        QCOMPARE(unchecked.panes.Code, QStringList()); // no empty "type"
        QCOMPARE(unchecked.panes.Memo.last(), QStringLiteral("</body></html>"));
    }

    // The second run takes column descriptions from the cache and gives the
    // same panes (GUIDs aside).
    void secondRunSame() {
        Run run;
        run.go();
        // A copy by value, so that emptying run.panes below leaves the first result as it was.
        const Panes first = run.panes;
        const int cached = run.session.dl.size();
        // Gives the second run empty panes, so that its own text is compared and not the two runs
        // one after the other.
        run.panes = Panes();
        run.go();
        // These two panes are compared as they stand, without maskGuids, so neither may hold a
        // GUID.
        QCOMPARE(run.panes.Memo, first.Memo);
        QCOMPARE(run.panes.SQL, first.SQL);
        // The size must be the same after both runs: the second one may not store again what the
        // first has stored.
        QCOMPARE(run.session.dl.size(), cached);
    }

    // Descriptions found in the database are asked once; missing ones are
    // asked again by the next run.
    void databaseDescriptionsCached() {
        // Notes which routine is asked about and then passes the call on, so the answers stay
        // those of the snapshot and only the asking is watched. The inherited constructors let it
        // open a fixture like its base.
        struct Counting : SnapshotCatalogue {
            using SnapshotCatalogue::SnapshotCatalogue;
            QStringList asked;
            QHash<int, QString> parameterDescriptions(const QString& s, const QString& r,
                                                      const QString& p) override {
                asked << r;
                return SnapshotCatalogue::parameterDescriptions(s, r, p);
            }
        } counting(kFixtures + QStringLiteral("/golden.json"));
        Run run;
        // Each call starts with empty panes and an empty list of questions but keeps the session,
        // which is what carries descriptions from one run to the next. The tree comes from
        // run.catalogue over the same fixture, so its names fit the counting catalogue.
        const auto go = [&] {
            run.panes = Panes();
            counting.asked.clear();
            Documenter documenter(counting, run.session, run.tmp.get(), run.settings, run.panes);
            runGeneration(run.tree, documenter, run.session, run.panes);
        };
        go();
        // AddOrder's only described parameter is described in the database
        // alone; the function's parameters are described nowhere.
        QCOMPARE(counting.asked, (QStringList{"AddOrder", "OrderCount"}));
        // The key is the routine's name, a dot and the parameter's name with its "@". The appended
        // entries below must have the same form to be found.
        QVERIFY(run.session.dl.lines().contains(QStringLiteral("AddOrder.@CustomerID=The buyer")));
        const QStringList firstSql = run.panes.SQL;
        go();
        // The routine is asked about again although one parameter is already known: a single gap
        // among its parameters is enough.
        QCOMPARE(counting.asked, (QStringList{"AddOrder", "OrderCount"})); // for the others
        QCOMPARE(run.panes.SQL, firstSql);

        // Once every parameter of a routine is known, the database is not asked.
        run.session.dl.append(QStringLiteral("AddOrder.@RETURN_VALUE"), QStringLiteral("x"));
        // Together with @RETURN_VALUE above and the @CustomerID stored by the first run, these
        // three complete AddOrder. OrderCount has gained nothing and is still asked about below.
        for (const char* p : {"@Note", "@Out", "@OrderID"})
            run.session.dl.append(QStringLiteral("AddOrder.") + QLatin1String(p), QStringLiteral("y"));
        go();
        QCOMPARE(counting.asked, QStringList{"OrderCount"});
    }

    // Progress is told before each object and once at the end.
    void progressReported() {
        Run run;
        QList<QPair<int, int>> told;
        // Built by hand because Run::go passes no progress function on.
        Documenter documenter(run.catalogue, run.session, run.tmp.get(), run.settings, run.panes);
        runGeneration(run.tree, documenter, run.session, run.panes,
                      [&](int done, int total) { told << qMakePair(done, total); });
        // Counts the section headings in the page, one for each documented object, so the test
        // does not depend on how many the fixture holds.
        const int objects = int(run.panes.Memo.filter(QRegularExpression(QStringLiteral("^<h3"))).size());
        QCOMPARE(told.size(), objects + 1);
        // Call i must tell that i objects are done. For three objects that is (0, 3), (1, 3), (2,
        // 3) and at the end (3, 3), hence one call more than there are objects.
        for (int i = 0; i < told.size(); ++i)
            QCOMPARE(told.at(i), qMakePair(i, objects));
    }

    // A foreign key to a table whose name would end an unquoted attribute
    // gets its link target quoted; other names stay as the template writes.
    // A table of another schema is named with its schema and not linked,
    // though this schema has a table of that name.
    void foreignKeyLinkTargets_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("schema");
        QTest::addColumn<QString>("link");
        QTest::newRow("plain") << "Customers" << "" << "<a href=#Customers>Customers</a>.Id";
        // A blank would end an attribute value written without quotes, and the link would lead to
        // "#Order".
        QTest::newRow("blank") << "Order Notes" << "" << "<a href=\"#Order Notes\">Order Notes</a>.Id";
        QTest::newRow("quote and angle")
            << "O'x<y" << "" << "<a href=\"#O'x&lt;y\">O'x&lt;y</a>.Id";
        // The expected text starts right after "->" and ends with the "<" of the next tag. That
        // leaves no room for an opening or closing link tag around the name.
        QTest::newRow("another schema") << "Customers" << "sales" << "sales.Customers.Id<";
    }
    void foreignKeyLinkTargets() {
        QFETCH(QString, table);
        QFETCH(QString, schema);
        QFETCH(QString, link);
        struct Referencing : SnapshotCatalogue {
            using SnapshotCatalogue::SnapshotCatalogue;
            // Set after construction, because the inherited constructor takes only the path of the
            // snapshot.
            QString referenced, schema;
            // Gives the same single foreign key whatever object is asked about, so the row's table
            // name alone decides the link.
            QList<ForeignKeyRow> foreignKeys(const QString&, const QString&) override {
                return {ForeignKeyRow{"FK_x", referenced, {{"CustomerId", "Id"}}, schema}};
            }
        } catalogue(kFixtures + QStringLiteral("/golden.json"));
        catalogue.referenced = table;
        catalogue.schema = schema;
        Run run;
        Documenter documenter(catalogue, run.session, run.tmp.get(), run.settings, run.panes);
        // Documents one table directly, without runGeneration. The link is expected although no
        // section for its target is written: the rule that linksOnlyToDocumentedObjects tests
        // through runJob does not come in here.
        documenter.DocumentTable(QStringLiteral("Orders"), KindTable);
        QVERIFY2(run.panes.Memo.join(QLatin1Char('\n')).contains(QStringLiteral("CustomerId->") + link),
                 qPrintable(link));
    }

    // The page links only to sections it writes: a link (from a
    // description or a foreign key) to an object the run did not document
    // is its name as text.
    void linksOnlyToDocumentedObjects_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("linked");
        // The pattern takes in both ends of the reference. The next row names only the table that
        // refers to Orders.
        QTest::newRow("both documented") << "Or*" << true; // Orders, OrderLines
        QTest::newRow("the target left out") << "OrderLines" << false;
    }
    void linksOnlyToDocumentedObjects() {
        QFETCH(QString, pattern);
        QFETCH(bool, linked);
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("d.ini"));
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // An ordinary literal, so \n is a real line break here and the file has two lines. The
        // "@@" pair marks the name to be linked.
        f.write("[OrderLines]\n_Description=Lines of @@Orders@@.\n");
        f.close();
        SnapshotCatalogue catalogue(QStringLiteral(DOXTERA_SOURCE_DIR "/samples/shop.json"));
        JobOptions options;
        options.database = QStringLiteral("Shop");
        options.descFile = ini;
        options.patterns << pattern;
        const QString page = runJob(catalogue, options).Memo.join(QLatin1Char('\n'));
        // The checks come in pairs, one for the link and one for the bare name. Just one of the
        // two forms may appear, for the description and for the foreign key alike.
        QCOMPARE(page.contains(QStringLiteral("Lines of <a href=\"#Orders\">Orders</a>.")), linked);
        QCOMPARE(page.contains(QStringLiteral("Lines of Orders.")), !linked);
        QCOMPARE(page.contains(QStringLiteral("OrderId-><a href=#Orders>Orders</a>.Id")), linked);
        QCOMPARE(page.contains(QStringLiteral("OrderId->Orders.Id")), !linked);
        // Customers matches neither pattern, so no row may link to it.
        QVERIFY(!page.contains(QStringLiteral("href=#Customers")));
    }

    // Names the outputs used to get wrong: a link spelt in another case
    // than its section, a table name holding "(", a column name with a
    // blank as a statement parameter.
    void namesEveryOutputKeeps_data() {
        QTest::addColumn<int>("pane"); // 0 the page, 3 SQL
        QTest::addColumn<QString>("line");
        QTest::newRow("a link to orders goes to Orders")
            << 0 << "See <a href=\"#Orders\">orders</a>.";
        // The "(2024)" belongs to the name, while the "(2)" at the end is the count and fits the
        // table's two columns. Cutting the title at its first "(" would mix them up.
        QTest::newRow("a name holding ( stays whole")
            << 0 << "<h3 class=\"\"><a name=\"USER TABLE - dbo.Prices (2024)\">USER TABLE - dbo.Prices (2024)</a>&nbsp;(2)";
        // The same column in two forms: in brackets the blank stays, as the server knows the name,
        // and after the colon it becomes an underscore, as a parameter name can't hold a blank.
        QTest::newRow("a parameter is an identifier")
            << 3 << "DELETE FROM [dbo].[Prices (2024)] WHERE [Database Version]=:Database_Version;";
        QTest::newRow("and in the insert") << 3 << "  :Database_Version,";
        // The link goes to the section's own spelling, while the text keeps the spelling of the
        // description. "nowhere" names no object of the run, so its marks go and the word stays.
        QTest::newRow("a check's link to orders goes to Orders")
            << 0 << "Keeps <a href=\"#Orders\">ORDERS</a> and nowhere whole.";
        QTest::newRow("a reference spelt otherwise goes to Orders")
            << 0 << "<a href=#Orders>dbo.ORDERS</a>";
    }
    void namesEveryOutputKeeps() {
        QFETCH(int, pane);
        QFETCH(QString, line);
        QTemporaryDir dir;
        const QString snapshot = dir.filePath(QStringLiteral("names.json"));
        QFile f(snapshot);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The delimiter "json" is needed: the check's expression ends in a bracket followed by a
        // quote, which would close a plain raw string in the middle of the text.
        f.write(R"json({"format": "doxtera-catalogue", "version": 1, "database": "Shop", "schemas": [{"name": "dbo",
            "tables": [{"name": "Orders", "type_desc": "USER_TABLE", "key_columns": ["Id"],
                        "details": {"checks": [{"name": "CK_Id", "expression": "([Id]>(0))",
                                                "description": "Keeps @@ORDERS@@ and @@nowhere@@ whole."}],
                                    "uses": [{"schema": "dbo", "name": "ORDERS", "type": "U"}]},
                        "columns": [{"COLUMN_NAME": "Id", "COLUMN_DATATYPE": 4, "COLUMN_TYPENAME": "int"}]},
                       {"name": "Prices (2024)", "type_desc": "USER_TABLE", "key_columns": ["Database Version"],
                        "indexes": [{"INDEX_NAME": "PK_Prices", "INDEX_TYPE": 2, "fields": ["Database Version"]}],
                        "descriptions": {"MS_Description": "See @@orders@@."},
                        "columns": [{"COLUMN_NAME": "Database Version", "COLUMN_DATATYPE": 4, "COLUMN_TYPENAME": "int"},
                                    {"COLUMN_NAME": "Price", "COLUMN_DATATYPE": 4, "COLUMN_TYPENAME": "int"}]}]}]})json");
        f.close();
        SnapshotCatalogue catalogue(snapshot);
        JobOptions options;
        options.database = QStringLiteral("Shop");
        options.all = true;
        options.includeDetails = true;
        const Panes panes = runJob(catalogue, options);
        // Any number other than 0 picks the SQL pane. The reference binds to a member of panes and
        // copies nothing.
        const QStringList& lines = pane == 0 ? panes.Memo : panes.SQL;
        // Searches the joined text, so a row may give just a part of a line.
        QVERIFY2(lines.join('\n').contains(line), qPrintable(lines.join('\n')));
    }

    // An error while documenting leaves what was appended and no closing line.
    void errorKeepsOutput() {
        Run run;
        // Put first in its category and known to the tree alone. The run meets it after the head
        // of the page is written and before the other objects of that category.
        run.tree.categories[0].children.insert(0, TreeObject{"Broken", KindTable, Checked});
        struct Failing : SnapshotCatalogue {
            using SnapshotCatalogue::SnapshotCatalogue;
            QList<ColumnRow> columns(const QString& s, const QString& o) override {
                // Only this one object fails; for the others the snapshot answers.
                if (o == QLatin1String("Broken"))
                    throw Error(QStringLiteral("connection lost"));
                return SnapshotCatalogue::columns(s, o);
            }
        } failing(kFixtures + QStringLiteral("/golden.json"));
        Documenter documenter(failing, run.session, run.tmp.get(), run.settings, run.panes);
        // The error must pass through runGeneration to the caller and may not be swallowed or
        // turned into an outcome. The panes are then looked at as the error left them.
        QVERIFY_THROWS_EXCEPTION(Error, runGeneration(run.tree, documenter, run.session, run.panes));
        QVERIFY(run.panes.Memo.contains(QStringLiteral("</head><body>")));
        QVERIFY(!run.panes.Memo.contains(QStringLiteral("</body></html>")));
    }

    // The folder part goes, with either kind of slash, and so does the part from the dot on; upper
    // and lower case stay. The last row shows that the dot counts in a plain name as well:
    // "Shop.Archive" gives "Shop".
    void databaseTitles_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("title");
        QTest::newRow("name") << "Shop" << "Shop";
        QTest::newRow("windows path") << "C:\\data\\Shop.mdf" << "Shop";
        QTest::newRow("snapshot path") << "/srv/samples/shop.json" << "shop";
        QTest::newRow("dotted name") << "Shop.Archive" << "Shop";
    }
    void databaseTitles() {
        QFETCH(QString, field);
        // QTEST fetches the expected value from the named column itself, so "title" needs no
        // QFETCH.
        QTEST(databaseTitle(field), "title");
    }

    // Names that would break the statements are quoted for their context.
    void quotingInStatements() {
        QStringList sql;
        PascalUnit unit;
        TableCode state{unit};
        // One name holds the bracket that ends a quoted name in SQL, the other the apostrophe that
        // ends a Pascal string.
        const QList<ColumnRow> columns{{"a]b", 1, codes::TypeInt32, "int", 0, 0, 0, 0},
                                       {"O'Neil", 2, codes::TypeWideString, "nvarchar", 0, 0, 0, 10}};
        // The statements are worked out once and handed to both writers, so the SQL and the Pascal
        // constants can't drift apart in what they say.
        const TableStatements statements = tableStatements("dbo", "T]x", columns, {"PPK=a]b"});
        WriteTableStatements(sql, statements);
        WriteStatementConstants(state, statements);
        // Within brackets a "]" is doubled, so a]b becomes [a]]b]. The table T]x two lines on
        // follows the same rule.
        QCOMPARE(sql.value(1), QStringLiteral("  [a]]b],"));
        QCOMPARE(sql.value(3), QStringLiteral("FROM [dbo].[T]]x];"));
        // Two rules apply at once in the constants. The apostrophe needs no care inside brackets
        // but is doubled because the line stands in a Pascal string; the bracket in the next check
        // is doubled by the SQL rule and left alone by Pascal.
        QVERIFY(state.constLines.contains(QStringLiteral("    '  [O''Neil]'+sLineBreak+")));
        QVERIFY(state.constLines.contains(QStringLiteral("    'WHERE [a]]b]=%d;';")));
    }

    // Call code for the shapes of argument lists: rows are
    // "name|type|placeholder|direction".
    void routineCalls_data() {
        // Going by the rows, direction 1 is an input, 2 an output, 3 both, and 4 the result. Each
        // row gives the same call twice: as a Pascal constant with placeholders in "code" and as a
        // script to fill in by hand in "sql".
        QTest::addColumn<QString>("schema");
        QTest::addColumn<QString>("routine");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("code");
        QTest::addColumn<QStringList>("sql");
        const QString todo = QStringLiteral("-- TODO: Set parameter values here.");
        // The result row is no argument. It turns into a variable @RC that receives the
        // procedure's value, and the call itself ends without arguments.
        QTest::newRow("procedure, result row only")
            << "dbo" << "Purge" << int(KindProcedure) << QStringList{"@RETURN_VALUE|int|%d|4"}
            << QStringList{"const", "  sqlExec_Purge = ", "    'DECLARE @RC int'+sLineBreak+",
                           "    'EXECUTE @RC = [dbo].[Purge]'+sLineBreak+", "      ';';"}
            << QStringList{"DECLARE @RC int", "", todo, "", "EXECUTE @RC = [dbo].[Purge];"};
        // An argument of direction 2 gets neither a DECLARE nor a place in the call, so this
        // procedure is written like one without arguments. In the next row @Out is left out in the
        // same way.
        QTest::newRow("procedure, output argument only")
            << "dbo" << "NextId" << int(KindProcedure) << QStringList{"@Id|int|%d|2"}
            << QStringList{"const", "  sqlExec_NextId = ",
                           "    'EXECUTE [dbo].[NextId]'+sLineBreak+", "      ';';"}
            << QStringList{"", todo, "", "EXECUTE [dbo].[NextId];"};
        QTest::newRow("procedure, input/output and output")
            << "dbo" << "Bump" << int(KindProcedure)
            << QStringList{"@Out|int|%d|2", "@N|bigint|%d|3", "@Tag|varchar(10)|%s|1"}
            << QStringList{"const", "  sqlExec_Bump = ", "    'DECLARE @N bigint'+sLineBreak+",
                           "    'DECLARE @Tag varchar(10)'+sLineBreak+",
                           "    'EXECUTE [dbo].[Bump]'+sLineBreak+",
                           "      '%d OUTPUT,'+sLineBreak+", "      '%s;';"}
            << QStringList{"DECLARE @N bigint", "DECLARE @Tag varchar(10)", "", todo, "",
                           "EXECUTE [dbo].[Bump]", "  @N,", "  @Tag;"};
        // A scalar function is called in the select list (SQL Server finds
        // no object of its name in FROM); its result takes no placeholder.
        QTest::newRow("scalar function without arguments")
            << "dbo" << "Today" << int(KindFunction) << QStringList{"@RETURN_VALUE|date|%s|4"}
            << QStringList{"const", "  sqlExec_Today = ",
                           "    'SELECT [dbo].[Today] ('+sLineBreak+", "    ');';"}
            << QStringList{"SELECT [dbo].[Today] ();"};
        // A comma follows each argument but the last, which takes the closing bracket. With no
        // argument at all, as in the row above, the script's brackets close on the same line.
        QTest::newRow("scalar function with arguments")
            << "dbo" << "Balance" << int(KindFunction)
            << QStringList{"@RETURN_VALUE|money|%s|4", "@CustomerId|int|%d|1", "@On|date|%s|1"}
            << QStringList{"const", "  sqlExec_Balance = ",
                           "    'SELECT [dbo].[Balance] ('+sLineBreak+", "    '%d,'+sLineBreak+",
                           "    '%s);';"}
            << QStringList{"SELECT [dbo].[Balance] (", "  <@CustomerId, int>,", "  <@On, date>);"};
        // Without a result row nothing says that the function is scalar, so it is selected from.
        QTest::newRow("function without rows")
            << "dbo" << "Nothing" << int(KindFunction) << QStringList{}
            << QStringList{"const", "  sqlExec_Nothing = ",
                           "    'SELECT * FROM [dbo].[Nothing] ('+sLineBreak+", "    ');';"}
            << QStringList{"SELECT * FROM [dbo].[Nothing] ();"};
        // Direction 4 alone does not make a function scalar: this result row is one of a table,
        // and the call goes into FROM. The row is still no argument, so two are left.
        QTest::newRow("table-valued function")
            << "dbo" << "OrdersOf" << int(KindFunction)
            << QStringList{"@TABLE_RETURN_VALUE|table|%s|4", "@CustomerId|int|%d|1",
                           "@Since|date|%s|1"}
            << QStringList{"const", "  sqlExec_OrdersOf = ",
                           "    'SELECT * FROM [dbo].[OrdersOf] ('+sLineBreak+",
                           "    '%d,'+sLineBreak+", "    '%s);';"}
            << QStringList{"SELECT * FROM [dbo].[OrdersOf] (", "  <@CustomerId, int>,",
                           "  <@Since, date>);"};
        // The result row is found by its direction, wherever it stands;
        // without one the function is table-valued and every row an
        // argument.
        QTest::newRow("function, input argument only")
            << "dbo" << "OnlyArg" << int(KindFunction) << QStringList{"@Id|int|%d|1"}
            << QStringList{"const", "  sqlExec_OnlyArg = ",
                           "    'SELECT * FROM [dbo].[OnlyArg] ('+sLineBreak+", "    '%d);';"}
            << QStringList{"SELECT * FROM [dbo].[OnlyArg] (", "  <@Id, int>);"};
        QTest::newRow("scalar function, result row last")
            << "dbo" << "Tax" << int(KindFunction)
            << QStringList{"@Amount|money|%s|1", "@Rate|int|%d|1", "@RETURN_VALUE|money|%s|4"}
            << QStringList{"const", "  sqlExec_Tax = ", "    'SELECT [dbo].[Tax] ('+sLineBreak+",
                           "    '%s,'+sLineBreak+", "    '%d);';"}
            << QStringList{"SELECT [dbo].[Tax] (", "  <@Amount, money>,", "  <@Rate, int>);"};
        // The bracket is doubled in both texts, the apostrophe in the Pascal constant only, since
        // the script does not stand inside a string.
        QTest::newRow("quote and bracket in the schema")
            << "It's]x" << "P" << int(KindProcedure) << QStringList{"@A|int|%d|1"}
            << QStringList{"const", "  sqlExec_P = ", "    'DECLARE @A int'+sLineBreak+",
                           "    'EXECUTE [It''s]]x].[P]'+sLineBreak+", "      '%d;';"}
            << QStringList{"DECLARE @A int", "", todo, "", "EXECUTE [It's]]x].[P]", "  @A;"};
    }
    void routineCalls() {
        QFETCH(QString, schema);
        QFETCH(QString, routine);
        QFETCH(int, kind);
        QFETCH(QStringList, rows);
        QStringList code, sql;
        PascalUnit unit;
        QList<RoutineArgument> arguments;
        // Turns "@Id|int|%d|2" into an argument of four parts. Every row must have all four, as
        // they are read by position without a check; a type such as varchar(10) may hold anything
        // but the bar.
        for (const QString& row : rows) {
            const QStringList f = row.split(QLatin1Char('|'));
            arguments.append({f.at(0), f.at(1), f.at(2), f.at(3).toInt()});
        }
        // Both writers get the same arguments. The unit is new for each row, so the constant's
        // name never needs a number.
        WriteRoutineCallCode(code, unit, schema, routine, kind, arguments);
        WriteRoutineCallSql(sql, schema, routine, kind, arguments);
        QTEST(code, "code");
        QTEST(sql, "sql");
    }

    // The placeholder is "%d" for whole numbers and truth values, "%s" for values put in as text,
    // and otherwise a named parameter made from the name passed in, here "C".
    void pascalTypes_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("placeholder");
        QTest::newRow("boolean") << 1 << "Boolean" << "%d";
        QTest::newRow("int64") << 5 << "Int64" << "%d";
        QTest::newRow("unsigned 32") << 8 << "Integer" << "%d";
        QTest::newRow("currency") << 13 << "double" << "%s";
        QTest::newRow("time stamp") << 19 << "TDateTime" << "%s";
        QTest::newRow("interval") << 21 << "string" << "%s";
        QTest::newRow("wide string") << 24 << "string" << "%s";
        // The Pascal type alone does not settle the placeholder: codes 24 and 25 are both
        // "string", yet the first is formatted with "%s" and the second goes in as a parameter.
        QTest::newRow("bytes") << 25 << "string" << ":C";
        QTest::newRow("blob") << 26 << "TBytes" << ":C";
        QTest::newRow("memo") << 27 << "string" << ":C";
        QTest::newRow("wide memo") << 28 << "string" << ":C";
        QTest::newRow("xml") << 29 << "string" << ":C";
        QTest::newRow("guid") << 39 << "string" << "%s";
        QTest::newRow("object") << 40 << "Variant" << ":C";
        // A code that is not known falls back to the most general pair, a Variant passed as a
        // parameter.
        QTest::newRow("unknown") << 0 << "Variant" << ":C";
    }
    void pascalTypes() {
        QFETCH(int, code);
        QTEST(pascalType(code), "type");
        QTEST(valuePlaceholder(code, "C"), "placeholder");
    }

    // The text is in braces with capital hexadecimal digits in groups of 8, 4, 4, 4 and 12. Two
    // calls must differ, which is why compareGolden masks such texts.
    void guidText() {
        const QString a = NewGuidText(), b = NewGuidText();
        QVERIFY(QRegularExpression(QStringLiteral("^\\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\}$"))
                    .match(a)
                    .hasMatch());
        QVERIFY(a != b);
    }

    // A description equal to one of the two blanks passed last counts as none: the heading then
    // ends with that blank as it was given, without the " - " that leads in a real description.
    void titleBlocks_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("heading");
        QTest::newRow("count, no description")
            << "VIEW - dbo.Totals" << "(3)" << "&nbsp;"
            << "<h3 class=\"\"><a name=\"VIEW - dbo.Totals\">VIEW - dbo.Totals</a>&nbsp;(3)&nbsp;</h3>";
        QTest::newRow("with description")
            << "VIEW - dbo.Totals" << "(3)" << "Sums per day"
            << "<h3 class=\"\"><a name=\"VIEW - dbo.Totals\">VIEW - dbo.Totals</a>&nbsp;(3) - Sums per day</h3>";
        QTest::newRow("no count") << "X" << "" << "&NBSP;"
                                  << "<h3 class=\"\"><a name=\"X\">X</a>&NBSP;</h3>";
        // A name holding "(" stays whole: the parts come apart.
        QTest::newRow("a name with parentheses")
            << "USER TABLE - dbo.Prices (2024)" << "(2)" << "&nbsp;"
            << "<h3 class=\"\"><a name=\"USER TABLE - dbo.Prices (2024)\">USER TABLE - dbo.Prices (2024)</a>"
               "&nbsp;(2)&nbsp;</h3>";
    }
    void titleBlocks() {
        QFETCH(QString, title);
        QFETCH(QString, count);
        QFETCH(QString, description);
        QFETCH(QString, heading);
        QStringList lines;
        WriteTitleBlock(lines, title, count, description, "&nbsp;", "&NBSP;");
        QCOMPARE(lines, QStringList{heading});
    }

    // Note and scope rows, and the header's top border that follows them.
    void noteAndScope_data() {
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("scope");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("headerTop");
        // The scope row below a note has a top border of 0px, since the note's bottom border
        // already draws that line. Alone, the scope row needs its own 1px.
        const QString note = "<tr class=\"subtitle\"><td class=\"subtitle\" style=\"border-width: 1px 1px 1px 1px;\">N</td></tr>";
        QTest::newRow("neither") << "&nbsp;" << "&nbsp;" << QStringList() << "1px";
        QTest::newRow("only scope")
            << "&nbsp;" << "S"
            << QStringList{"<tr class=\"scope\"><td class=\"scope\" style=\"border-width: 1px 1px 1px 1px;\">S</td></tr>"}
            << "0";
        QTest::newRow("both")
            << "N" << "S"
            << QStringList{note, "<tr class=\"scope\"><td class=\"scope\" style=\"border-width: 0px 1px 1px 1px;\">S</td></tr>"}
            << "0";
    }
    void noteAndScope() {
        QFETCH(QString, note);
        QFETCH(QString, scope);
        QFETCH(QStringList, rows);
        QFETCH(QString, headerTop);
        QStringList lines;
        WriteFieldTableHeader(lines, "T", "", "&nbsp;", note, scope);
        const QString open = "<table width=\"100%\" border=\"0\" cellpadding=\"2\" cellspacing=\"0\">";
        QStringList expected{"<h3 class=\"\"><a name=\"T\">T</a>&nbsp;</h3>"};
        // Note and scope stand in a table of their own before the one with the header. With
        // neither of them that table is left out whole, not written empty.
        if (!rows.isEmpty())
            expected << open << rows << "</table>";
        expected << open << "<tr class=\"header\">";
        QCOMPARE(lines.mid(0, expected.size()), expected);
        // The line after those compared above is the first header cell. Its top border is 0 when
        // any row stands above it, and 1px when the header comes first.
        QCOMPARE(lines.at(expected.size()),
                 QStringLiteral("<td align=\"center\" width=\"20\" class=\"header\" style=\"border-width: %1 0 0 1px;\">PK</td>").arg(headerTop));
    }

    // An index entry starts with one letter for its kind, followed by the name up to the first "="
    // and then the fields. So "NIX_Orders_Date=OrderDate,ShipDate" is a secondary index named
    // IX_Orders_Date, and "FFK=a=b" a foreign key FK whose fields "a=b" keep the second "=".
    void indexTableRows() {
        QStringList lines;
        WriteIndexTable(lines, {"NIX_Orders_Date=OrderDate,ShipDate", "pPK=Id", "FFK=a=b"});
        QCOMPARE(lines.at(1), QStringLiteral("<tr class=\"subtitle\"><td class=\"subtitle\" style=\"border-width: 0px 1px 1px 1px;\">Indices (3)</td></tr>"));
        // Each index takes five lines, so the cells of the three rows start at 10, 15 and 20.
        QCOMPARE(lines.mid(10, 3), (QStringList{
            "<td class=\"cell\" style=\"border-width: 1px 0 0 1px;\">Secondary</td>",
            "<td class=\"cell\" style=\"border-width: 1px 0 0 1px;\">IX_Orders_Date</td>",
            "<td class=\"cell\" style=\"border-width: 1px 1px 0 1px;\">OrderDate,ShipDate</td>"}));
        QCOMPARE(lines.at(15), QStringLiteral("<td class=\"cell\" style=\"border-width: 1px 0 0 1px;\">Primary Key</td>"));
        // The last row differs from those before it by its bottom border of 1px, which closes the
        // table.
        QCOMPARE(lines.mid(20, 3), (QStringList{
            "<td class=\"cell\" style=\"border-width: 1px 0 1px 1px;\">Foreign</td>",
            "<td class=\"cell\" style=\"border-width: 1px 0 1px 1px;\">FK</td>",
            "<td class=\"cell\" style=\"border-width: 1px 1px 1px 1px;\">a=b</td>"}));
        QCOMPARE(lines.last(), QStringLiteral("</table>"));
    }

    // One line per described object or member, under the level types SQL
    // Server keeps them under, naming the chosen property.
    void descriptionScripts_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("kindText");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("memberType");
        QTest::addColumn<QString>("line");
        const QString start = QStringLiteral("EXEC sp_addextendedproperty ");
        // What the value must look like in the script: the apostrophe doubled, the backslash and n
        // left as two characters, and the "@@" marks gone with the name kept.
        QTest::newRow("table") << int(KindTable) << "USER TABLE" << "MS_Description" << ""
            << start + "'MS_Description', N'It''s \\n done Orders', N'schema', N'dbo', N'table', N'T';";
        QTest::newRow("table column, CAPTION") << int(KindTable) << "USER TABLE" << "CAPTION" << "column"
            << start + "'CAPTION', N'It''s \\n done Orders', N'schema', N'dbo', N'table', N'T', N'column', N'm';";
        // A synonym has the same kind number as a table, so the kind's text has to decide the
        // level type.
        QTest::newRow("synonym") << int(KindTable) << "SYNONYM" << "MS_Description" << ""
            << start + "'MS_Description', N'It''s \\n done Orders', N'schema', N'dbo', N'synonym', N'T';";
        QTest::newRow("view column") << int(KindView) << "VIEW" << "MS_Description" << "column"
            << start + "'MS_Description', N'It''s \\n done Orders', N'schema', N'dbo', N'view', N'T', N'column', N'm';";
        // The property's name is quoted like the value, as it too may hold an apostrophe.
        QTest::newRow("procedure, quote in the property") << int(KindProcedure) << "SQL STORED PROCEDURE"
            << "Cap'tion" << ""
            << start + "'Cap''tion', N'It''s \\n done Orders', N'schema', N'dbo', N'procedure', N'T';";
        QTest::newRow("function parameter") << int(KindFunction) << "SQL SCALAR FUNCTION"
            << "CAPTION" << "parameter"
            << start + "'CAPTION', N'It''s \\n done Orders', N'schema', N'dbo', N'function', N'T', N'parameter', N'm';";
    }
    void descriptionScripts() {
        QFETCH(int, kind);
        QFETCH(QString, kindText);
        QFETCH(QString, property);
        QFETCH(QString, memberType);
        QFETCH(QString, line);
        // An empty member type goes with an empty member name and ends the statement after the
        // object. Otherwise the two make up the last pair of arguments.
        QCOMPARE(descriptionScriptLine(property, QStringLiteral("It's \\n done @@Orders@@"),
                                       QStringLiteral("dbo"), propertyLevelType(kind, kindText),
                                       QStringLiteral("T"), memberType,
                                       memberType.isEmpty() ? QString() : QStringLiteral("m")),
                 line);
    }
};

// Starts the tests with an application object that needs no display. The include after it brings
// in the meta-object code, which Q_OBJECT calls for when the class is declared in a source file.
QTEST_GUILESS_MAIN(TestGeneration)
#include "test_generation.moc"
