/*
 * Runs the text conversions over tables of inputs and compares the results with the text they
 * should give. Qt Test calls a slot once for each row that its _data partner fills in, so the
 * column names must match those fetched. Descriptions and SQL literals have their expected text
 * written out in the table. The batch test has no such column: it works out the text and the count
 * of line ends from the batches themselves.
 */
#include "TextFile.h"
#include "catalogue/TextConversions.h"

#include <QTest>

using namespace dox;

class TestTextConversions : public QObject {
    Q_OBJECT
private slots:
    void formatDescription_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("html");
        QTest::newRow("empty") << "" << "&nbsp;";
        QTest::newRow("one blank") << " " << " ";
        // The doubled backslash makes this a backslash and an n, two characters, not a real
        // newline.
        QTest::newRow("line break") << "first\\nsecond" << "first<br/>second";
        QTest::newRow("line break in capitals") << "a\\Nb\\n" << "a<br/>b<br/>";
        QTest::newRow("one link") << "see @@Orders@@." << "see <a href=\"#Orders\">Orders</a>.";
        // The capitals in the middle name are lost in both target and label, so all three links
        // lead to #Orders.
        QTest::newRow("forms of one name take the first")
            << "@@Orders@@, @@ORDERS@@ and @@Orders@@"
            << "<a href=\"#Orders\">Orders</a>, <a href=\"#Orders\">Orders</a> and "
               "<a href=\"#Orders\">Orders</a>";
        QTest::newRow("two names") << "@@A@@ to @@Order Notes@@"
                                   << "<a href=\"#A\">A</a> to <a href=\"#Order Notes\">Order Notes</a>";
        QTest::newRow("unmatched mark stays") << "x @@y and z" << "x @@y and z";
        QTest::newRow("third mark unmatched") << "@@a@@ b @@c"
                                              << "<a href=\"#a\">a</a> b @@c";
        // Two marks with nothing between them still pair up, giving a link with an empty name.
        QTest::newRow("four at-signs") << "x@@@@y" << "x<a href=\"#\"></a>y";
        QTest::newRow("html passes") << "<b>bold</b> & more" << "<b>bold</b> & more";
        QTest::newRow("break inside a link name") << "@@a\\nb@@" << "<a href=\"#a<br/>b\">a<br/>b</a>";
    }
    void formatDescription() {
        QFETCH(QString, text);
        QTEST(FormatDescription(text), "html");
    }

    void quoteSqlString_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("lineBreaks");
        QTest::addColumn<QString>("literal");
        QTest::newRow("quote, flag on") << "O'Brien" << true << "'O''Brien'";
        QTest::newRow("quote, flag off") << "O'Brien" << false << "'O''Brien'";
        QTest::newRow("break, flag on") << "a\\nb\\Nc" << true << "'a\r\nb\r\nc'";
        QTest::newRow("break, flag off") << "a\\nb" << false << "'a\\nb'";
        QTest::newRow("empty") << "" << true << "''";
        // Here even a lone mark goes, as the next row shows, while FormatDescription keeps an
        // unmatched one.
        QTest::newRow("link marks removed") << "@@Orders@@ table" << false << "'Orders table'";
        QTest::newRow("marks removed before doubling") << "it'@@s" << true << "'it''s'";
    }
    void quoteSqlString() {
        QFETCH(QString, text);
        QFETCH(bool, lineBreaks);
        QTEST(QuoteSQLString(text, lineBreaks), "literal");
    }

    // Lines taken in batches make the text the whole list would make, joined
    // by CR LF, and count its line ends as an editor does (CR LF, LF or CR,
    // in a line or between two); the batches are emptied.  Cut after each
    // batch, the pieces make the same text.
    void utf8Lines_data() {
        QTest::addColumn<QList<QStringList>>("batches");
        QTest::newRow("one batch") << QList<QStringList>{{"<html>", "<body>", "</body></html>"}};
        // A batch of one empty line is not an empty batch: the text starts with CR LF. In the next
        // row the empty batches must add no separator.
        QTest::newRow("an empty first line") << QList<QStringList>{{""}, {"a", ""}, {"b"}};
        QTest::newRow("empty batches between") << QList<QStringList>{{}, {"a"}, {}, {"b", "c"}, {}};
        QTest::newRow("nothing") << QList<QStringList>{{}, {}};
        QTest::newRow("every UTF-8 width")
            << QList<QStringList>{{QStringLiteral("caf\u00E9 \u20AC")}, {QStringLiteral("\U0001F600x")}};
        QTest::newRow("a line longer than the text so far")
            << QList<QStringList>{{"a"}, {QString(100000, QLatin1Char('x'))}, {"b"}};
        QTest::newRow("line ends within lines")
            << QList<QStringList>{{"a\r\nb", "c\nd\n"}, {"\re\r", "\n"}, {"f\r"}};
        // The joining CR LF comes between that CR and LF, so they never pair: 3 CR LF, 2 CR and 1
        // LF make 6 line ends.
        QTest::newRow("a CR before the next line's LF")
            << QList<QStringList>{{"a\r"}, {"\nb"}, {"\r\r\n"}};
    }
    void utf8Lines() {
        QFETCH(QList<QStringList>, batches);
        QStringList all;
        dox::Utf8Lines text, cutting; // the second cut after each batch
        QByteArray cuts;
        for (QStringList batch : batches) {
            all += batch;
            // Copied first, because take() empties the list it is given.
            QStringList same = batch;
            text.take(batch);
            QVERIFY(batch.isEmpty());
            cutting.take(same);
            cuts += cutting.cut();
        }
        QCOMPARE(cutting.lineEnds(), text.lineEnds());
        QCOMPARE(cutting.lines(), text.lines());
        QCOMPARE(cuts + cutting.release(), all.join(QStringLiteral("\r\n")).toUtf8());
        const QString joined = all.join(QStringLiteral("\r\n"));
        // CR LF, then LF and CR alone, each once.
        const qsizetype ends = joined.count(QStringLiteral("\r\n"));
        QString rest = joined;
        // With the pairs gone, each CR or LF left counts as one, even if the removal has brought a
        // CR and an LF together.
        rest.replace(QStringLiteral("\r\n"), QString());
        QCOMPARE(text.lineEnds(), ends + rest.count(QLatin1Char('\n')) + rest.count(QLatin1Char('\r')));
        QCOMPARE(dox::lineEndsIn(QByteArrayView(joined.toUtf8())), text.lineEnds()); // as bytes too
        QCOMPARE(text.release(), joined.toUtf8());
        // After release() the object starts afresh: no CR LF before the new line.
        QStringList again{"new"};
        text.take(again);
        QCOMPARE(text.release(), QByteArray("new"));
    }
};

QTEST_GUILESS_MAIN(TestTextConversions)
#include "test_textconversions.moc"
