// The preview: what it shows, what it refuses, where it scrolls.
#include "output/Preview.h"

#include <QApplication>
#include <QTcpServer>
#include <QTest>

namespace {

QByteArray page(const QByteArray& body) {
    return "<html><head><title>t</title></head><body>" + body + "</body></html>";
}

// A page of `sections` sections, each an anchor and a tall block.
QByteArray sectionsPage(const QStringList& names) {
    QByteArray body;
    for (const QString& n : names)
        body += "<a name=\"" + n.toUtf8() + "\"></a><h2>" + n.toUtf8() +
                "</h2><div style=\"height:900px\">x</div>\n";
    return page(body);
}

} // namespace

class TestPreview : public QObject {
    Q_OBJECT
    PreviewView* view = nullptr;

    int scrollY() { return view->evaluate(QStringLiteral("window.scrollY")).toInt(); }
    int anchorTop(const QString& name) {
        return view
            ->evaluate(QStringLiteral("document.getElementsByName('%1')[0]"
                                      ".getBoundingClientRect().top + window.scrollY")
                           .arg(name))
            .toInt();
    }
    QString bodyText() {
        return view->evaluate(QStringLiteral("document.body.innerText")).toString();
    }

private slots:
    void init() {
        view = new PreviewView;
        view->resize(800, 600);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view));
    }
    void cleanup() { delete view; }

    void showsTheText() {
        QVERIFY(view->showHtml(page("<p>Orders &amp; items \xc3\xa4</p>")));
        QCOMPARE(bodyText(), QStringLiteral("Orders & items \u00e4"));
        view->blank();
        QTRY_COMPARE(view->url().toString(), QStringLiteral("about:blank"));
        QCOMPARE(bodyText(), QString());
    }

    // The page's own scripts do not run; the program's do.
    void pageScriptsOff() {
        QVERIFY(view->showHtml(page("<p id=\"p\">before</p>"
                                    "<script>document.getElementById('p').textContent='ran';</script>")));
        QCOMPARE(bodyText(), QStringLiteral("before"));
    }

    // A link to the outside world is refused; a jump inside the page is not.
    void refusesOutsideLinks() {
        QVERIFY(view->showHtml(page("<a id=\"out\" href=\"http://127.0.0.1:9/x\">out</a>"
                                    "<a id=\"in\" href=\"#b\">in</a>"
                                    "<div style=\"height:3000px\"></div><a name=\"b\"></a>b")));
        const QUrl shown = view->url();
        view->evaluate(QStringLiteral("document.getElementById('out').click()"));
        QTest::qWait(300);
        QCOMPARE(view->url(), shown);
        QVERIFY(bodyText().startsWith(QStringLiteral("out")));

        view->evaluate(QStringLiteral("document.getElementById('in').click()"));
        QTRY_COMPARE(view->url().fragment(), QStringLiteral("b"));
        QTRY_VERIFY(scrollY() > 0);
    }

    // Nothing is fetched from the network: a picture on a listening loopback
    // port is never asked for.
    void fetchesNothing() {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        const QByteArray url = "http://127.0.0.1:" + QByteArray::number(server.serverPort());
        QVERIFY(view->showHtml(page("<img src=\"" + url + "/a.png\">"
                                    "<link rel=\"stylesheet\" href=\"" + url + "/a.css\">"
                                    "<iframe src=\"" + url + "/f.html\"></iframe>")));
        QTest::qWait(300);
        QVERIFY(!server.hasPendingConnections());
    }

    void noNewWindows() {
        QVERIFY(view->showHtml(page("<a id=\"w\" target=\"_blank\" href=\"#x\">w</a>")));
        view->evaluate(QStringLiteral("document.getElementById('w').click()"));
        QTest::qWait(200);
        // No window came of it and this page stays where it was.
        QCOMPARE(view->url().fragment(), QString());
        QCOMPARE(view->contextMenuPolicy(), Qt::NoContextMenu);
    }

    // Exact names win over names that only contain the wanted one; partial
    // matching only when asked for.
    void scrollsToSection_data() {
        QTest::addColumn<QString>("wanted");
        QTest::addColumn<bool>("partial");
        QTest::addColumn<QString>("expected"); // empty: not found, no scroll
        QTest::newRow("exact beats containing") << "Customer" << true << "Customer";
        QTest::newRow("exact ignores ASCII case") << "customer" << false << "Customer";
        QTest::newRow("partial finds containing") << "Cust" << true << "BadCustomer";
        QTest::newRow("partial is case-sensitive") << "cust" << true << "";
        QTest::newRow("not partial, not found") << "Cust" << false << "";
        QTest::newRow("quote in the name") << "O'Brien" << false << "O'Brien";
    }
    void scrollsToSection() {
        QFETCH(QString, wanted);
        QFETCH(bool, partial);
        QFETCH(QString, expected);
        QVERIFY(view->showHtml(sectionsPage({"Intro", "BadCustomer", "Customer", "O'Brien", "End"})));
        QCOMPARE(view->ScrollPreviewTo(wanted, partial), !expected.isEmpty());
        if (expected.isEmpty()) {
            QCOMPARE(scrollY(), 0);
        } else {
            const QString escaped = QString(expected).replace(QLatin1Char('\''), QStringLiteral("\\'"));
            // Within a pixel: layout positions are fractional.
            QTRY_VERIFY(qAbs(scrollY() - anchorTop(escaped)) <= 1);
        }
    }

    // Beyond what setHtml takes.
    void loadsLargePage() {
        QByteArray body;
        int rows = 0;
        while (body.size() < 3 * 1024 * 1024)
            body += "<p>row " + QByteArray::number(rows++) + " " + QByteArray(60, 'x') + "</p>\n";
        QVERIFY(view->showHtml(page(body + "<p id=\"last\">the end</p>")));
        QCOMPARE(view->evaluate(QStringLiteral("document.getElementsByTagName('p').length")).toInt(),
                 rows + 1);
        QCOMPARE(view->evaluate(QStringLiteral("document.getElementById('last').textContent")).toString(),
                 QStringLiteral("the end"));
    }
};

int main(int argc, char* argv[]) {
    PreviewView::registerScheme(); // before the application object
    QApplication app(argc, argv);
    TestPreview test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_preview.moc"
