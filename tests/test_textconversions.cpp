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
        QTest::newRow("line break") << "first\\nsecond" << "first<br/>second";
        QTest::newRow("line break in capitals") << "a\\Nb\\n" << "a<br/>b<br/>";
        QTest::newRow("one link") << "see @@Orders@@." << "see <a href=\"#Orders\">Orders</a>.";
        QTest::newRow("forms of one name take the first")
            << "@@Orders@@, @@ORDERS@@ and @@Orders@@"
            << "<a href=\"#Orders\">Orders</a>, <a href=\"#Orders\">Orders</a> and "
               "<a href=\"#Orders\">Orders</a>";
        QTest::newRow("two names") << "@@A@@ to @@Order Notes@@"
                                   << "<a href=\"#A\">A</a> to <a href=\"#Order Notes\">Order Notes</a>";
        QTest::newRow("unmatched mark stays") << "x @@y and z" << "x @@y and z";
        QTest::newRow("third mark unmatched") << "@@a@@ b @@c"
                                              << "<a href=\"#a\">a</a> b @@c";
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
        QTest::newRow("link marks removed") << "@@Orders@@ table" << false << "'Orders table'";
        QTest::newRow("marks removed before doubling") << "it'@@s" << true << "'it''s'";
    }
    void quoteSqlString() {
        QFETCH(QString, text);
        QFETCH(bool, lineBreaks);
        QTEST(QuoteSQLString(text, lineBreaks), "literal");
    }
};

QTEST_GUILESS_MAIN(TestTextConversions)
#include "test_textconversions.moc"
