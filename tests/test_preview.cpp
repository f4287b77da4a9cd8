// The preview: what it shows, what it refuses, where it scrolls.
#include "catalogue/TextConversions.h"
#include "output/PageParts.h"
#include "output/Preview.h"

#include "FindBar.h"
#include "RecordingPrompter.h"
#include "RunControl.h"
#include "output/PageImages.h"

#include "TextFile.h"
#include "db/SnapshotCatalogue.h"
#include "docgen/HtmlBlocks.h"
#include "docgen/Job.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTimer>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QMimeData>
#include <QRegularExpression>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>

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

// A page of coloured bands 40 px high, `height` px in all.
QByteArray bandsPage(int height, const QStringList& colours) {
    QByteArray bands;
    for (int top = 0; top < height; top += 40)
        bands += "<div style=\"height:" + QByteArray::number(qMin(40, height - top)) +
                 "px;background:" + colours.at((top / 40) % colours.size()).toLatin1() + "\"></div>";
    return "<html><body style=\"margin:0\">" + bands + "</body></html>";
}

const QStringList kColours{"#ff0000", "#00ff00", "#0000ff", "#ffff00",
                           "#00ffff", "#ff00ff", "#000000", "#808080"};


// Whether nobody had connected to the server before now: a connection of
// our own made now must be the first the server accepted.
bool noneBefore(QTcpServer& server) {
    QTcpSocket sentinel;
    sentinel.connectToHost(QHostAddress::LocalHost, server.serverPort());
    if (!sentinel.waitForConnected(5000))
        return false;
    for (QElapsedTimer waited; !waited.isValid() || waited.elapsed() < 5000;) {
        if (!waited.isValid())
            waited.start();
        if (server.hasPendingConnections())
            break;
        server.waitForNewConnection(100);
    }
    QTcpSocket* first = server.nextPendingConnection();
    return first && first->peerPort() == sentinel.localPort();
}

// Whether an action of the page's pictures (save, copy) ended, the window
// going on meanwhile, and whether it did what it was asked.
struct Ended {
    bool ended = false;
    bool done = false;
};
Ended whenEnded(const std::function<void(std::function<void(bool)>)>& action) {
    auto outcome = std::make_shared<Ended>();
    action([outcome](bool done) {
        outcome->ended = true;
        outcome->done = done;
    });
    (void)QTest::qWaitFor([&] { return outcome->ended; }, 60000); // told in `ended`
    return *outcome;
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
        // The in-page link clicked after it is handled after it: once the
        // page has jumped, the outside link has had its answer.
        view->evaluate(QStringLiteral("document.getElementById('in').click()"));
        QTRY_COMPARE(view->url().fragment(), QStringLiteral("b"));
        QCOMPARE(view->url().adjusted(QUrl::RemoveFragment), shown.adjusted(QUrl::RemoveFragment));
        QVERIFY(bodyText().startsWith(QStringLiteral("out")));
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
        QVERIFY(noneBefore(server));
    }

    void noNewWindows() {
        QVERIFY(view->showHtml(page("<a id=\"w\" target=\"_blank\" href=\"#x\" "
                                    "style=\"position:absolute; left:20px; top:20px\">w</a>"
                                    "<a id=\"y\" href=\"#y\" "
                                    "style=\"position:absolute; left:20px; top:80px\">y</a>"
                                    "<a name=\"y\"></a>")));
        const auto windows = QApplication::topLevelWidgets().size();
        const auto pages = view->findChildren<QWebEnginePage*>().size();
        // Clicked as a user clicks it, so that the request reaches the page's
        // window handling (a script's click is stopped before it).
        const QVariantList box = view->evaluate(QStringLiteral(
            "(function(r) { return [r.left + r.width / 2, r.top + r.height / 2]; })"
            "(document.getElementById('w').getBoundingClientRect())")).toList();
        QCOMPARE(box.size(), 2);
        const QPoint at(box.at(0).toInt(), box.at(1).toInt());
        QWidget* target = view->focusProxy() ? view->focusProxy() : view;
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseClick(target, Qt::LeftButton, Qt::ControlModifier, at);
        // A plain in-page link clicked last is handled last: once the page
        // has jumped, the clicks before it have had their answer.
        const QVariantList last = view->evaluate(QStringLiteral(
            "(function(r) { return [r.left + r.width / 2, r.top + r.height / 2]; })"
            "(document.getElementById('y').getBoundingClientRect())")).toList();
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier,
                          QPoint(last.value(0).toInt(), last.value(1).toInt()));
        QTRY_COMPARE(view->url().fragment(), QStringLiteral("y"));
        // No window or page came of it and this page stays where it was.
        QCOMPARE(QApplication::topLevelWidgets().size(), windows);
        QCOMPARE(view->findChildren<QWebEnginePage*>().size(), pages);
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

    // The captured page: as wide as the viewer less the cut, as high as the
    // page, each band where the page has it, the last strip aligned to the
    // bottom.  Bands of 40 pixels in eight colours make every row's place
    // visible.
    void capture_data() {
        QTest::addColumn<double>("strips"); // page height in viewer heights
        QTest::newRow("shorter than the viewer") << 0.5;
        QTest::newRow("exactly two strips") << 2.0;
        QTest::newRow("two and a half strips") << 2.5;
    }
    void capture() {
        QFETCH(double, strips);
        const int viewHeight = view->height();
        const int pageHeight = int(viewHeight * strips);
        const QStringList colours{"#ff0000", "#00ff00", "#0000ff", "#ffff00",
                                  "#00ffff", "#ff00ff", "#000000", "#808080"};
        QByteArray bands;
        for (int top = 0; top < pageHeight; top += 40)
            bands += "<div style=\"height:" + QByteArray::number(qMin(40, pageHeight - top)) +
                     "px;background:" + colours.at((top / 40) % colours.size()).toLatin1() +
                     "\"></div>";
        QVERIFY(view->showHtml("<html><body style=\"margin:0\">" + bands + "</body></html>"));
        const QImage image = view->CapturePreview(15);
        QCOMPARE(image.size(), QSize(view->width() - 15, pageHeight));
        for (int y = 5; y < pageHeight; y += 20) {
            const int band = y / 40;
            const int inBand = y % 40;
            if (inBand < 3 || inBand > 36)
                continue; // leave the edges of the bands alone
            QCOMPARE(image.pixelColor(100, y).name(), colours.at(band % colours.size()));
        }
        // The last row is the page's last band.
        QCOMPARE(image.pixelColor(100, pageHeight - 2).name(),
                 colours.at(((pageHeight - 2) / 40) % colours.size()));
        // The page is back at its top with its scroll bars.
        QCOMPARE(scrollY(), 0);
        QCOMPARE(view->evaluate(QStringLiteral("document.body.style.overflowY")).toString(), QString());
    }

    // A page taller than one picture may hold is taken in parts, top to
    // bottom, each band in its place across the cuts.
    void captureInParts() {
        const int pageHeight = 1500;
        QVERIFY(view->showHtml(bandsPage(pageHeight, kColours)));
        QList<QImage> parts;
        QVERIFY(view->capturePage(15, 700, [&](const QImage& part) { parts << part; }));
        QCOMPARE(parts.size(), 3);
        QCOMPARE(parts.at(0).height(), 700);
        QCOMPARE(parts.at(1).height(), 700);
        QCOMPARE(parts.at(2).height(), 100);
        for (int y = 5; y < pageHeight; y += 20) {
            if (y % 40 < 3 || y % 40 > 36)
                continue;
            QCOMPARE(parts.at(y / 700).pixelColor(100, y % 700).name(),
                     kColours.at((y / 40) % kColours.size()));
        }
    }

    // The JPEG writer takes at most 65,500 px a side: a page at that height
    // is one picture, a page just taller two, each written and read back.
    void savesWhatTheWriterTakes_data() {
        QTest::addColumn<int>("height");
        QTest::addColumn<QStringList>("files");
        QTest::newRow("65,500 px") << 65500 << QStringList{"Tall.jpg"};
        QTest::newRow("65,520 px") << 65520 << QStringList{"Tall-1.jpg", "Tall-2.jpg"};
    }
    void savesWhatTheWriterTakes() {
        QFETCH(int, height);
        QFETCH(QStringList, files);
        view->resize(120, 3000); // few screens, small pictures
        QVERIFY(view->showHtml(bandsPage(height, kColours)));
        QWidget window;
        QLabel status;
        RunControl run(&window, &status, {});
        RecordingPrompter prompter;
        prompter.yesAnswer = true;
        PageImages images(*view, run, prompter, 0);
        QTemporaryDir dir;
        const Ended saved = whenEnded([&](auto then) { images.save(dir.filePath(QStringLiteral("Tall.jpg")), then); });
        QVERIFY(saved.ended && saved.done);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), files);
        int total = 0;
        for (const QString& name : files) {
            QImage part;
            QVERIFY2(part.load(dir.filePath(name), "JPEG"), qPrintable(name));
            QVERIFY(part.height() <= PageImages::kMaxSide);
            QCOMPARE(part.width(), 120);
            total += part.height();
        }
        QCOMPARE(total, height);
        QVERIFY2(status.text().startsWith(QStringLiteral("Saved ")), qPrintable(status.text()));
    }

    // Saving a page too tall for one JPEG asks first: declined, nothing is
    // written; agreed, the parts are; Cancel leaves no part behind; the
    // clipboard refuses the page with a message.
    void saveImageInParts() {
        QVERIFY(view->showHtml(bandsPage(1500, kColours)));
        QWidget window;
        QLabel status;
        RunControl run(&window, &status, {});
        RecordingPrompter prompter;
        PageImages images(*view, run, prompter, 15, 700);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Shop.jpg"));
        const Ended declined = whenEnded([&](auto then) { images.save(path, then); });
        QVERIFY(declined.ended && !declined.done);
        QCOMPARE(prompter.questions.size(), 1);
        QVERIFY2(prompter.questions.first().startsWith(
                     QStringLiteral("The page is 1,500 px tall; a JPEG holds 700. Save as PDF, or "
                                    "save the image in 3 parts?")),
                 qPrintable(prompter.questions.first()));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());

        prompter.yesAnswer = true;
        const Ended agreed = whenEnded([&](auto then) { images.save(path, then); });
        QVERIFY(agreed.ended && agreed.done);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files),
                 (QStringList{"Shop-1.jpg", "Shop-2.jpg", "Shop-3.jpg"}));
        int height = 0;
        for (const QString& name : QDir(dir.path()).entryList(QDir::Files)) {
            QImage part;
            QVERIFY(part.load(dir.filePath(name), "JPEG"));
            height += part.height();
        }
        QCOMPARE(height, 1500);

        QTemporaryDir other;
        QTimer canceller; // Cancel, as soon as the capture runs
        connect(&canceller, &QTimer::timeout, &run, &RunControl::cancel);
        canceller.start(5);
        const Ended cancelled =
            whenEnded([&](auto then) { images.save(other.filePath(QStringLiteral("Shop.jpg")), then); });
        QVERIFY(cancelled.ended && !cancelled.done);
        canceller.stop();
        QCOMPARE(QDir(other.path()).entryList(QDir::Files), QStringList());
        QCOMPARE(status.text(), QStringLiteral("The image was not saved."));

        QGuiApplication::clipboard()->clear();
        const Ended refused = whenEnded([&](auto then) { images.copy(then); });
        QVERIFY(refused.ended && !refused.done);
        QCOMPARE(prompter.warnings.size(), 1);
        QVERIFY(QGuiApplication::clipboard()->image().isNull());
        QCOMPARE(PageImages::partPaths(QStringLiteral("/x/a.b.jpg"), 2),
                 (QStringList{"/x/a.b-1.jpg", "/x/a.b-2.jpg"}));
    }

    // A page wider than the viewer is captured to its right edge: the
    // picture is as wide as the page scrolls, each column in its place.
    void captureWidePage() {
        const int pageWidth = int(view->width() * 1.7), pageHeight = int(view->height() * 1.5);
        const QStringList colours{"#ff0000", "#00ff00", "#0000ff", "#ffff00", "#00ffff"};
        QByteArray columns;
        for (int left = 0; left < pageWidth; left += 50)
            columns += "<div style=\"flex:none;width:" + QByteArray::number(qMin(50, pageWidth - left)) +
                       "px;background:" + colours.at((left / 50) % colours.size()).toLatin1() +
                       "\"></div>";
        QVERIFY(view->showHtml("<html><body style=\"margin:0\"><div style=\"display:flex;width:" +
                               QByteArray::number(pageWidth) + "px;height:" +
                               QByteArray::number(pageHeight) + "px\">" + columns +
                               "</div></body></html>"));
        const int scrollWidth =
            view->evaluate(QStringLiteral("document.documentElement.scrollWidth")).toInt();
        QCOMPARE(scrollWidth, pageWidth);
        const QImage image = view->CapturePreview(15);
        QCOMPARE(image.size(), QSize(scrollWidth, pageHeight));
        for (int x = 25; x < pageWidth; x += 50)
            for (const int y : {10, pageHeight / 2, pageHeight - 10})
                QCOMPARE(image.pixelColor(x, y).name(), colours.at((x / 50) % colours.size()));
    }

    void captureWithoutPage() {
        view->blank();
        QTRY_COMPARE(view->url().toString(), QStringLiteral("about:blank"));
        QVERIFY(view->CapturePreview(15).isNull());
    }

    // The clipboard gets the page as HTML and as text.
    void copyAsWebPage() {
        QVERIFY(view->showHtml(page("<h3>Orders</h3><table><tr><td>Id</td></tr></table>")));
        QGuiApplication::clipboard()->clear();
        view->copyAsWebPage();
        const auto copied = [] {
            const QMimeData* data = QGuiApplication::clipboard()->mimeData();
            return data && data->hasHtml();
        };
        QTRY_VERIFY(copied());
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        QVERIFY(data->html().contains(QStringLiteral("Orders")));
        QVERIFY(data->html().contains(QStringLiteral("<td")));
        QVERIFY(data->text().contains(QStringLiteral("Id")));
    }

    void printsPdf() {
        QByteArray body;
        for (int i = 0; i < 200; ++i)
            body += "<p>line " + QByteArray::number(i) + "</p>";
        QVERIFY(view->showHtml(page(body)));
        const QByteArray pdf = view->printPdf();
        QVERIFY(pdf.startsWith("%PDF-"));
        // A4 pages of 200 paragraphs: more than one.
        const int pages = QString::fromLatin1(pdf).count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]")));
        QVERIFY2(pages > 1, qPrintable(QString::number(pages)));
    }

    // Beyond what setHtml takes.
    // An answer that comes after its wait has given up is dropped: the
    // waits keep nothing on the stack that a late callback could reach.
    void lateAnswersAreDropped() {
        QVERIFY(view->showHtml(sectionsPage({"a", "b"})));
        const QString slow = QStringLiteral(
            "(function() { var t = Date.now(); while (Date.now() - t < 400) {} return 42; })()");
        QCOMPARE(view->evaluate(slow, 1), QVariant()); // gave up
        QCOMPARE(view->printPdf(1), QByteArray());      // gave up
        QTest::qWait(1500);                             // the late answers arrive here
        QCOMPARE(view->evaluate(QStringLiteral("6 * 7")).toInt(), 42);
        QVERIFY(view->printPdf().startsWith("%PDF-"));
    }

    // A scroll asked for while the page is still loading is done once it
    // has loaded; a capture then is refused rather than taken of a part.
    void scrollWhileLoading() {
        QStringList names;
        for (int i = 0; i < 400; ++i)
            names << QStringLiteral("s%1").arg(i);
        view->showHtml(sectionsPage(names), 1); // returns while it loads
        QVERIFY(view->isLoading());
        QVERIFY(view->CapturePreview(0).isNull());
        QVERIFY(!view->ScrollPreviewTo(QStringLiteral("s300"), false)); // kept for later
        QTRY_VERIFY_WITH_TIMEOUT(!view->isLoading(), 30000);
        QTRY_VERIFY(scrollY() > 0);
        QVERIFY(qAbs(scrollY() - anchorTop(QStringLiteral("s300"))) <= 1);
    }

    // The engine may report loads asked for before the page's own as they
    // end, in any order and after the page's load began, and one of them
    // may take the page's place and drop its load without a word (as a
    // second Create on a large page met, the blank page between the two
    // ending last).  The preview asks for its page again each time, and
    // ends on it.
    void earlierLoadsEndingLate() {
        QVERIFY(view->showHtml(sectionsPage({"old"})));
        view->showHtml(sectionsPage({"new"}), 1);                // returns while it loads
        emit view->page()->loadFinished(true);                   // an earlier load ends late
        view->page()->load(QUrl(QStringLiteral("about:blank"))); // another takes its place
        QTRY_VERIFY_WITH_TIMEOUT(!view->isLoading(), 20000);
        QTRY_COMPARE(bodyText().trimmed(), QStringLiteral("new\nx"));
    }

    // The page is a file of its own; it reads no other file.
    void readsNoOtherFile() {
        QTemporaryDir dir;
        QImage dot(4, 4, QImage::Format_RGB32);
        dot.fill(Qt::red);
        const QString png = dir.filePath(QStringLiteral("dot.png"));
        QVERIFY(dot.save(png));
        QFile f(png);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray inline_ = "data:image/png;base64," + f.readAll().toBase64();
        QVERIFY(view->showHtml(page("<img id=\"file\" src=\"" + QUrl::fromLocalFile(png).toEncoded() +
                                    "\"><img id=\"data\" src=\"" + inline_ + "\">")));
        const auto width = [&](const char* id) {
            return view->evaluate(QStringLiteral("document.getElementById('%1').naturalWidth")
                                      .arg(QLatin1String(id)))
                .toInt();
        };
        QTRY_COMPARE(width("data"), 4); // an image the page carries shows
        QCOMPARE(width("file"), 0);     // one from another file does not
    }

    // A saved page opened in a browser with scripts on: a description that
    // holds a script and an outside image runs nothing and fetches nothing.
    // The same page without its policy line does both, so the check bites.
    void savedPageRunsNoScript_data() {
        QTest::addColumn<bool>("withPolicy");
        QTest::newRow("as written") << true;
        QTest::newRow("policy line removed") << false;
    }
    void savedPageRunsNoScript() {
        QFETCH(bool, withPolicy);
        QTcpServer outside;
        QVERIFY(outside.listen(QHostAddress::LocalHost));
        const QString url = QStringLiteral("http://127.0.0.1:%1").arg(outside.serverPort());
        QTemporaryDir dir;
        const QString description =
            QStringLiteral("Hostile <script>document.title = 'ran';</script>"
                           "<img src=\"%1/pixel.png\"><script src=\"%1/s.js\"></script>")
                .arg(url);
        QJsonObject table{{"name", "T"},
                          {"descriptions", QJsonObject{{"MS_Description", description}}},
                          {"columns", QJsonArray{QJsonObject{{"COLUMN_NAME", "a"}}}}};
        QFile snapshot(dir.filePath(QStringLiteral("Hostile.json")));
        QVERIFY(snapshot.open(QIODevice::WriteOnly));
        snapshot.write(QJsonDocument(QJsonObject{
                           {"format", "doxtera-catalogue"}, {"version", 1},
                           {"schemas", QJsonArray{QJsonObject{{"name", "dbo"},
                                                              {"tables", QJsonArray{table}}}}}})
                           .toJson());
        snapshot.close();
        dox::SnapshotCatalogue catalogue(snapshot.fileName());
        dox::JobOptions options;
        options.database = snapshot.fileName();
        options.all = true;
        QStringList html = dox::runJob(catalogue, options).Memo;
        QCOMPARE(html.value(1), QLatin1String(dox::kContentSecurityPolicy));
        if (!withPolicy)
            html.removeAt(1);
        const QString saved = dir.filePath(QStringLiteral("Hostile.html"));
        dox::writeTextLines(saved, html);

        QWebEngineProfile profile; // as a browser opens a saved page: scripts on,
        QWebEnginePage browser(&profile); // outside loads allowed
        QVERIFY(browser.settings()->testAttribute(QWebEngineSettings::JavascriptEnabled));
        browser.settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
        QSignalSpy loaded(&browser, &QWebEnginePage::loadFinished);
        browser.load(QUrl::fromLocalFile(saved));
        // Loaded, or held up by the outside server, which never answers.
        // A positive signal first: with the policy the page loads; without
        // it (the row that shows the test can fail) the script runs and the
        // outside server, which never answers, is asked.
        if (withPolicy)
            QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), 20000);
        else
            QTRY_VERIFY_WITH_TIMEOUT(browser.title() == QLatin1String("ran") &&
                                         outside.hasPendingConnections(),
                                     20000);
        const bool requested = !noneBefore(outside);
        QCOMPARE(browser.title() == QLatin1String("ran"), !withPolicy);
        QCOMPARE(requested, !withPolicy);
    }

    // On a page of thousands of sections (laid out lazily in the preview)
    // a late section's anchor is reached and shows in the view.
    void reachesLateSectionOfLargePage() {
        QByteArray body;
        for (int i = 0; i < 3000; ++i)
            body += "<a name=\"S" + QByteArray::number(i) + "\"></a><table><tr><td style=\"height:" +
                    QByteArray::number(100 + i % 7 * 40) + "px\">S" + QByteArray::number(i) +
                    "</td></tr></table>\n";
        QVERIFY(view->showHtml(page(body), 60000));
        QVERIFY(view->ScrollPreviewTo(QStringLiteral("S2990"), false));
        const auto top = [&] {
            return view->evaluate(QStringLiteral("document.getElementsByName('S2990')[0]"
                                                 ".getBoundingClientRect().top")).toDouble();
        };
        QTRY_VERIFY(top() >= -2 && top() < view->height() / 2);
        QVERIFY(bodyText().contains(QStringLiteral("S2990")));
    }

    // A page is cut into parts at its sections: each part a whole document
    // with links to its neighbours, links to anchors of other parts lead
    // there, and every anchor is found by its name.
    void pageParts() {
        QByteArray body = "<a name=\"A\"></a><p>to <a href=#C>C</a> and <a href=\"#B &amp; b\">B</a></p>\n";
        body += "<a name=\"B &amp; b\"></a><p>" + QByteArray(100, 'b') + " <a href=#A>A</a></p>\n";
        body += "<a name=\"C\"></a><p>" + QByteArray(100, 'c') + "</p>\n";
        const QByteArray html = "<html><head></head><body>\n" + body + "</body></html>";
        QList<QByteArray> parts;
        const PageParts split = splitPage(html, 50, [](int k) { return QStringLiteral("p%1.html").arg(k); },
                                          [&](int k, const QByteArray& part) {
                                              QCOMPARE(k, int(parts.size()));
                                              parts << part;
                                          });
        QCOMPARE(split.count, 3);
        QCOMPARE(parts.size(), 3);
        for (const QByteArray& part : parts) {
            QVERIFY(part.startsWith("<html><head></head><body>"));
            QVERIFY(part.endsWith("</body></html>"));
        }
        QVERIFY(parts.at(0).contains("<a href=p2.html#C>C</a>"));
        QVERIFY(parts.at(0).contains("<a href=\"p1.html#B &amp; b\">B</a>"));
        QVERIFY(parts.at(1).contains("<a href=p0.html#A>A</a>"));
        QVERIFY(parts.at(1).contains("<a href=\"p0.html\">&lt; Previous part</a> Part 2 of 3 "
                                     "<a href=\"p2.html\">Next part &gt;</a>"));
        QCOMPARE(split.anchors.value(dox::asciiUpper(QStringLiteral("b & B"))), 1);
        QCOMPARE(split.anchors.value(QStringLiteral("C")), 2);
        // A small page stays one part, unchanged.
        QByteArray whole;
        QCOMPARE(splitPage(html, 1 << 20, [](int) { return QString(); },
                           [&](int, const QByteArray& part) { whole = part; })
                     .count,
                 1);
        QCOMPARE(whole, "<html><head></head><body>\n\n" + body + "</body></html>");
    }

    // Noted while the page is written, in pieces of any size, an index
    // splits the page as reading it whole does: the same parts, anchors
    // and order.
    void indexSplitsAsReading_data() {
        QTest::addColumn<QByteArray>("html");
        QTest::addColumn<qsizetype>("maxBytes");
        QTest::addColumn<qsizetype>("firstBytes");
        QTest::addColumn<bool>("covered"); // the index can stand for the page
        const auto page = [](const QByteArray& body) {
            return "<html><head></head><body>\n" + body + "</body></html>";
        };
        QByteArray links =
            "<a name=\"A\"></a><p>to <a href=#C>C</a> and <a href=\"#B &amp; b\">B</a></p>\n";
        links += "<a name=\"B &amp; b\"></a><p>" + QByteArray(100, 'b') + " <a href=#A>A</a></p>\n";
        links += "<a name=\"C\"></a><p>" + QByteArray(100, 'c') + "</p>\n";
        QTest::newRow("sections and links") << page(links) << qsizetype(50) << qsizetype(0) << true;
        QByteArray inner; // anchors inside sections, a name twice, one on the body's first line
        inner += "<a name=\"Top\"></a><p>x</p>\n";
        for (int i = 0; i < 40; ++i)
            inner += "<a name=\"T" + QByteArray::number(i) + "\"></a><h3>T</h3><p><a name=\"T" +
                     QByteArray::number(i) + ".c\"></a><a name=\"Dup\"></a>" +
                     QByteArray(37 * (i % 5), 'z') + " <a href=#T" + QByteArray::number(39 - i) +
                     ">n</a></p>\n";
        QTest::newRow("anchors within sections")
            << page(inner) << qsizetype(300) << qsizetype(90) << true;
        QTest::newRow("anchors outside the body")
            << QByteArray("<html><head><a name=\"H\"></a></head><body>\n<a name=\"B\"></a>b\n<a "
                          "name=\"C\"></a>" +
                          QByteArray(80, 'c') + "\n</body><a name=\"After\"></a></html>")
            << qsizetype(10) << qsizetype(0) << true;
        QTest::newRow("a name never ended")
            << page(links + "<a name=\"Open") << qsizetype(50) << qsizetype(0) << false;
    }
    void indexSplitsAsReading() {
        QFETCH(QByteArray, html);
        QFETCH(qsizetype, maxBytes);
        QFETCH(qsizetype, firstBytes);
        QFETCH(bool, covered);
        const auto split = [&](const PageIndex* index, QList<QByteArray>* parts) {
            return splitPage(
                html, maxBytes, [](int k) { return QStringLiteral("p%1.html").arg(k); },
                [parts](int, const QByteArray& part) { *parts << part; }, firstBytes, index);
        };
        QList<QByteArray> read;
        const PageParts whole = split(nullptr, &read);
        QVERIFY(whole.count > 1 || !covered);
        for (const qsizetype piece : {qsizetype(1), qsizetype(7), qsizetype(64), html.size()}) {
            PageIndex index;
            for (qsizetype end = piece; end - piece < html.size(); end += piece)
                index.scan(QByteArrayView(html).first(qMin(end, html.size())));
            QCOMPARE(index.covers(html.size()), covered);
            QList<QByteArray> parts;
            const PageParts indexed = split(&index, &parts);
            QCOMPARE(parts, read);
            QCOMPARE(indexed.count, whole.count);
            QCOMPARE(indexed.anchors, whole.anchors);
            QCOMPARE(indexed.order, whole.order);
        }
    }

    // A page too large to read at once shows its first part at once; a
    // late section is reached by its name and by a link from the first
    // part; pictures, print and copy take the whole page.
    // Which parts a find goes on to: the text a reader sees in the body.
    void partHolds_data() {
        QTest::addColumn<QByteArray>("part");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("holds");
        const QByteArray head = "<html><head><style>table {}</style><title>Orders</title></head><body>\n";
        QTest::newRow("in a cell") << head + "<table><tr><td>Customers</td></tr></table>" << "customers" << true;
        QTest::newRow("only in the head") << head + "<p>x</p>" << "Orders" << false;
        QTest::newRow("only in a tag") << head + "<a name=\"Secret\"></a>" << "Secret" << false;
        QTest::newRow("entities undone") << head + "<p>List&lt;T&gt; &amp; more</p>" << "List<T> & more" << true;
        QTest::newRow("not there") << head + "<p>Products</p>" << "Orders" << false;
    }
    void partHolds() {
        QFETCH(QByteArray, part);
        QFETCH(QString, text);
        QTEST(::partHolds(part, text), "holds");
    }

    // With the sizes the window uses: a page over 4 MB shows in parts of
    // about 2 MB each, the first of about 512 KB (every part, its links to
    // its neighbours aside, at most one section over), the first part at
    // once; one under it shows whole.
    void defaultPartsOfALargePage_data() {
        QTest::addColumn<int>("bytes");
        QTest::addColumn<int>("parts");
        QTest::newRow("just under 4 MB") << 4 * 1024 * 1024 - 64 * 1024 << 0;
        QTest::newRow("just over 4 MB") << 4 * 1024 * 1024 + 64 * 1024 << 3;
        QTest::newRow("12 MB") << 12 * 1024 * 1024 << 7; // 512 KB first, then 2 MB each
    }
    void defaultPartsOfALargePage() {
        QFETCH(int, bytes);
        QFETCH(int, parts);
        QByteArray body;
        const QByteArray filler(2000, 'x');
        for (int i = 0; body.size() < bytes; ++i)
            body += "<a name=\"S" + QByteArray::number(i) + "\"></a><table><tr><td>" + filler +
                    "</td></tr></table>\n";
        QVERIFY(view->showHtml(page(body), 60000, PreviewView::WaitFor::FirstPart));
        QCOMPARE(view->partCount(), parts);
        for (int k = 0; k < view->partCount(); ++k) {
            // The first part is small, so that the page shows at once.
            const qint64 size = QFileInfo(view->partPath(k)).size();
            const qint64 most = (k == 0 ? 512 * 1024 : 2 * 1024 * 1024) + 4096;
            QVERIFY2(size <= most, qPrintable(QStringLiteral("part %1: %2").arg(k).arg(size)));
        }
        QCOMPARE(view->currentPart(), parts ? 0 : -1);
    }

    void showsLargePageInParts() {
        view->setParts(1024 * 1024, 256 * 1024);
        QByteArray body = "<a name=\"S0\"></a><p><a href=#S4999 id=\"far\">to the end</a></p>\n";
        for (int i = 1; i < 5000; ++i)
            body += "<a name=\"S" + QByteArray::number(i) + "\"></a><table><tr><td>S" +
                    QByteArray::number(i) + " " + QByteArray(260, 'x') + "</td></tr></table>\n";
        QVERIFY(body.size() > 1024 * 1024);
        QVERIFY(view->showHtml(page(body), 60000));
        const int firstPart = view->evaluate(QStringLiteral("document.anchors.length")).toInt();
        QVERIFY2(firstPart > 100 && firstPart < 5000, qPrintable(QString::number(firstPart)));
        QVERIFY(bodyText().contains(QStringLiteral("Next part")));

        QVERIFY(view->ScrollPreviewTo(QStringLiteral("s4990"), false));
        QTRY_VERIFY_WITH_TIMEOUT(!view->isLoading(), 30000);
        const auto top = [&](const char* name) {
            return view->evaluate(QStringLiteral("(function(){ var a = document.getElementsByName('%1')[0];"
                                                 " return a ? a.getBoundingClientRect().top : -99999; })()")
                                      .arg(QLatin1String(name)))
                .toDouble();
        };
        QTRY_VERIFY(top("S4990") >= -2 && top("S4990") < view->height() / 2);

        QVERIFY(view->ScrollPreviewTo(QStringLiteral("S0"), false)); // back to the first part
        QTRY_VERIFY_WITH_TIMEOUT(!view->isLoading(), 30000);
        QTRY_VERIFY(top("S0") > -99999);
        view->evaluate(QStringLiteral("document.getElementById('far').click(); true"));
        QTRY_VERIFY_WITH_TIMEOUT(top("S4999") > -99999 && top("S4999") < view->height(), 30000);
        view->goBack(); // to the first part again
        QTRY_VERIFY_WITH_TIMEOUT(top("S1") > -99999, 30000);

        // The picture is of the whole page.
        const QSize whole = view->pageSize(0);
        QCOMPARE(view->evaluate(QStringLiteral("document.anchors.length")).toInt(), 5000);
        QVERIFY(whole.height() > 5000 * 18);
    }

    // Stopped while a large page is written, the preview goes blank and
    // shows no part of it; the next page shows.
    void stopsShowingLargePage() {
        view->setParts(64 * 1024, 16 * 1024);
        QByteArray body;
        for (int i = 0; body.size() < 256 * 1024; ++i)
            body += "<a name=\"S" + QByteArray::number(i) + "\"></a><p>" + QByteArray(200, 'x') + "</p>\n";
        int asked = 0;
        QVERIFY(!view->showHtml(page(body), 60000, PreviewView::WaitFor::Loaded, [&] { return ++asked > 0; }));
        QVERIFY(asked > 0);
        QCOMPARE(view->partCount(), 0);
        QTRY_COMPARE(view->page()->url().toString(), QStringLiteral("about:blank"));
        QVERIFY(view->showHtml(page(body), 60000));
        QVERIFY(view->partCount() > 1);
    }

    // A scroll asked for without waiting while a large page is still being
    // written lands in the part that holds the anchor once it is.
    void scrollWhileTheRestIsWritten() {
        view->setParts(64 * 1024, 16 * 1024);
        QByteArray body;
        int last = 0;
        for (; body.size() < 2 * 1024 * 1024; ++last)
            body += "<a name=\"S" + QByteArray::number(last) + "\"></a><p>" + QByteArray(200, 'x') + "</p>\n";
        const QString wanted = QStringLiteral("S%1").arg(last * 3 / 4); // far from the first part
        view->present(page(body), 60000, PreviewView::WaitFor::FirstPart, {}, [](bool) {});
        view->scrollWhenThere(wanted); // the parts are being written
        const auto there = [&] {
            return !view->isLoading() &&
                   view->evaluate(QStringLiteral("document.getElementsByName('%1').length").arg(wanted)).toInt() == 1;
        };
        QTRY_VERIFY_WITH_TIMEOUT(there(), 30000);
        QVERIFY(view->currentPart() > 0);
        QTRY_VERIFY(qAbs(scrollY() - anchorTop(wanted)) <= 1);
        QVERIFY(scrollY() > 0);
    }

    // A find asked while a large page's other parts are still being written
    // looks through them once they are, and shows the one that holds the text;
    // of two finds typed one after the other the later one is shown.
    void findWhileTheRestIsWritten() {
        view->setParts(64 * 1024, 16 * 1024);
        QByteArray body;
        for (int k = 0; body.size() < 32 * 1024 * 1024; ++k) {
            body += "<a name=\"S" + QByteArray::number(k) + "\"></a><p>" + QByteArray(200, 'x') + "</p>\n";
            if (k == 70000) // a part in the middle
                body += "<p>middle words</p>\n";
        }
        body += "<p>far-off words</p>\n";
        QTabWidget pages;
        pages.addTab(new QWidget, QStringLiteral("Preview")); // the preview's page
        FindBar bar(&pages, {nullptr}, view);
        bool shown = false;
        view->present(page(body), 60000, PreviewView::WaitFor::FirstPart, {},
                      [&](bool ok) { shown = ok; });
        QTRY_VERIFY_WITH_TIMEOUT(shown, 30000); // the rest may still be being written
        bar.open();
        bar.field()->setText(QStringLiteral("middle words"));
        bar.field()->setText(QStringLiteral("far-off words"));
        QTRY_VERIFY_WITH_TIMEOUT(bar.count()->text().startsWith(QStringLiteral("1 of 1 in part ")), 30000);
        QTest::qWait(500); // nothing of the earlier find comes after
        QVERIFY(view->partCount() > 2);
        QCOMPARE(view->currentPart(), view->partCount() - 1);
        QCOMPARE(bar.count()->text(),
                 QStringLiteral("1 of 1 in part %1 of %1").arg(view->partCount()));
    }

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
    QApplication app(argc, argv);
    TestPreview test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_preview.moc"
