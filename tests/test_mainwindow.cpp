#include "ConnectionBar.h"
#include "FakeVault.h"
#include "FindBar.h"
#include "FindingsDialog.h"
#include "Main.h"
#include "MaskGuids.h"
#include "ObjectTreeView.h"
#include "OnOffSwitch.h"
#include "OneShot.h"
#include "OpenFiles.h"
#include "OutputPages.h"
#include "RecordingPrompter.h"
#include "RunControl.h"
#include "ServerWorker.h"
#include "SettingsFixture.h"
#include "Startup.h"
#include "SyncDialog.h"
#include "TestKey.h"
#include "TextFile.h"
#include "TextPane.h"
#include "Theme.h"
#include "Version.h"
#include "WindowKeys.h"
#include "catalogue/DescriptionFileEdit.h"
#include "docgen/Generation.h"
#include "docgen/StyleSheet.h"
#include "output/PageParts.h"
#include "output/Preview.h"

#include "ConnectionPage.h"
#include "OutputPagesPage.h"
#include "TdsPeer.h"
#include "TreePage.h"
#include "WaitForRun.h"

#include <QAbstractItemModelTester>
#include <QAbstractProxyModel>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCompleter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QNetworkDatagram>
#include <QProcess>
#include <QPromise>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QSplitter>
#include <QStandardPaths>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QUdpSocket>
#include <QWebEngineHistory>
#include <functional>
#include <atomic>
#include <cstdio>
#include <optional>
#include <thread>

namespace {

const QString kShop = QStringLiteral(DOXTERA_SOURCE_DIR "/samples/shop.json");
const QString kShopIni = QStringLiteral(DOXTERA_SOURCE_DIR "/samples/shop.ini");



// The sign-in fields for the peer's database Shop as the login sa.
void signInAs(const ConnectionPage& connection, const QString& server, const QString& password) {
    connection.setServer(server);
    connection.setDatabase(QStringLiteral("Shop"));
    connection.setUser(QStringLiteral("sa"));
    connection.setPassword(password);
    connection.setOSAuthentication(false);
}

// A server search that asks a port on loopback where nothing answers.
dox::ServerBrowserOptions loopbackSearch(quint16 port = 9, int waitMs = 200) {
    dox::ServerBrowserOptions o;
    o.target = QHostAddress::LocalHost;
    o.port = port;
    o.waitMs = waitMs;
    return o;
}

struct Harness {
    RecordingPrompter* prompter = nullptr;
    FakeVault* vault = nullptr;
    QStringList opened; // files handed to the desktop
    bool opens = true;  // whether the desktop has a program for them
    bool opensFolders = true; // whether it shows folders
    std::unique_ptr<Twnd_Main> window;

    explicit Harness(const QString& programPath, bool keyring = true,
                     dox::ServerBrowserOptions search = loopbackSearch()) {
        MainServices services;
        services.serverSearch = search;
        services.programPath = programPath;
        services.scrambleKey = testKey();
        auto v = std::make_unique<FakeVault>();
        v->available = keyring;
        vault = v.get();
        services.vault = std::move(v);
        auto p = std::make_unique<RecordingPrompter>();
        prompter = p.get();
        services.prompter = std::move(p);
        services.openExternally = [this](const QString& path) {
            opened << path;
            return QFileInfo(path).isDir() ? opensFolders : opens;
        };
        window = std::make_unique<Twnd_Main>(std::move(services));
    }
    template <class T> T* find(const QString& name) const {
        return window->findChild<T*>(name);
    }
    TreePage tree() const { return TreePage(window->objectTreeView()); }
    ConnectionPage connection() const { return ConnectionPage(window->connectionBar()); }
    OutputPagesPage pages() const { return OutputPagesPage(window->pages()); }
    // Waits until the run that is on has ended, however it ends; whether it did.
    bool waitForRun() const { return waitForRunIn(window.get()); }
    // Presses Create and waits for the run's end.
    bool create() const {
        window->bStart->click();
        return waitForRun();
    }
    // Presses a button that reads (a dialog's too) and waits for the run's end.
    bool press(QAbstractButton* button) const {
        button->click();
        return waitForRun();
    }
    // Presses Sync... and waits for its first comparison's end.
    bool openSync() const {
        window->bSync->click();
        return waitForRun();
    }
};

// A peer with three tables that takes 4 s to answer statements matching
// `slow` (with `whileThere`, only while that file exists: see touch).
QJsonObject slowPeer(const QString& slow, const QString& whileThere = QString()) {
    QJsonObject rule{{"match", slow}, {"delay_ms", 4000}};
    if (!whileThere.isEmpty())
        rule.insert("while_file", whileThere);
    return QJsonObject{{"database", "Shop"},
                       {"logins", QJsonObject{{"sa", "pw"}}},
                       {"catalogue", QJsonObject{{"tables", 3}, {"columns", 3}, {"routines", 1}}},
                       {"slow", QJsonArray{rule}}};
}

// Makes an empty file; whether it is there.
bool touch(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

// Signs in to the peer's database Shop (as sa, password "pw") and connects;
// whether no error was shown.
bool connectToPeer(Harness& h, const TdsPeer& peer) {
    signInAs(h.connection(), peer.server(), QStringLiteral("pw"));
    h.connection().connect();
    return h.prompter->errors.isEmpty();
}

// Presses the window's Cancel (or does `cancel` when given) once a statement
// holding `sql` has reached the peer, from the `from`th statement of its log
// on; `said` gets the status bar's text at that moment.  Stops asking once
// it pressed.
std::unique_ptr<QTimer> cancelOnceAsked(Harness& h, const TdsPeer& peer, const QString& sql,
                                        QString* said = nullptr, std::function<void()> cancel = {},
                                        qsizetype from = 0) {
    auto asking = std::make_unique<QTimer>();
    QTimer* timer = asking.get();
    if (!cancel)
        cancel = [&h] { h.find<QPushButton>(QStringLiteral("bCancel"))->click(); };
    QObject::connect(timer, &QTimer::timeout, [&h, &peer, sql, said, cancel, from, timer] {
        for (const QJsonObject& entry : peer.log().mid(from))
            if (entry.value(QLatin1String("sql")).toString().contains(sql)) {
                timer->stop();
                if (said)
                    *said = h.window->sbPanel1->text();
                cancel();
                return;
            }
    });
    timer->start(20);
    return asking;
}

// Runs `act` once, the moment the run's status says one of `statuses`.
struct OnceSaid {
    QMetaObject::Connection hearing;
    bool done = false;
    bool isActive() const { return !done; } // still waiting for its moment
    ~OnceSaid() { QObject::disconnect(hearing); }
};
std::unique_ptr<OnceSaid> onceSaid(Harness& h, const QStringList& statuses,
                                   const std::function<void()>& act) {
    auto once = std::make_unique<OnceSaid>();
    OnceSaid* o = once.get();
    o->hearing = QObject::connect(h.window->findChild<RunControl*>(), &RunControl::said,
                                  [statuses, act, o](const QString& text) {
                                      if (o->done || !statuses.contains(text))
                                          return;
                                      o->done = true;
                                      act();
                                  });
    return once;
}

// Presses Cancel the moment the status bar says one of `statuses`.
std::unique_ptr<OnceSaid> cancelOnceSaid(Harness& h, const QStringList& statuses) {
    return onceSaid(h, statuses, [&h] { h.find<QPushButton>(QStringLiteral("bCancel"))->click(); });
}

// Destroys the window from the event loop, not from inside one of its own
// signals; `going` starts as it goes.
void letWindowGo(Harness& h, QElapsedTimer* going = nullptr) {
    QTimer::singleShot(0, [&h, going] {
        if (going)
            going->start();
        h.window.reset();
    });
}

// Shows the window connected to the shop sample with its description file.
bool showShop(Harness& h) {
    Twnd_Main& w = *h.window;
    w.show();
    if (!QTest::qWaitForWindowExposed(&w))
        return false;
    h.connection().setDatabase(kShop);
    w.eTemp->setEditText(kShopIni);
    h.connection().connect();
    return h.prompter->errors.isEmpty();
}

// The sample, connected and created, its page shown in parts of about 1 KB.
bool createdInParts(Harness& h) {
    if (!showShop(h))
        return false;
    Twnd_Main& w = *h.window;
    const OutputPagesPage pages = h.pages();
    w.pages()->WebBrowser->setParts(8 * 1024, 1024);
    return h.create() && QTest::qWaitFor([&] { return !pages.preview()->isLoading(); }) &&
           pages.preview()->partCount() > 0;
}

// The default style sheet as users find it beside the program and restyle
// it: its lines are part of the format, written out here on purpose.
const QStringList kDefaultSheet = {
    "body {background-color: #A6CAF0;}",
    "h3 {font-size: 10pt; font-family: Tahoma,sans-serif; color: black; margin-bottom: 0}",
    "table {font-size: 8pt; font-family: Tahoma,sans-serif; color: black;}",
    "tr {height: 10px}",
    "td {border-style: solid; border-color: black; background-color: white}",
    "td.title {background-color: black; color: white; font-weight: bold}",
    "td.subtitle {background-color: #FFFBF0 }",
    "td.scope {background-color: #F3F3F3 }",
    "td.header {background-color: silver; color: black}",
    "td.cell {}",
    "td.footer {background-color: #FFFBF0 }",
};

// A generated snapshot of `tables` tables of 20 columns, written into `dir`.
QString generatedSnapshot(const QTemporaryDir& dir, int tables) {
    const QString path = dir.filePath(QStringLiteral("Big.json"));
    QProcess make;
    make.start(QStringLiteral("python3"),
               {QStringLiteral(DOXTERA_SOURCE_DIR "/bench/make_snapshot.py"), path,
                QStringLiteral("--tables"), QString::number(tables)});
    return make.waitForFinished(60000) && make.exitCode() == 0 ? path : QString();
}

// Connects the window to a snapshot and ticks its tables.
// Shows the window with the snapshot in Database and no description file.
bool showWithSnapshot(Harness& h, const QString& snapshot) {
    Twnd_Main& w = *h.window;
    w.show();
    if (!QTest::qWaitForWindowExposed(&w))
        return false;
    w.eTemp->setEditText(QString());
    h.connection().setDatabase(snapshot);
    return true;
}

bool connectAndTickTables(Harness& h, const QString& snapshot) {
    Twnd_Main& w = *h.window;
    if (!showWithSnapshot(h, snapshot))
        return false;
    h.connection().connect();
    h.tree().toggle(h.tree().node(0));
    return h.prompter->errors.isEmpty() &&
           dox::checkRun(w.objectTree()) == dox::RunOutcome::Done;
}

// The same with a generated snapshot of `tables` tables in `dir`.
bool connectAndTickTables(Harness& h, const QTemporaryDir& dir, int tables) {
    const QString snapshot = generatedSnapshot(dir, tables);
    return !snapshot.isEmpty() && connectAndTickTables(h, snapshot);
}

// Connects the window to the shop sample with a writable copy of its
// description file in `dir`; returns the copy's path (empty on failure).
QString connectWithOwnDescriptionFile(Harness& h, const QTemporaryDir& dir) {
    const QString ini = dir.filePath(QStringLiteral("shop.ini"));
    if (!QFile::copy(kShopIni, ini))
        return QString();
    QFile::setPermissions(ini, QFile::ReadOwner | QFile::WriteOwner);
    h.connection().setDatabase(kShop);
    h.window->eTemp->setEditText(ini);
    h.connection().connect();
    return h.prompter->errors.isEmpty() ? ini : QString();
}

// Works in another folder for its lifetime, whatever way the test ends.
class CurrentFolder {
public:
    explicit CurrentFolder(const QString& path) : m_old(QDir::currentPath()) {
        QDir::setCurrent(path);
    }
    ~CurrentFolder() { QDir::setCurrent(m_old); }
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

private:
    QString m_old;
};

QStringList items(const QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
    SettingsFixture fx;
    QTemporaryDir programDir;
    QString programPath() const { return programDir.filePath(QStringLiteral("doxtera")); }
    QString cssPath() const { return programDir.filePath(QStringLiteral("doxtera.css")); }

private slots:
    void initTestCase() {
        // The program's folder is a build folder: the key file lies beside it.
        QFile key(programDir.filePath(QStringLiteral("doxtera-key.ini")));
        QVERIFY(key.open(QIODevice::WriteOnly));
    }
    void init() {
        fx.clear();
        QFile::remove(cssPath());
    }

    // Every control with its caption or initial text and its hint.
    void controls_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("hint");
        auto row = [](const char* name, const char* text, const char* hint) {
            QTest::newRow(name) << QString::fromUtf8(name) << QString::fromUtf8(text)
                                << QString::fromUtf8(hint);
        };
        row("eServer", "", "");
        row("eDB", "", "Double-click to browse for file");
        row("bDBInfo", "", "Database Information");
        row("eUser", "", ""); // "SYSDBA" by design, emptied by the settings at first start
        row("ePwd", "", "");
        row("Label3", "OS Authentication", "");
        row("bConnect", "Connect", "Establishes connection to specified database.");
        row("eCSS", "", // checked in styleSheetAtStart
            "File containing CSS specifications (colors, fonts etc.) \nfor HTML documentation "
            "creation.\nDouble-click to browse for file.");
        row("bEditCSS", "", "Edit CSS file");
        row("eTemp", "",
            "File containing objects and their fields/arguments descriptions \nused for structure "
            "documentation creation.\nDouble-click to browse for file.");
        row("bEditDesc", "", "Edit Description file");
        row("lDom", "Look for servers on startup", "");
        row("cbxIdx", "", "Includes indices into table documentation");
        row("lIdx", "Include Indices in Tables", "Includes indices into table documentation");
        row("eDEP", "MS_Description",
            "Extended property name containing description for database objects");
        row("cbSchema", "", "Schema");
        row("pDesc", "", "Object description (taken from template)");
        row("bRefresh", "Refresh", "Refresh data");
        row("bStart", "Create",
            "Creates HTML structure documentation for selected objects. \nIt can be copied and "
            "pasted e.g. to Microsoft Word.\nDescriptions for selected objects are created as "
            "well.");
        row("bSave", "Save...", "Saves HTML source code to file.");
        row("bSaveImage", "Save to image...", "Saves preview to image");
        row("bCopyImage", "Copy as Image", "Copy preview to clipboard as image");
        row("bCopyHTML", "Copy as Web page", "Copy preview to clipboard as web page");
        row("bSaveDesc", "Save...", "Saves descriptions to file.");
        row("bSaveCode", "Save...", "Saves code to file.");
        row("bSaveSQL", "Save...", "Saves SQL to file.");
    }
    void controls() {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, hint);
        Harness h(programPath());
        QWidget* w = h.find<QWidget>(name);
        QVERIFY2(w, qPrintable(name));
        QCOMPARE(w->toolTip(), hint);
        if (name == QLatin1String("eCSS"))
            return;
        QString shown;
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            shown = b->text();
        else if (auto* l = qobject_cast<QLabel*>(w))
            shown = l->text();
        else if (auto* e = qobject_cast<QLineEdit*>(w))
            shown = e->text();
        else if (auto* c = qobject_cast<QComboBox*>(w))
            shown = c->currentText();
        QCOMPARE(shown, text);
    }

    void windowLayout() {
        Harness h(programPath());
        Twnd_Main& w = *h.window;
        QCOMPARE(w.windowTitle(), QStringLiteral("Doxtera for MS SQL"));
        QCOMPARE(w.size(), QSize(1010, 733));
        QCOMPARE(w.minimumWidth(), 900);
        QCOMPARE(w.palette().color(QPalette::Window), QColor(217, 228, 237));
        QCOMPARE(h.find<QWidget>("ToolPanel")->height(), 124);
        QCOMPARE(h.connection().connectButton()->size(), QSize(75, 48));
        QCOMPARE(w.Icon->size(), QSize(32, 32));
        QVERIFY(!w.Icon->pixmap().isNull());
        QCOMPARE(w.sbPanel0->text(), QLatin1String(dox::kCopyright));
        QCOMPARE(w.sbPanel0->width(), 200);
        QCOMPARE(w.sbPanel0->alignment(), Qt::AlignCenter);
        QCOMPARE(w.sbPanel1->width(), 500);
        QCOMPARE(w.cbSchema->maxVisibleItems(), 35);
        QCOMPARE(h.tree().view()->indentation(), 19);

        const QStringList tabs{" Source ", " Preview ", " Descriptions ", " Code ", " SQL "};
        const QStringList pages{"tsSource", "tsPreview", "tsDesc", "tsCode", "tsSQL"};
        QCOMPARE(h.pages().tabs()->count(), 5);
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(h.pages().caption(OutputPagesPage::Page(i)), tabs.at(i));
            QCOMPARE(h.pages().tabs()->widget(i)->objectName(), pages.at(i));
        }
        QCOMPARE(h.pages().current(), int(OutputPagesPage::Source));

        QCOMPARE(w.connectionBar()->eDB->property("tag").toInt(), 0);
        QCOMPARE(w.eCSS->property("tag").toInt(), 1);
        QCOMPARE(w.eTemp->property("tag").toInt(), 2);
        QCOMPARE(w.eDEP->property("tag").toInt(), 2);
        QCOMPARE(items(w.eDEP), (QStringList{"MS_Description", "CAPTION"}));
        QCOMPARE(w.connectionBar()->ePwd->echoMode(), QLineEdit::Password);

        for (OnOffSwitch* s : {w.connectionBar()->cbxOSAuth, w.cbxGetServers, w.cbxIdx}) {
            QCOMPARE(s->size(), QSize(40, 20));
            QVERIFY(s->text().isEmpty());
        }
        QCOMPARE(h.connection().osAuthentication(), true);
        QCOMPARE(w.cbxGetServers->isChecked(), false);
        QCOMPARE(w.cbxIdx->isChecked(), true);

        for (QWidget* hand : std::initializer_list<QWidget*>{w.connectionBar()->bConnect,
                                                             w.connectionBar()->bDBInfo,
                                                             w.bEditCSS,
                                                             w.bEditDesc,
                                                             w.bRefresh,
                                                             w.bStart,
                                                             w.pages()->bSave,
                                                             w.pages()->bSaveImage,
                                                             w.pages()->bCopyImage,
                                                             w.pages()->bCopyHTML,
                                                             w.pages()->bSaveDesc,
                                                             w.pages()->bSaveCode,
                                                             w.pages()->bSaveSQL,
                                                             w.connectionBar()->cbxOSAuth,
                                                             w.cbxGetServers,
                                                             w.cbxIdx,
                                                             w.cbSchema,
                                                             w.pages()->pcOut->tabBar(),
                                                             w.connectionBar()->Label3,
                                                             w.lDom,
                                                             w.lIdx})
            QVERIFY2(hand->cursor().shape() == Qt::PointingHandCursor,
                     qPrintable(hand->objectName()));
        QVERIFY(h.prompter->errors.isEmpty());

        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.LeftPanel->width(), 350);
    }

    // The four panes: background, right edge, gutter, active line, no folding.
    void paneLook_data() {
        QTest::addColumn<QString>("pane");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("edge");
        const QColor window(217, 228, 237), cream(255, 251, 240);
        QTest::newRow("Memo") << "Memo" << window << window;
        QTest::newRow("Template") << "Template" << cream << cream;
        QTest::newRow("Code") << "Code" << QColor(Qt::white) << cream;
        QTest::newRow("SQL") << "SQL" << QColor(Qt::white) << cream;
    }
    void paneLook() {
        QFETCH(QString, pane);
        QFETCH(QColor, background);
        QFETCH(QColor, edge);
        Harness h(programPath());
        auto* p = h.find<TextPane>(pane);
        QVERIFY(p);
        auto colour = [&](unsigned msg, unsigned long arg = 0) {
            const long bgr = p->SendScintilla(msg, arg);
            return QColor(bgr & 0xff, (bgr >> 8) & 0xff, (bgr >> 16) & 0xff);
        };
        QCOMPARE(colour(QsciScintillaBase::SCI_STYLEGETBACK, QsciScintillaBase::STYLE_DEFAULT),
                 background);
        QCOMPARE(colour(QsciScintillaBase::SCI_GETEDGECOLOUR), edge);
        QCOMPARE(colour(QsciScintillaBase::SCI_GETCARETLINEBACK), QColor(Qt::yellow));
        QCOMPARE(colour(QsciScintillaBase::SCI_STYLEGETBACK, QsciScintillaBase::STYLE_LINENUMBER),
                 QColor(211, 222, 228));
        QVERIFY(p->SendScintilla(QsciScintillaBase::SCI_GETCARETLINEVISIBLE));
        QVERIFY(p->marginWidth(0) > 0);
        QCOMPARE(p->marginWidth(2), 0); // no fold margin
        QVERIFY(!p->isReadOnly());
    }

    // Search: the whole text from the start, without regard to case,
    // literally; the first hit is selected.
    void paneSearch_data() {
        QTest::addColumn<QString>("needle");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        QTest::newRow("other case") << "ORDERS" << 1 << 6;
        QTest::newRow("first of several") << "Lines" << 2 << 11;
        QTest::newRow("regex characters are literal") << "a.b*" << 4 << 0;
        QTest::newRow("missing") << "Customers" << -1 << -1;
    }
    void paneSearch() {
        QFETCH(QString, needle);
        QFETCH(int, line);
        QFETCH(int, column);
        Harness h(programPath());
        TextPane* memo = h.pages().pane(OutputPagesPage::Source);
        memo->setText(QStringLiteral("<h3>\r\n[dbo].orders\r\n[dbo].OrderLines\r\nlines\r\na.b*\r\n"));
        memo->setCursorPosition(4, 2); // the search ignores the caret
        const bool found = memo->SearchText(needle);
        QCOMPARE(found, line >= 0);
        if (!found)
            return;
        int l1, c1, l2, c2;
        memo->getSelection(&l1, &c1, &l2, &c2);
        QCOMPARE(l1, line);
        QCOMPARE(c1, column);
        QCOMPARE(memo->selectedText().compare(needle, Qt::CaseInsensitive), 0);
    }

    // The find bar's count: without regard to case, overlapping matches
    // counted, those that begin before a place.
    void paneCountsMatches_data() {
        QTest::addColumn<QString>("needle");
        QTest::addColumn<int>("end"); // -1: the whole text
        QTest::addColumn<int>("count");
        QTest::newRow("other case") << "orders" << -1 << 2;
        QTest::newRow("overlapping") << "aa" << -1 << 2;
        QTest::newRow("begun before the end") << "ORDERS" << 5 << 1;
        QTest::newRow("none before the start") << "orders" << 0 << 0;
        QTest::newRow("beyond ASCII") << QStringLiteral("\u00FCber") << -1 << 2;
        QTest::newRow("empty") << "" << -1 << 0;
    }
    void paneCountsMatches() {
        QFETCH(QString, needle);
        QFETCH(int, end);
        TextPane pane(TextPane::Kind::Sql);
        pane.setText(QStringLiteral("[Orders]\r\norders aaa \u00DCber \u00FCber"));
        QTEST(pane.countMatches(needle, end), "count");
    }

    // A pane holds a run's text until it is shown, compressed meanwhile,
    // and answers for it as the editor would; then the editor holds what
    // setText puts there, coloured by its lexer, without an undo step or a
    // change to save.  A text put in otherwise before takes the held one's
    // place.
    void heldTextFillsAsSetText_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("line");
        QTest::newRow("HTML") << int(TextPane::Kind::Html)
                              << "<tr><td class=\"cell\">Spalte %1 \u00FC\u20AC</td></tr>";
        QTest::newRow("INI") << int(TextPane::Kind::Ini) << "[Table%1]\r\n_Description=Text \u00FC ; %1";
        QTest::newRow("Pascal") << int(TextPane::Kind::Pascal)
                                << "begin x%1 := 'a'; { note } end; // %1";
        QTest::newRow("SQL") << int(TextPane::Kind::Sql)
                             << "select * from t%1 where a = 'x' -- %1";
    }
    void heldTextFillsAsSetText() {
        QFETCH(int, kind);
        QFETCH(QString, line);
        QString text;
        for (int i = 0; text.size() < 3 * 1024 * 1024; ++i)
            text += line.arg(i) + QStringLiteral("\r\n");
        const auto paneKind = static_cast<TextPane::Kind>(kind);
        TextPane expected(paneKind), filled(paneKind);
        expected.setText(text);
        filled.holdText(text.toUtf8());
        QVERIFY(filled.holdsText());
        QCOMPARE(filled.QsciScintilla::length(), 0); // nothing in the editor yet
        QTRY_VERIFY(filled.holdsTextPacked()); // while it is not shown
        QCOMPARE(filled.text(), text);
        QCOMPARE(filled.utf8(), text.toUtf8());
        QCOMPARE(filled.length(), expected.length());
        QCOMPARE(filled.lines(), expected.lines());
        QCOMPARE(filled.statusText(), expected.statusText());
        filled.show();
        QVERIFY(!filled.holdsText());
        QCOMPARE(filled.QsciScintilla::text(), expected.text());
        QCOMPARE(filled.lines(), expected.lines());
        QVERIFY(filled.isUtf8());
        QCOMPARE(filled.eolMode(), QsciScintilla::EolWindows);
        QVERIFY(!filled.isUndoAvailable());
        QVERIFY(!filled.isModified());
        filled.recolor(0, 5000);
        expected.recolor(0, 5000);
        bool coloured = false;
        for (unsigned long at = 0; at < 5000; ++at) {
            const long style = filled.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, at);
            QCOMPARE(style, expected.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, at));
            coloured = coloured || style != 0;
        }
        QVERIFY(coloured);

        for (const auto& replace : std::initializer_list<std::function<void(TextPane&)>>{
                 [](TextPane& p) { p.clear(); }, [](TextPane& p) { p.setText(QString()); },
                 [](TextPane& p) { p.setText(QStringLiteral("edited")); }}) {
            TextPane replaced(paneKind);
            replaced.holdText(text.toUtf8());
            replace(replaced);
            const QString now = replaced.QsciScintilla::text();
            QVERIFY(!replaced.holdsText());
            QCOMPARE(replaced.text(), now);
            replaced.fill();
            QCOMPARE(replaced.QsciScintilla::text(), now);
        }
    }

    void styleSheetAtStart_data() {
        QTest::addColumn<QByteArray>("existing"); // null: no file
        QTest::addColumn<bool>("defaultWritten");
        QTest::newRow("missing") << QByteArray() << true;
        QTest::newRow("empty") << QByteArray("") << true;
        QTest::newRow("own sheet kept") << QByteArray("body {color: red}\r\n") << false;
    }
    void styleSheetAtStart() {
        QFETCH(QByteArray, existing);
        QFETCH(bool, defaultWritten);
        if (!existing.isNull()) {
            QFile f(cssPath());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(existing);
        }
        Harness h(programPath());
        QCOMPARE(h.window->eCSS->currentText(), cssPath());
        QCOMPARE(h.window->session().CSS, cssPath());
        const QStringList expected =
            defaultWritten ? kDefaultSheet : QStringList{"body {color: red}"};
        QCOMPARE(h.window->session().sl, expected);
        QCOMPARE(dox::readTextLines(cssPath()), expected);
        QVERIFY(h.prompter->errors.isEmpty());
    }

    // The sheet installed with the package is the default sheet.
    void installedStyleSheet() {
        QCOMPARE(dox::readTextLines(QStringLiteral(DOXTERA_SOURCE_DIR "/data/doxtera.css")),
                 kDefaultSheet);
    }

    // The version and the build's revision show in the status bar.
    void versionInStatusBar() {
        Harness h(programPath());
        auto* version = h.find<QLabel>(QStringLiteral("sbVersion"));
        QVERIFY(version);
        QCOMPARE(version->text(), QStringLiteral("Doxtera ") + dox::versionText());
        QVERIFY(version->text().startsWith(QStringLiteral("Doxtera 0.")));
    }

    // A remembered sheet stays selectable; the field starts on the default.
    void rememberedStyleSheet() {
        fx.write("[MSSQL/MRU]\nCSS1=/srv/styles/corporate.css\n");
        Harness h(programPath());
        QCOMPARE(items(h.window->eCSS), (QStringList{"/srv/styles/corporate.css", cssPath()}));
        QCOMPARE(h.window->eCSS->currentText(), cssPath());
    }

    // An installed program's folder never takes the default sheet, even
    // where it could be written (run as root): it goes to the user's
    // configuration folder instead.
    void unwritableProgramFolder_data() {
        QTest::addColumn<QString>("folder");
        QTest::newRow("folder that cannot be written") << "missing/folder";
        QTest::newRow("writable, no key file: installed") << "installed/bin";
    }
    void unwritableProgramFolder() {
        QFETCH(QString, folder);
        QVERIFY(QDir(programDir.path()).mkpath(QStringLiteral("installed/bin")));
        const QString path = programDir.filePath(folder + QStringLiteral("/doxtera"));
        const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                               QStringLiteral("/Varnost/doxtera.css");
        QFile::remove(config);
        Harness h(path);
        QCOMPARE(h.prompter->errors, QStringList());
        QCOMPARE(h.window->session().CSS, config);
        QCOMPARE(dox::readTextLines(config), kDefaultSheet);
        QCOMPARE(h.window->session().sl, kDefaultSheet);
        QFile::remove(config);
        QVERIFY(!QFile::exists(programDir.filePath(folder + QStringLiteral("/doxtera.css"))));
        h.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(h.window.get()));
    }

    // A wrong-typed value is reported once; the rest of start-up runs.
    void wrongTypedSettingReported() {
        fx.write("[MSSQL]\nIncludeIndices=yes\nListServers=1\n[MSSQL/MRU]\nServer1=db1\n");
        Harness h(programPath());
        QCOMPARE(h.prompter->errors.size(), 1);
        QVERIFY(h.prompter->errors.first().contains(QStringLiteral("IncludeIndices")));
        QCOMPARE(h.window->cbxIdx->isChecked(), true);
        QCOMPARE(h.window->cbxGetServers->isChecked(), true);
        QCOMPARE(h.connection().servers(), QStringList{"db1"});
        QVERIFY(QFile::exists(cssPath()));
    }

    void settingsWrittenOnClose() {
        {
            Harness h(programPath());
            h.connection().setUser(QStringLiteral("report_reader"));
            h.connection().setPassword(QStringLiteral("s3cret"));
            h.window->cbxIdx->setChecked(false);
            h.window->connectionBar()->eServer->addItem(QStringLiteral("db1"));
            h.window->show();
            QVERIFY(QTest::qWaitForWindowExposed(h.window.get()));
            QVERIFY(h.window->close());
            QVERIFY(h.prompter->errors.isEmpty());
            QCOMPARE(h.vault->stored, std::optional<QString>(QStringLiteral("s3cret")));
        }
        QSettings raw = fx.raw();
        QCOMPARE(raw.value(QStringLiteral("MSSQL/IncludeIndices")).toInt(), 0);
        QCOMPARE(raw.value(QStringLiteral("MSSQL/OSAuth")).toInt(), 1);
        QCOMPARE(raw.value(QStringLiteral("MSSQL/LPW")).toInt(), 350);
        QCOMPARE(raw.value(QStringLiteral("MSSQL/MRU/Server1")).toString(), QStringLiteral("db1"));
        QCOMPARE(dox::Unscramble(raw.value(QStringLiteral("MSSQL/Username")).toString(), testKey()),
                 QStringLiteral("report_reader"));
        QVERIFY(!raw.contains(QStringLiteral("MSSQL/Pwd")));

        // The next start shows them again.
        Harness again(programPath());
        QCOMPARE(again.connection().user(), QStringLiteral("report_reader"));
        QCOMPARE(again.window->cbxIdx->isChecked(), false);
    }

    // The stored outer size and left panel width come back; the window is
    // centred on the display that holds the stored position.
    void storedGeometryApplied() {
        fx.write("[MSSQL]\nLPW=280\nLeft=5\nTop=5\nWidth=1200\nHeight=800\n");
        Harness h(programPath());
        h.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(h.window.get()));
        QCOMPARE(h.window->frameGeometry().size(), QSize(1200, 800));
        QCOMPARE(h.window->LeftPanel->width(), 280);
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY(qAbs(h.window->frameGeometry().center().x() - area.center().x()) <= 1);
    }

    // Saving fails at close: the error is shown and the window still closes.
    void failureAtCloseShown() {
        Harness h(programPath());
        h.connection().setUser(QString(257, QLatin1Char('u')));
        h.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(h.window.get()));
        QVERIFY(h.window->close());
        QCOMPARE(h.prompter->errors,
                 QStringList{QStringLiteral("Cannot encrypt string longer than 256 chars.")});
        QVERIFY(!h.window->isVisible());
    }

    void keyringMissingSaidOnce() {
        Harness h(programPath(), /*keyring=*/false);
        const QString said = h.window->sbPanel1->text();
        QVERIFY(said.contains(QStringLiteral("not remembered")));
        h.window->sbPanel1->clear();
        h.window->SaveSet();
        QCOMPARE(h.window->sbPanel1->text(), QString());
    }

    // A keyring whose prompt the user cancelled is reported as cancelled,
    // not as missing.
    void keyringPromptCancelled() {
        Harness h(programPath());
        h.vault->refuses = true;
        h.connection().setPassword(QStringLiteral("secret"));
        h.window->SaveSet();
        QCOMPARE(h.window->sbPanel1->text(),
                 QStringLiteral("The keyring's prompt was cancelled: the password is not remembered."));
        QVERIFY(!h.vault->stored);
    }

    // Connect to the sample snapshot: the schemas are listed with "dbo"
    // selected; connecting again leaves one list.
    void connectToSnapshot() {
        Harness h(programPath());
        Twnd_Main& w = *h.window;
        const OutputPagesPage pages = h.pages();
        h.connection().setServer(QStringLiteral("  shop-sql01  "));
        h.connection().setDatabase(kShop);
        pages.pane(OutputPagesPage::Source)->setText(QStringLiteral("old output"));
        pages.open(OutputPagesPage::Code);
        for (int round = 0; round < 2; ++round) {
            h.connection().connect();
            QCOMPARE(h.prompter->errors, QStringList());
            QCOMPARE(items(w.cbSchema), (QStringList{"audit", "dbo", "sales"}));
            QCOMPARE(w.cbSchema->currentText(), QStringLiteral("dbo"));
        }
        QVERIFY(w.session().FDA);
        QVERIFY(w.connection().isOpen());
        QCOMPARE(pages.text(OutputPagesPage::Source), QString());
        QCOMPARE(pages.current(), int(OutputPagesPage::Source));
        // Trimmed entries join the lists once and are saved.
        QCOMPARE(h.connection().servers(), QStringList{"shop-sql01"});
        QCOMPARE(h.connection().databases(), QStringList{kShop});
        QCOMPARE(fx.raw().value(QStringLiteral("MSSQL/MRU/Server1")).toString(),
                 QStringLiteral("shop-sql01"));
        // Typing a listed entry in other letter case adds nothing.
        h.connection().setServer(QStringLiteral("SHOP-SQL01"));
        h.connection().connect();
        QCOMPARE(h.connection().servers(), QStringList{"shop-sql01"});
    }

    // A schema list without "dbo" opens on its first entry.
    void connectWithoutDbo() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("nodbo.json"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(R"({"format":"doxtera-catalogue","version":1,"schemas":[{"name":"zeta"},{"name":"alpha"}]})");
        f.close();
        Harness h(programPath());
        h.connection().setDatabase(path);
        h.connection().connect();
        QCOMPARE(h.window->cbSchema->currentText(), QStringLiteral("zeta"));
    }

    // A refused sign-in shows the server's message and changes nothing.
    void refusedLoginChangesNothing() {
        TdsPeer peer(QJsonObject{{"database", "Shop"}, {"logins", QJsonObject{{"sa", "right"}}}});
        Harness h(programPath());
        Twnd_Main& w = *h.window;
        signInAs(h.connection(), peer.server(), QStringLiteral("wrong"));
        h.connection().connect();
        QCOMPARE(h.prompter->errors.size(), 1);
        QVERIFY2(h.prompter->errors.first().contains(QStringLiteral("Login failed for user 'sa'.")),
                 qPrintable(h.prompter->errors.first()));
        QVERIFY(!w.session().FDA);
        QVERIFY(!w.connection().isOpen());
        QCOMPARE(h.connection().servers().size(), 0);
        QCOMPARE(w.cbSchema->count(), 0);
        QVERIFY(!QFile::exists(fx.filePath()));
        QVERIFY(QApplication::overrideCursor() == nullptr);

        // The right password signs in through FreeTDS.
        h.connection().setPassword(QStringLiteral("right"));
        h.prompter->errors.clear();
        h.connection().connect();
        QCOMPARE(h.prompter->errors, QStringList());
        QVERIFY(w.connection().isOpen());
        QCOMPARE(h.connection().servers(), QStringList{peer.server()});
    }

    // The fields hold on start what they held when the window last closed,
    // and the remembered lists keep their stored order; a new value is
    // remembered at the end.
    void lastUsedFilledIn() {
        fx.write("[MSSQL]\nLastServer=srv1\nLastDB=Shop\nLastTemplate=/x/a.ini\n"
                 "[MSSQL/MRU]\nServer1=srv9\nServer2=srv1\nServer3=srv0\nDB1=Shop\n");
        {
            Harness h(programPath());
            Twnd_Main& w = *h.window;
            QCOMPARE(h.connection().server(), QStringLiteral("srv1"));
            QCOMPARE(h.connection().servers(), (QStringList{"srv9", "srv1", "srv0"}));
            QCOMPARE(h.connection().database(), QStringLiteral("Shop"));
            QCOMPARE(w.eTemp->currentText(), QStringLiteral("/x/a.ini"));
            h.connection().setServer(QStringLiteral("srv0"));
            w.close();
        }
        QCOMPARE(fx.raw().value(QStringLiteral("MSSQL/LastServer")).toString(), QStringLiteral("srv0"));
        QCOMPARE(fx.raw().value(QStringLiteral("MSSQL/MRU/Server1")).toString(), QStringLiteral("srv9"));
    }

    // The "…" buttons choose a file as a double-click in the field does:
    // with the field's filter, starting where the field's file lies; the
    // file fills the field, and a snapshot chosen for Database brings its
    // description file along.
    void browseButtonsFillTheFields_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("answer");
        QTest::newRow("database") << "bBrowseDB" << "eDB" << "Catalogue snapshots|*.json" << kShop;
        QTest::newRow("style sheet") << "bBrowseCSS" << "eCSS" << "CSS|*.css"
                                     << QStringLiteral(DOXTERA_SOURCE_DIR "/data/doxtera.css");
        QTest::newRow("description file") << "bBrowseDesc" << "eTemp"
                                          << "Templates|*.ini" << kShopIni;
    }
    void browseButtonsFillTheFields() {
        QFETCH(QString, button);
        QFETCH(QString, field);
        QFETCH(QString, filter);
        QFETCH(QString, answer);
        Harness h(programPath());
        auto* box = h.find<QComboBox>(field);
        QVERIFY(box);
        box->setEditText(QStringLiteral(DOXTERA_SOURCE_DIR "/samples/other.file"));
        h.prompter->openAnswer = answer;
        h.find<QToolButton>(button)->click();
        QCOMPARE(h.prompter->openFilters.last(), filter);
        QCOMPARE(h.prompter->openStarts.last(), QStringLiteral(DOXTERA_SOURCE_DIR "/samples/other.file"));
        QCOMPARE(box->currentText(), answer);
        if (field == QLatin1String("eDB"))
            QCOMPARE(h.window->eTemp->currentText(), kShopIni);
        h.prompter->openAnswer.clear(); // cancelled: the field stays
        h.find<QToolButton>(button)->click();
        QCOMPARE(box->currentText(), answer);
    }

    // A first start (nothing remembered) offers the sample snapshot shipped
    // beside the program, so Connect works at once; once anything is
    // remembered it is not offered.
    void firstStartOffersTheSample() {
        QTemporaryDir root;
        const QDir programs(root.filePath(QStringLiteral("bin")));
        QVERIFY(programs.mkpath(QLatin1String(dox::kDataDirFromPrograms)));
        const QString sample = QDir::cleanPath(
            programs.filePath(QLatin1String(dox::kDataDirFromPrograms) + QStringLiteral("/shop.json")));
        QVERIFY(QFile::copy(kShop, sample));
        const QString sampleIni = QFileInfo(sample).dir().filePath(QStringLiteral("shop.ini"));
        QVERIFY(QFile::copy(kShopIni, sampleIni));
        {
            Harness h(programs.filePath(QStringLiteral("doxtera")));
            Twnd_Main& w = *h.window;
            QCOMPARE(h.connection().database(), sample);
            QCOMPARE(h.connection().databases(), QStringList{sample});
            QCOMPARE(w.eTemp->currentText(), sampleIni);
            h.connection().connect();
            QCOMPARE(h.prompter->errors, QStringList());
            QVERIFY(w.connection().isOpen());
            QVERIFY(w.cbSchema->count() > 0);
        }
        fx.write("[MSSQL/MRU]\nDB1=Shop\n");
        Harness h(programs.filePath(QStringLiteral("doxtera")));
        QCOMPARE(h.connection().database(), QString());
        QCOMPARE(h.connection().databases(), QStringList{"Shop"});
    }

    // A slow sign-in runs off the window's thread: the window goes on
    // (a timer fires, the status bar says where it connects) and Cancel
    // stops the wait; connected again without delay, the window signs in.
    void slowSignInCancelled() {
        TdsPeer peer(QJsonObject{{"database", "Shop"},
                                 {"logins", QJsonObject{{"sa", "right"}}},
                                 {"login_delay_ms", 4000}});
        Harness h(programPath());
        Twnd_Main& w = *h.window;
        signInAs(h.connection(), peer.server(), QStringLiteral("right"));
        QString said;
        bool cancelShown = false;
        auto* cancel = h.find<QPushButton>(QStringLiteral("bCancel"));
        QVERIFY(cancel);
        QTimer::singleShot(600, [&] {
            said = w.sbPanel1->text();
            cancelShown = !cancel->isHidden() && cancel->isEnabled();
            cancel->click();
        });
        QElapsedTimer clock;
        clock.start();
        h.connection().connect();
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(said, QStringLiteral("Connecting to %1\u2026").arg(peer.server()));
        QVERIFY(cancelShown);
        QCOMPARE(h.prompter->errors, QStringList());
        QVERIFY(!w.connection().isOpen());
        QCOMPARE(w.sbPanel1->text(), QStringLiteral("Connect cancelled."));
        QVERIFY(h.connection().connectButton()->isEnabled());
    }

    // One sign-in per connection: Connect signs in once, and Create, Refresh
    // and Database Information go over that connection; Database
    // Information signs in for itself only when nothing is connected.
    void oneSignInPerConnection() {
        TdsPeer peer(QJsonObject{
            {"database", "Shop"},
            {"logins", QJsonObject{{"sa", "pw"}}},
            {"catalogue", QJsonObject{{"tables", 3}, {"columns", 3}, {"routines", 1}}}});
        const auto logins = [&] {
            int n = 0;
            for (const QJsonObject& entry : peer.log())
                n += entry.contains(QLatin1String("login"));
            return n;
        };
        Harness h(programPath());
        Twnd_Main& w = *h.window;
        signInAs(h.connection(), peer.server(), QStringLiteral("pw"));
        h.connection().askDatabaseInformation();
        QCOMPARE(h.prompter->infos.size(), 1);
        QVERIFY(!w.connection().isOpen());
        QCOMPARE(logins(), 1);

        h.connection().connect();
        QCOMPARE(h.prompter->errors, QStringList());
        QCOMPARE(logins(), 2);
        h.tree().toggle(h.tree().node(0));
        QVERIFY(h.create());
        w.bRefresh->click();
        QVERIFY(h.waitForRun());
        h.connection().askDatabaseInformation();
        QCOMPARE(h.prompter->errors, QStringList());
        QCOMPARE(h.prompter->infos.size(), 2);
        QVERIFY(h.pages().text(OutputPagesPage::Code).contains(QStringLiteral("Table0001")));
        QCOMPARE(logins(), 2);
    }

    // A statement the server is slow to answer while Connect reads the
    // objects leaves the window alive: the status says what is read, Cancel
    // ends Connect at once, and nothing stays connected.
    void slowStatementInConnectCancelled() {
        TdsPeer peer(slowPeer(QStringLiteral("extended_properties")));
        Harness h(programPath());
        Twnd_Main& w = *h.window;
        signInAs(h.connection(), peer.server(), QStringLiteral("pw"));
        QString said;
        const auto asking = cancelOnceAsked(h, peer, QStringLiteral("extended_properties"), &said);
        QElapsedTimer clock;
        clock.start();
        h.connection().connect();
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!asking->isActive());
        QCOMPARE(said, QStringLiteral("Reading the objects of schema \"dbo\"\u2026"));
        QCOMPARE(h.prompter->errors, QStringList());
        QCOMPARE(w.sbPanel1->text(), QStringLiteral("Connect cancelled."));
        QVERIFY(!w.connection().isOpen());
        QCOMPARE(h.tree().categories(), 0);
        QVERIFY(h.connection().connectButton()->isEnabled());
    }

    // Refresh cancelled while a statement is slow leaves the tree as it
    // was, ticks and all; a schema chosen and cancelled shows no tree (not
    // the schema left's); Refresh reads to its end once the server is quick.
    void slowRefreshCancelled_data() {
        QTest::addColumn<bool>("schemaChosen");
        QTest::newRow("Refresh") << false;
        QTest::newRow("another schema") << true;
    }
    void slowRefreshCancelled() {
        QFETCH(bool, schemaChosen);
        const QString slow = QStringLiteral("extended_properties");
        QTemporaryDir dir;
        const QString whileThere = dir.filePath(QStringLiteral("slow"));
        TdsPeer peer(slowPeer(slow, whileThere));
        Harness h(programPath());
        Twnd_Main& w = *h.window;
        QVERIFY(connectToPeer(h, peer));
        h.tree().toggle(h.tree().node(0));
        const auto captions = [&] {
            QStringList out;
            for (int c = 0; c < h.tree().categories(); ++c)
                out << h.tree().caption(c) << h.tree().shown(c);
            return out;
        };
        const QStringList shown = captions();
        QVERIFY(shown.size() > 2);
        const QString ticked = TreePage::state(h.tree().node(0));
        QCOMPARE(ticked, QStringLiteral("checked"));
        QVERIFY(touch(whileThere));
        const auto asking = cancelOnceAsked(h, peer, slow, nullptr, {}, peer.log().size());
        QElapsedTimer clock;
        clock.start();
        if (schemaChosen) {
            w.cbSchema->addItem(QStringLiteral("sales"));
            w.cbSchema->setCurrentIndex(w.cbSchema->count() - 1);
            emit w.cbSchema->activated(w.cbSchema->currentIndex());
            QVERIFY(h.waitForRun());
        } else {
            w.bRefresh->click();
            QVERIFY(h.waitForRun());
        }
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!asking->isActive());
        QCOMPARE(h.prompter->errors, QStringList());
        QCOMPARE(w.sbPanel1->text(), QStringLiteral("Refresh cancelled."));
        QVERIFY(w.connection().isOpen());
        if (schemaChosen) {
            QCOMPARE(h.tree().categories(), 0);
            return;
        }
        QCOMPARE(captions(), shown);
        QCOMPARE(TreePage::state(h.tree().node(0)), ticked);

        QFile::remove(whileThere);
        w.bRefresh->click();
        QVERIFY(h.waitForRun());
        QCOMPARE(h.prompter->errors, QStringList());
        QCOMPARE(captions(), shown);
    }

    // A statement the server is slow to answer in Create leaves the window
    // alive: Cancel ends the run at once, and the connection stays for the
    // next Create, which documents the schema once the server answers.
    // What a Create's reads on the server's worker could not do is said in
    // the status bar as the run ends, as when the reads ran on the window's
    // thread.
    void createOnAServerSaysItsWarnings() {
        // The server refuses the statement that reads the schema's indexes at once.
        TdsPeer peer(QJsonObject{{"database", "Shop"},
                                 {"logins", QJsonObject{{"sa", "pw"}}},
                                 {"catalogue", QJsonObject{{"tables", 3},
                                                           {"columns", 3},
                                                           {"routines", 1},
                                                           {"refuse", QJsonArray{"^SELECT i\\.object_id, i\\.name"}}}}});
        Harness h(programPath());
        Twnd_Main& w = *h.window;
        QVERIFY(connectToPeer(h, peer));
        h.tree().toggle(h.tree().node(0));
        QVERIFY(h.create());
        QCOMPARE(h.prompter->errors, QStringList());
        QVERIFY2(w.sbPanel1->text().startsWith(
                     QStringLiteral("The indexes of schema \"dbo\" could not be read in one statement")),
                 qPrintable(w.sbPanel1->text()));
        QVERIFY(h.pages().text(OutputPagesPage::Source).endsWith(QStringLiteral("</body></html>")));
    }

    void slowStatementInCreateCancelled() {
        const QString slow = QStringLiteral("default_constraints");
        TdsPeer peer(slowPeer(slow));
        Harness h(programPath());
        Twnd_Main& w = *h.window;
        QVERIFY(connectToPeer(h, peer));
        h.tree().toggle(h.tree().node(0));
        const auto asking = cancelOnceAsked(h, peer, slow);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(h.create());
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!asking->isActive());
        QCOMPARE(h.prompter->errors, QStringList());
        QCOMPARE(w.sbPanel1->text(), QStringLiteral("Cancelled after 0 of 3 objects."));
        QVERIFY(w.connection().isOpen());

        QVERIFY(h.create());
        QCOMPARE(h.prompter->errors, QStringList());
        QVERIFY(h.pages().text(OutputPagesPage::Code).contains(QStringLiteral("Table0001")));
    }

    // Sync…, Findings…, Compare… and Database Information read from the
    // server as Create does: a statement the server is slow to answer
    // leaves the window alive, the status says what is read, Cancel ends
    // the wait at once, no dialog, report or box comes, and the connection
    // stays.
    void slowReadBehindADialogCancelled_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("slow"); // a statement of what the button reads
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("cancelled");
        QTest::newRow("Sync") << "bSync" << "default_constraints"
                              << "Comparing the descriptions of schema \"dbo\"\u2026"
                              << "Sync cancelled.";
        QTest::newRow("Findings") << "bFindings" << "default_constraints"
                                  << "Looking for findings in schema \"dbo\"\u2026"
                                  << "Findings cancelled.";
        QTest::newRow("Compare") << "bCompare" << "default_constraints"
                                 << "Comparing the database with the snapshot\u2026"
                                 << "Compare cancelled.";
        QTest::newRow("Database Information")
            << "bDBInfo" << "Collation" << "Reading the information of database \"Shop\"\u2026"
            << "Database Information cancelled.";
    }
    void slowReadBehindADialogCancelled() {
        QFETCH(QString, button);
        QFETCH(QString, slow);
        QFETCH(QString, status);
        QFETCH(QString, cancelled);
        QTemporaryDir dir;
        TdsPeer peer(slowPeer(slow));
        Harness h(programPath());
        Twnd_Main& w = *h.window;
        QVERIFY(connectToPeer(h, peer));
        h.prompter->saveAnswer =
            dir.filePath(QStringLiteral("Shop.ini"));       // Sync's description file
        h.prompter->openAnswer = generatedSnapshot(dir, 3); // Compare's snapshot
        QString said;
        const auto asking = cancelOnceAsked(h, peer, slow, &said);
        QElapsedTimer clock;
        clock.start();
        h.find<QAbstractButton>(button)->click();
        QVERIFY(h.waitForRun()); // Compare reads beside the window
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!asking->isActive());
        QCOMPARE(said, status);
        QCOMPARE(h.prompter->errors, QStringList());
        QCOMPARE(h.prompter->infos, QStringList()); // no information box
        QCOMPARE(w.sbPanel1->text(), cancelled);
        QVERIFY(!w.findChild<QDialog*>());
        QCOMPARE(h.pages().current(), int(OutputPagesPage::Source)); // no report in the preview
        QVERIFY(w.connection().isOpen());
        QVERIFY(w.bStart->isEnabled());
    }

    // The Sync and Findings dialogs' reads once they are open wait for a
    // slow server with the dialog alive and its own Cancel at hand (the
    // window's may be behind it; Esc too, and closing the dialog cancels
    // first): a push cancelled is rolled back, never committed, and the list
    // read again after a pull or accepted relations is left as it was.  Each
    // goes to its end once the server is quick again.
    void slowReadInADialogCancelled_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("slow");  // a statement of what the button reads
        QTest::addColumn<QString>("press"); // "Cancel", "Esc" or "close"
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("cancelled"); // how the dialog's status ends
        QTest::addColumn<QString>("done");      // … and what it says once done
        QTest::newRow("Apply") << "bApplyPush"
                               << "sp_addextendedproperty"
                               << "Cancel"
                               << "Applying\u2026"
                               << "Apply cancelled; nothing was changed."
                               << "1 statements applied. ";
        QTest::newRow("the list after a pull") << "bPull"
                                               << "extended_properties"
                                               << "Esc"
                                               << "Comparing again\u2026"
                                               << "Comparing again cancelled."
                                               << "values filled into";
        QTest::newRow("Apply, the dialog closed")
            << "bApplyPush"
            << "sp_addextendedproperty"
            << "close"
            << "Applying\u2026"
            << "Apply cancelled; nothing was changed." << QString();
        QTest::newRow("the findings after accepting") << "bAcceptRelations"
                                                      << "extended_properties"
                                                      << "Cancel"
                                                      << "Looking for findings again\u2026"
                                                      << "Looking again cancelled."
                                                      << "1 relation(s) written to ";
    }
    void slowReadInADialogCancelled() {
        QFETCH(QString, button);
        QFETCH(QString, slow);
        QFETCH(QString, press);
        QFETCH(QString, status);
        QFETCH(QString, cancelled);
        QFETCH(QString, done);
        QTemporaryDir dir;
        const QString whileThere = dir.filePath(QStringLiteral("slow"));
        QJsonObject script = slowPeer(slow, whileThere);
        QJsonObject catalogue = script.value("catalogue").toObject();
        catalogue.insert("implied", true); // a relation for Findings to offer
        script.insert("catalogue", catalogue);
        TdsPeer peer(script);
        Harness h(programPath());
        Twnd_Main& w = *h.window;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QString ini = dir.filePath(QStringLiteral("Shop.ini"));
        dox::writeTextLines(ini, {"[Table0001]", "_Description=From the file"},
                            dox::FinalBreak::Yes);
        w.eTemp->setEditText(ini);
        QVERIFY(connectToPeer(h, peer));
        QPointer<QDialog> dialog;
        QLabel* said = nullptr; // the dialog's status
        if (button == QLatin1String("bAcceptRelations")) {
            QVERIFY(h.pages().openFindings());
            auto* findings = w.findChild<FindingsDialog*>();
            QVERIFY(findings);
            for (int i = 0; i < findings->list()->topLevelItemCount(); ++i)
                if (findings->list()->topLevelItem(i)->text(3) == QLatin1String("implied-relation"))
                    findings->list()->topLevelItem(i)->setCheckState(0, Qt::Checked);
            dialog = findings;
            said = findings->status();
        } else {
            QVERIFY(h.openSync());
            auto* sync = w.findChild<SyncDialog*>();
            QVERIFY(sync);
            for (int i = 0; i < sync->list()->topLevelItemCount(); ++i)
                if (sync->list()->topLevelItem(i)->text(3) == QLatin1String("From the file")) {
                    QComboBox* direction = sync->directionBox(i);
                    direction->setCurrentIndex(direction->findText(QStringLiteral("to database")));
                }
            dialog = sync;
            said = sync->status();
        }
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        auto* action = dialog->findChild<QPushButton*>(button);
        h.prompter->yesAnswer = true;
        QVERIFY(touch(whileThere));
        const qsizetype from = peer.log().size();
        QString saying;
        const auto asking = cancelOnceAsked(
            h, peer, slow, &saying,
            [&] {
                if (press == QLatin1String("Cancel"))
                    dialog->findChild<QPushButton*>(QStringLiteral("bCancelRead"))->click();
                else if (press == QLatin1String("Esc"))
                    QTest::keyClick(dialog, Qt::Key_Escape);
                else
                    dialog->close();
            },
            from);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(h.press(action));
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!asking->isActive());
        QCOMPARE(saying, status);
        QCOMPARE(h.prompter->errors, QStringList());
        QVERIFY(w.bStart->isEnabled());
        QVERIFY(w.connection().isOpen());
        const auto sent = [&] {
            QStringList out;
            for (const QJsonObject& entry : peer.log().mid(from))
                out << entry.value(QLatin1String("sql"))
                           .toString()
                           .section(QLatin1Char('\n'), 0, 0);
            return out;
        };
        if (button == QLatin1String("bApplyPush")) {
            // The server runs what it was sent in turn: the rollback follows
            // the statement it was still answering.
            QTRY_VERIFY_WITH_TIMEOUT(
                sent().contains(QStringLiteral("IF @@TRANCOUNT > 0 ROLLBACK TRANSACTION")), 10000);
            QVERIFY(!sent().contains(QStringLiteral("COMMIT TRANSACTION")));
        }
        if (press == QLatin1String("close")) {
            QTRY_VERIFY(!dialog); // closed once the read ended
            return;
        }
        QVERIFY2(said->text().endsWith(cancelled), qPrintable(said->text()));
        QVERIFY(dialog->isVisible());
        QVERIFY(action->isEnabled());

        QFile::remove(whileThere);
        QVERIFY(h.press(action));
        QCOMPARE(h.prompter->errors, QStringList());
        QVERIFY2(said->text().contains(done) && !said->text().endsWith(cancelled),
                 qPrintable(said->text()));
        dialog->close();
    }

    // A snapshot is read off the window's thread, and its objects' coverage
    // measured with the window alive: Cancel while either is read ends
    // Connect and opens nothing; Connect again reads to the end; a missing
    // file says so.
    void snapshotReadOffThread_data() {
        QTest::addColumn<QString>("reading"); // the status when Cancel is pressed; %1 the file
        QTest::newRow("the file") << QStringLiteral("Reading %1\u2026");
        QTest::newRow("the objects")
            << QStringLiteral("Reading the objects of schema \"dbo\"\u2026");
    }
    void snapshotReadOffThread() {
        QFETCH(QString, reading);
        QTemporaryDir dir;
        const QString snapshot = generatedSnapshot(dir, 30);
        QVERIFY(!snapshot.isEmpty());
        Harness h(programPath());
        Twnd_Main& w = *h.window;
        QVERIFY(showWithSnapshot(h, snapshot));
        const auto asking = cancelOnceSaid(h, {reading.replace(QStringLiteral("%1"), snapshot)});
        h.connection().connect();
        QVERIFY(!asking->isActive());
        QCOMPARE(h.prompter->errors, QStringList());
        QVERIFY(!w.connection().isOpen());
        QCOMPARE(w.sbPanel1->text(), QStringLiteral("Connect cancelled."));
        QCOMPARE(h.tree().categories(), 0);
        h.connection().connect(); // read to its end
        QVERIFY(w.connection().isOpen());
        QCOMPARE(h.tree().objects(0), 30);
        QCOMPARE(w.sbPanel1->text(),
                 QStringLiteral("Connected to Bench: 30 objects in schema \"dbo\", 1 schema."));

        h.connection().setDatabase(dir.filePath(QStringLiteral("Gone.json")));
        h.connection().connect();
        QVERIFY(!w.connection().isOpen());
        QCOMPARE(h.prompter->errors.value(0),
                 QStringLiteral("No such snapshot file: %1").arg(dir.filePath(QStringLiteral("Gone.json"))));
    }

    // Discovery after the window shows: answers replace the list; without
    // answers the remembered servers stay.
    void serverDiscovery_data() {
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("cancel"); // Cancel as the search begins
        QTest::addColumn<QStringList>("servers");
        QTest::newRow("a server answers") << true << false << QStringList{"LOOP\\TEST"};
        QTest::newRow("nobody answers") << false << false << QStringList{"remembered1", "remembered2"};
        QTest::newRow("cancelled") << true << true << QStringList{"remembered1", "remembered2"};
    }
    void serverDiscovery() {
        QFETCH(bool, answer);
        QFETCH(bool, cancel);
        QFETCH(QStringList, servers);
        fx.write("[MSSQL]\nListServers=1\n[MSSQL/MRU]\nServer1=remembered1\nServer2=remembered2\n");
        QUdpSocket responder;
        QVERIFY(responder.bind(QHostAddress::LocalHost, 0));
        std::atomic<bool> stop{false};
        std::atomic<int> asked{0};
        struct Joined { // also when a comparison fails and returns early
            std::atomic<bool>& stop;
            std::thread thread;
            ~Joined() {
                stop = true;
                if (thread.joinable())
                    thread.join();
            }
        } responding{stop, std::thread()};
        responding.thread = std::thread([&] {
            QUdpSocket socket;
            socket.setSocketDescriptor(responder.socketDescriptor());
            while (!stop) {
                if (!socket.waitForReadyRead(50))
                    continue;
                const QNetworkDatagram request = socket.receiveDatagram();
                ++asked;
                if (!answer)
                    continue;
                const QByteArray text = "ServerName;LOOP;InstanceName;TEST;tcp;1;;";
                socket.writeDatagram(QByteArray(1, '\x05') + char(text.size()) + '\0' + text,
                                     request.senderAddress(), request.senderPort());
            }
        });
        Harness h(programPath(), true, loopbackSearch(responder.localPort(), 300));
        QCOMPARE(h.connection().servers(), (QStringList{"remembered1", "remembered2"}));
        const auto cancelling =
            cancel ? cancelOnceSaid(h, {QStringLiteral("Looking for servers...please wait")}) : nullptr;
        h.window->show();
        // Once a request has come in, the search ends with the run it is (a
        // search cancelled as it begins asks nobody).
        if (cancel)
            QTRY_VERIFY(!cancelling->isActive());
        else
            QTRY_VERIFY_WITH_TIMEOUT(asked > 0, 5000);
        QVERIFY(h.waitForRun());
        QVERIFY(h.window->bStart->isEnabled());
        QCOMPARE(h.connection().servers(), servers);
        QCOMPARE(h.window->sbPanel1->text(), QString()); // "Looking for servers…" is gone
        QCOMPARE(h.prompter->errors, QStringList());
    }

    void databaseInformation() {
        Harness h(programPath());
        Twnd_Main& w = *h.window;
        h.connection().askDatabaseInformation(); // no database named: nothing
        QCOMPARE(h.prompter->infos, QStringList());
        h.connection().setDatabase(kShop);
        h.connection().askDatabaseInformation();
        QCOMPARE(h.prompter->infos.size(), 1);
        QVERIFY(h.prompter->infos.first().startsWith(
            QStringLiteral("Collation: SQL_Latin1_General_CP1_CI_AS\nStatus: ONLINE\nServer: "
                           "Microsoft SQL Server 2019")));
        QVERIFY(!w.connection().isOpen()); // opened for the box only
    }

    // Connected to the sample with its description file: categories with
    // counts, check marks from the file, grey objects, the description panel.
    void objectTreeAfterConnect() {
        Harness h(programPath());
        Twnd_Main& w = *h.window;
        h.connection().setDatabase(kShop);
        w.eTemp->setEditText(kShopIni);
        h.connection().connect();
        QCOMPARE(h.prompter->errors, QStringList());
        const TreePage tree = h.tree();
        QCOMPARE(tree.categories(), 4);
        QStringList categories;
        for (int i = 0; i < 4; ++i)
            categories << tree.caption(i);
        QCOMPARE(categories, (QStringList{"Tables (7) ", "Views (2) ", "Stored Procedures (2) ",
                                          "Functions (2) "}));
        QVERIFY(tree.bold(tree.node(0)));
        const QModelIndex customers = tree.node(0, 2);
        const QModelIndex auditLog = tree.node(0, 0);
        QCOMPARE(tree.caption(customers), QStringLiteral("Customers"));
        QCOMPARE(w.objectTree().state({0, 2}), int(dox::Checked));
        QCOMPARE(w.objectTree().state({0, 0}), int(dox::Unchecked));
        QVERIFY(tree.hasBox(customers));
        QVERIFY(tree.isGrey(auditLog));
        QVERIFY(!tree.isGrey(customers));
        QVERIFY(!tree.isGrey(tree.node(0))); // categories never

        // The panel: the file's description wins, raw, after one blank.
        tree.select(customers);
        QCOMPARE(tree.description()->text(),
                 QStringLiteral(" Customers of the shop.\\nOne row per buyer; see @@Orders@@."));
        QCOMPARE(tree.description()->toolTip(), tree.description()->text().mid(1));
        tree.select(auditLog); // from the database, through the cache
        QCOMPARE(
            tree.description()->text(),
            QStringLiteral(" Change log written by triggers.\\nHas no primary key on purpose."));

        // Space toggles the selected node and keeps the category right.
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        tree.view()->setFocus();
        tree.select(tree.node(2)); // Stored Procedures, partly ticked
        tree.space();              // ticks them all
        QCOMPARE(w.objectTree().state({2, 0}), int(dox::Checked));
        QCOMPARE(w.objectTree().state({2, 1}), int(dox::Checked));
        tree.space(); // all ticked: unticks them
        QCOMPARE(w.objectTree().state({2, 0}), int(dox::Unchecked));
        QCOMPARE(w.objectTree().state({2, -1}), int(dox::Unchecked));
        tree.space(Qt::ControlModifier); // not with a modifier
        QCOMPARE(w.objectTree().state({2, -1}), int(dox::Unchecked));

        // A click on a state image toggles; a click on the caption does not.
        const QModelIndex getOrders = tree.node(2, 1);
        tree.click(getOrders, 8);
        QCOMPARE(w.objectTree().state({2, 1}), int(dox::Checked));
        QCOMPARE(w.objectTree().state({2, -1}), int(dox::Checked));
        tree.click(getOrders, 60);
        QCOMPARE(w.objectTree().state({2, 1}), int(dox::Checked));

        // A refresh keeps the selection by caption and takes marks from the file again.
        tree.select(getOrders);
        w.bRefresh->click();
        QVERIFY(h.waitForRun());
        QCOMPARE(tree.current(), QStringLiteral("GetOrders"));
        QCOMPARE(w.objectTree().state({2, 1}), int(dox::Unchecked));

        // Another schema rebuilds the tree.
        w.cbSchema->setCurrentIndex(w.cbSchema->findText(QStringLiteral("sales")));
        emit w.cbSchema->activated(w.cbSchema->currentIndex());
        QVERIFY(h.waitForRun());
        QCOMPARE(tree.caption(0), QStringLiteral("Tables (2) "));
    }

    // Reading another schema's objects locks the window for a moment; the
    // focus goes back to the schema box, so the arrow keys go on through
    // the schemas.
    void schemaChangeKeepsTheFocus() {
        Harness h(programPath());
        QVERIFY(showShop(h));
        Twnd_Main& w = *h.window;
        w.activateWindow();
        w.cbSchema->setFocus();
        QTRY_VERIFY(w.cbSchema->hasFocus());
        QCOMPARE(w.cbSchema->currentText(), QStringLiteral("dbo"));
        QTest::keyClick(w.cbSchema, Qt::Key_Down);
        QVERIFY(h.waitForRun());
        QCOMPARE(w.cbSchema->currentText(), QStringLiteral("sales"));
        QCOMPARE(h.tree().caption(0), QStringLiteral("Tables (2) "));
        QVERIFY(w.cbSchema->hasFocus());
    }

    // Double-click finds the object in the active pane.
    void findInPane_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("selected");
        QTest::newRow("source") << 0 << "dbo.Orders";
        QTest::newRow("descriptions") << 2 << "[Orders]";
        QTest::newRow("code") << 3 << "TOrders = ";
        QTest::newRow("sql") << 4 << "[dbo].[Orders]";
    }
    void findInPane() {
        QFETCH(int, page);
        QFETCH(QString, selected);
        Harness h(programPath());
        const OutputPagesPage pages = h.pages();
        h.connection().setDatabase(kShop);
        h.connection().connect();
        const QString text = QStringLiteral("x\ndbo.Orders [Orders] TOrders = [dbo].[Orders]\n");
        for (const OutputPagesPage::Page shown : OutputPagesPage::textPages)
            pages.pane(shown)->setText(text);
        pages.open(OutputPagesPage::Page(page));
        const QModelIndex orders = h.tree().node(0, 5);
        QCOMPARE(TreePage::caption(orders), QStringLiteral("Orders"));
        h.tree().activate(orders);
        auto* pane = pages.pane(OutputPagesPage::Page(page));
        QCOMPARE(pane->selectedText(), selected);
    }

    // A double-click in the tree goes to where the run wrote the object in
    // each text pane, whatever its name makes of it there (a table with a
    // blank, a routine).
    void treeJumpsIntoThePanes_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("found"); // in the object's first lines
        const std::pair<int, const char*> pages[] = {{0, "source"}, {2, "descriptions"}, {3, "code"}, {4, "sql"}};
        const char* const objects[] = {"Order Notes", "AddOrder", "Orders"};
        const QStringList found[] = {
            {"name=\"Order Notes\"", "name=\"AddOrder\"", "name=\"Orders\""},
            {"[Order Notes]", "[AddOrder]", "[Orders]"},
            {"TOrder_Notes", "sqlExec_AddOrder", "TOrders"},
            {"[dbo].[Order Notes]", "[dbo].[AddOrder]", "[dbo].[Orders]"}};
        for (int p = 0; p < 4; ++p)
            for (int o = 0; o < 3; ++o)
                QTest::addRow("%s, %s", pages[p].second, objects[o])
                    << pages[p].first << QString::fromLatin1(objects[o]) << found[p].at(o);
    }
    void treeJumpsIntoThePanes() {
        QFETCH(int, page);
        QFETCH(QString, object);
        QFETCH(QString, found);
        Harness h(programPath());
        const OutputPagesPage pages = h.pages();
        QVERIFY(showShop(h));
        const TreePage tree = h.tree();
        for (const char* name : {"Order Notes", "OrderLines"}) // ticked besides the file's
            tree.toggle(tree.find(QLatin1String(name)));
        QVERIFY(h.create());
        pages.open(OutputPagesPage::Page(page));
        const QModelIndex node = tree.find(object);
        QVERIFY(node.isValid());
        tree.activate(node);
        auto* pane = pages.pane(OutputPagesPage::Page(page));
        int line = 0, index = 0;
        pane->getCursorPosition(&line, &index);
        const QString start = pane->lineList().mid(line, 20).join(QLatin1Char('\n'));
        QVERIFY2(start.contains(found), qPrintable(QStringLiteral("line %1:\n%2").arg(line).arg(start)));
    }

    void descriptionFileFromDatabase() {
        QTemporaryDir dir;
        const CurrentFolder inside(dir.path());
        QFile ini(dir.filePath(QStringLiteral("Sales.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.close();
        Harness h(programPath());
        Twnd_Main& w = *h.window;
        w.eTemp->setEditText(QStringLiteral("other.ini"));
        h.connection().setDatabase(QStringLiteral("Sales"));
        h.connection().leaveDatabase();
        QCOMPARE(w.eTemp->currentText(), QFileInfo(ini).absoluteFilePath());
        h.connection().setDatabase(QStringLiteral("Missing.fdb"));
        h.connection().leaveDatabase();
        QCOMPARE(w.eTemp->currentText(), QString());
        // Browsing the database field offers snapshots and then derives the file.
        h.prompter->openAnswer = dir.filePath(QStringLiteral("Sales.json"));
        h.connection().doubleClickDatabase();
        QCOMPARE(h.prompter->openFilters, QStringList{"Catalogue snapshots|*.json"});
        QCOMPARE(h.connection().database(), h.prompter->openAnswer);
        QCOMPARE(w.eTemp->currentText(), QFileInfo(ini).absoluteFilePath());
    }

    void editButtonsOpenTrimmedPaths() {
        Harness h(programPath());
        h.window->eTemp->setEditText(QStringLiteral("  /tmp/shop.ini  "));
        h.window->bEditDesc->click();
        h.window->eCSS->setEditText(QStringLiteral("   "));
        h.window->bEditCSS->click();
        QCOMPARE(h.opened, QStringList{"/tmp/shop.ini"});
    }

    // Saved only while connected: UTF-8, CR LF, no BOM; named after the database.
    void saveDescriptions() {
        QTemporaryDir dir;
        Harness h(programPath());
        const OutputPagesPage pages = h.pages();
        TextPane* descriptions = pages.pane(OutputPagesPage::Descriptions);
        h.prompter->saveAnswer = dir.filePath(QStringLiteral("out.ini"));
        descriptions->setText(QStringLiteral("[Grüße]\n_Description=a\\nb\n_Checked=0"));
        pages.save(OutputPagesPage::Descriptions);
        QVERIFY(h.prompter->saveStarts.isEmpty()); // not connected: nothing
        h.connection().setDatabase(kShop);
        h.connection().connect();
        descriptions->setText(QStringLiteral("[Grüße]\n_Description=a\\nb\n_Checked=0"));
        pages.save(OutputPagesPage::Descriptions);
        // The snapshot's database, beside the snapshot.
        // The sample's folder holds shop.ini: that spelling, not a second file.
        QCOMPARE(h.prompter->saveStarts, QStringList{QFileInfo(kShop).dir().filePath(QStringLiteral("shop.ini"))});
        QCOMPARE(h.prompter->saveFilters, QStringList{"Descriptions|*.ini|All files|*.*"});
        QFile saved(h.prompter->saveAnswer);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), QStringLiteral("[Grüße]\r\n_Description=a\\nb\r\n_Checked=0").toUtf8());
    }

    // Changing the property or the description file while connected marks
    // Refresh; Refresh clears the mark.  Before connecting, neither does.
    void refreshNeededMark_data() {
        QTest::addColumn<QString>("field");
        QTest::newRow("property") << "eDEP";
        QTest::newRow("description file") << "eTemp";
    }
    void refreshNeededMark() {
        QFETCH(QString, field);
        Harness h(programPath());
        Twnd_Main& w = *h.window;
        auto* edited = h.find<QComboBox>(field);
        QVERIFY(edited);
        QTest::keyClicks(edited->lineEdit(), QStringLiteral("X"));
        QVERIFY(w.bRefresh->icon().isNull()); // not connected
        edited->setEditText(QString());
        h.connection().setDatabase(kShop);
        h.connection().connect();
        QVERIFY(w.bRefresh->icon().isNull());
        QTest::keyClicks(edited->lineEdit(), QStringLiteral("a"));
        QVERIFY(!w.bRefresh->icon().isNull());
        w.bRefresh->click();
        QVERIFY(h.waitForRun());
        QVERIFY(w.bRefresh->icon().isNull());
    }

    // Create on the shop sample: four panes, the preview, links that jump.
    void createOnShop() {
        Harness h(programPath());
        Twnd_Main& w = *h.window;
        const OutputPagesPage pages = h.pages();
        QVERIFY(showShop(h));
        h.tree().select(h.tree().node(0, 2)); // Customers
        QVERIFY(h.create());
        QCOMPARE(h.prompter->errors, QStringList());
        QCOMPARE(h.prompter->warnings, QStringList());

        const QString html = pages.text(OutputPagesPage::Source);
        QVERIFY(html.startsWith(QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\"><html><head>")));
        QVERIFY(html.endsWith(QStringLiteral("</body></html>")));
        for (const char* tag : {"<html", "</html>", "<head>", "</head>", "<body", "</body>"})
            QCOMPARE(html.count(QLatin1String(tag)), 1);
        QCOMPARE(html.count(QStringLiteral("<table")), html.count(QStringLiteral("</table>")));
        QCOMPARE(html.count(QStringLiteral("<tr")), html.count(QStringLiteral("</tr>")));
        QVERIFY(pages.text(OutputPagesPage::Descriptions)
                    .startsWith(QStringLiteral(
                        "; use \\n for line break\r\n; use @@name@@ for hypertext link\r\n\r\n[")));
        QVERIFY(pages.text(OutputPagesPage::Code).startsWith(QStringLiteral("type\r\n")));
        // Every checked object in every pane.
        for (const char* name : {"Customers", "Orders", "vOrderTotals", "AddOrder"}) {
            const QString n = QLatin1String(name);
            QVERIFY2(html.contains(QStringLiteral("<a name=\"%1\"></a>").arg(n)), name);
            QVERIFY2(
                pages.text(OutputPagesPage::Descriptions).contains(QStringLiteral("[%1]").arg(n)),
                name);
            QVERIFY2(pages.text(OutputPagesPage::Code).contains(n), name);
            QVERIFY2(pages.text(OutputPagesPage::Sql).contains(n), name);
        }
        QVERIFY(!html.contains(QStringLiteral("<a name=\"OrderLines\">"))); // unchecked

        QCOMPARE(pages.current(), int(OutputPagesPage::Preview));
        QVERIFY(pages.tabs()->isVisible());
        QCOMPARE(pages.statusLine(OutputPagesPage::Source),
                 QStringLiteral("Line: 1:  Col: 1   Lines: %1")
                     .arg(pages.pane(OutputPagesPage::Source)->lines()));
        QCOMPARE(pages.statusLine(OutputPagesPage::Descriptions),
                 QStringLiteral("Line: 1:  Col: 1   Lines: %1")
                     .arg(pages.pane(OutputPagesPage::Descriptions)->lines()));
        QVERIFY2(w.sbPanel1->text().startsWith(QStringLiteral("Documented ")), qPrintable(w.sbPanel1->text()));

        // The preview shows the page, scrolled to the selected object (once
        // all of it has loaded: Create comes back when its first part shows).
        PreviewView* view = pages.preview();
        QTRY_VERIFY(!view->isLoading());
        // Under load the engine may say the page is loaded a moment before
        // its document holds it all.
        QTRY_COMPARE(view->evaluate(QStringLiteral("document.getElementsByTagName('h3').length")).toInt(),
                     html.count(QStringLiteral("<h3")));
        QTRY_VERIFY(view->evaluate(QStringLiteral("window.scrollY")).toInt() > 0);
        // Every link inside the page has its anchor: the tables this run
        // left out are named, not linked.
        const QStringList missing =
            view->evaluate(QStringLiteral(
                               "Array.from(document.querySelectorAll('a[href^=\"#\"]'))"
                               ".map(a => decodeURIComponent(a.getAttribute('href').slice(1)))"
                               ".filter(n => document.getElementsByName(n).length == 0)"))
                .toStringList();
        QCOMPARE(missing, QStringList());
        QVERIFY(!html.contains(QStringLiteral("href=#OrderLines")));
        QVERIFY(view->evaluate(QStringLiteral("document.querySelectorAll('a[href^=\"#\"]').length"))
                    .toInt() > 0);
        // A double-click on a tree node scrolls to its section.
        view->evaluate(QStringLiteral("window.scrollTo(0, 0)"));
        h.tree().activate(h.tree().node(0, 5)); // Orders
        QTRY_VERIFY(view->evaluate(QStringLiteral("window.scrollY")).toInt() > 0);
        // Following a link jumps within the page.
        view->evaluate(QStringLiteral("window.scrollTo(0, 0);"
                                      "document.querySelector('a[href=\"#Orders\"]').click()"));
        QTRY_COMPARE(view->url().fragment(), QStringLiteral("Orders"));
        QTRY_VERIFY(view->evaluate(QStringLiteral("window.scrollY")).toInt() > 0);

        // A second run gives the same panes; an edit of the source shows on
        // the next visit of the preview.
        const QString code = maskGuids(pages.text(OutputPagesPage::Code));
        QVERIFY(h.create());
        QCOMPARE(pages.text(OutputPagesPage::Source), html);
        QCOMPARE(maskGuids(pages.text(OutputPagesPage::Code)), code);
        pages.open(OutputPagesPage::Source);
        pages.pane(OutputPagesPage::Source)
            ->setText(QStringLiteral("<html><body><p>edited</p></body></html>"));
        pages.open(OutputPagesPage::Preview); // the page comes while the window goes on
        QTRY_COMPARE(view->evaluate(QStringLiteral("document.body.innerText")).toString(),
                     QStringLiteral("edited"));
    }

    // Create on a large page, twice, with the source page between: the
    // window comes back while the page still loads, a scroll asked for
    // meanwhile happens once it has loaded, and the second run's page is
    // the one that shows.
    void createTwiceOnLargePage() {
        QTemporaryDir dir;
        Harness h(programPath());
        Twnd_Main& w = *h.window;
        const OutputPagesPage pages = h.pages();
        QVERIFY(connectAndTickTables(h, dir, 600));
        PreviewView* view = pages.preview();
        QVERIFY(h.create());
        QCOMPARE(h.prompter->errors, QStringList());
        QCOMPARE(pages.current(), int(OutputPagesPage::Preview));
        pages.open(OutputPagesPage::Source);
        QVERIFY(h.create());
        QCOMPARE(h.prompter->errors, QStringList());
        const QModelIndex late = h.tree().node(0, 550);
        QVERIFY(late.isValid());
        h.tree().select(late);
        h.tree().activate(late);                              // preview page: a scroll
        QTRY_VERIFY_WITH_TIMEOUT(!view->isLoading(), 120000); // slow under a sanitizer
        QTRY_VERIFY(view->evaluate(QStringLiteral("window.scrollY")).toInt() > 0);
        const int top = view->evaluate(QStringLiteral(
            "document.getElementsByName('Table0550')[0].getBoundingClientRect().top")).toInt();
        QVERIFY2(qAbs(top) < 200, QByteArray::number(top).constData());
        // The page holds every section, whole or in parts.
        int sections = 0;
        if (view->partCount() == 0)
            sections = view->evaluate(QStringLiteral("document.getElementsByTagName('h3').length")).toInt();
        for (int k = 0; k < view->partCount(); ++k) {
            QFile part(view->partPath(k));
            QVERIFY(part.open(QIODevice::ReadOnly));
            sections += int(part.readAll().count("<h3 class="));
        }
        QCOMPARE(sections, 600);
        QVERIFY2(w.sbPanel1->text().startsWith(QStringLiteral("Documented 600 objects in ")),
                 qPrintable(w.sbPanel1->text()));
    }

    // Cancel stops a run between objects; what was written stays, as after
    // a failure, and the window is ready for the next run.
    void cancelStopsRun() {
        QTemporaryDir dir;
        Harness h(programPath());
        Twnd_Main& w = *h.window;
        const OutputPagesPage pages = h.pages();
        QVERIFY(connectAndTickTables(h, dir, 60));
        auto* cancel = h.find<QPushButton>(QStringLiteral("bCancel"));
        QVERIFY(cancel);
        QVERIFY(!cancel->isVisible());
        bool sawRun = false;
        const QString fifth = QStringLiteral("Documenting 5 of 60");
        auto esc = onceSaid(h, {fifth}, [&] {
            sawRun = cancel->isVisible() && !w.bStart->isEnabled() && !h.tree().view()->isEnabled();
            QTest::keyClick(&w, Qt::Key_Escape);
        });
        QVERIFY(h.create());
        QVERIFY(!esc->isActive());
        QVERIFY(sawRun);
        QCOMPARE(h.prompter->errors, QStringList());
        const QString html = pages.text(OutputPagesPage::Source);
        QCOMPARE(int(html.count(QStringLiteral("\r\n<a name=\"Table"))), 5);
        QVERIFY(!html.endsWith(QStringLiteral("</body></html>")));
        QCOMPARE(int(pages.text(OutputPagesPage::Descriptions).count(QStringLiteral("\r\n[Table"))),
                 5);
        QCOMPARE(w.sbPanel1->text(), QStringLiteral("Cancelled after 5 of 60 objects."));
        QCOMPARE(pages.current(), int(OutputPagesPage::Source));
        QVERIFY(pages.tabs()->isVisible());
        QVERIFY(!cancel->isVisible());
        QVERIFY(w.bStart->isEnabled() && h.tree().view()->isEnabled());
        QVERIFY(w.isVisible());
        // The next Create documents every ticked object.
        QVERIFY(h.create());
        QCOMPARE(
            int(pages.text(OutputPagesPage::Source).count(QStringLiteral("\r\n<a name=\"Table"))),
            60);
        QVERIFY(pages.text(OutputPagesPage::Source).endsWith(QStringLiteral("</body></html>")));
        // Closing the window during a run closes it once the run stops.
        const auto closing = onceSaid(h, {fifth}, [&] { w.close(); });
        QVERIFY(h.create());
        QVERIFY(!closing->isActive());
        QCOMPARE(w.sbPanel1->text(), QStringLiteral("Cancelled after 5 of 60 objects."));
        QTRY_VERIFY(!w.isVisible());
    }

    // A run and the reads beside the catalogue (the tree's, Sync's and
    // Findings' first) work beside the window: the window may go while they
    // are on (from a snapshot, at an object; from a server, while a
    // statement is waited for; while the page shows) without waiting for
    // the server, and the run, which stops at its next object, touches
    // nothing of the window's afterwards.
    void windowGoesDuringARun_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("server");
        QTest::addColumn<QString>("when"); // the status said as it goes; empty: a statement asked
        QTest::newRow("snapshot") << "bStart" << false << "Documenting 5 of 60";
        QTest::newRow("server") << "bStart" << true << "";
        QTest::newRow("as the page shows") << "bStart" << false << "Showing the page\u2026";
        QTest::newRow("the tree read from a server") << "bRefresh" << true << "";
        QTest::newRow("Sync's first read from a server") << "bSync" << true << "";
        QTest::newRow("Findings' first read from a server") << "bFindings" << true << "";
    }
    void windowGoesDuringARun() {
        QFETCH(const QString, button);
        QFETCH(const bool, server);
        QFETCH(const QString, when);
        const QString slow = button == QLatin1String("bRefresh") ? QStringLiteral("extended_properties")
                                                                 : QStringLiteral("default_constraints");
        QTemporaryDir dir;
        const QString whileThere = dir.filePath(QStringLiteral("slow"));
        TdsPeer peer(slowPeer(slow, whileThere));
        Harness h(programPath());
        h.prompter->saveAnswer = dir.filePath(QStringLiteral("Shop.ini")); // Sync's description file
        if (server) {
            QVERIFY(connectToPeer(h, peer));
            h.tree().toggle(h.tree().node(0));
            QVERIFY(touch(whileThere));
        } else {
            QVERIFY(connectAndTickTables(h, dir, 60));
        }
        QElapsedTimer going;
        const auto go = [&] { letWindowGo(h, &going); };
        const auto asked =
            server ? cancelOnceAsked(h, peer, slow, nullptr, go, peer.log().size()) : nullptr;
        const auto said = server ? nullptr : onceSaid(h, {when}, go);
        h.find<QAbstractButton>(button)->click();
        QTRY_VERIFY(!h.window);
        QVERIFY2(going.elapsed() < 2000, qPrintable(QString::number(going.elapsed())));
        // Another window runs as usual meanwhile.
        Harness next(programPath());
        QVERIFY(connectAndTickTables(next, dir, server ? 3 : 60));
        QVERIFY(next.create());
        QCOMPARE(next.prompter->errors, QStringList());
        QVERIFY(next.pages().text(OutputPagesPage::Source).endsWith(QStringLiteral("</body></html>")));
    }

    // The page's picture is taken beside the window too: the window may go
    // while it is taken, and another window then works as usual.
    void windowGoesWhileThePageIsTaken() {
        QTemporaryDir dir;
        Harness h(programPath());
        QVERIFY(showShop(h));
        QVERIFY(h.create());
        QTRY_VERIFY(!h.pages().preview()->isLoading());
        h.prompter->saveAnswer = dir.filePath(QStringLiteral("shop.jpg"));
        bool taking = false;
        QObject::connect(h.window->findChild<RunControl*>(), &RunControl::said, [&](const QString& text) {
            if (taking || !text.startsWith(QStringLiteral("Capturing the page: ")))
                return;
            taking = true;
            letWindowGo(h);
        });
        h.find<QAbstractButton>(QStringLiteral("bSaveImage"))->click();
        QTRY_VERIFY(!h.window);
        QVERIFY(taking);
        Harness next(programPath());
        QVERIFY(showShop(next));
        QVERIFY(next.create());
        QCOMPARE(next.prompter->errors, QStringList());
        next.prompter->saveAnswer = dir.filePath(QStringLiteral("next.jpg"));
        QTRY_VERIFY(!next.pages().preview()->isLoading());
        next.pages().saveImage();
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("next.jpg"))));
    }

    // Connect's sign-in to a server and its read of a snapshot work beside
    // the window too: the window may go meanwhile without waiting for
    // either, and another window then connects as usual.
    void windowGoesWhileConnecting_data() {
        QTest::addColumn<bool>("server");
        QTest::newRow("a server's sign-in") << true;
        QTest::newRow("a snapshot's read") << false;
    }
    void windowGoesWhileConnecting() {
        QFETCH(const bool, server);
        QTemporaryDir dir;
        TdsPeer peer(QJsonObject{{"database", "Shop"},
                                 {"logins", QJsonObject{{"sa", "pw"}}},
                                 {"login_delay_ms", 4000}});
        Harness h(programPath());
        QString status;
        if (server) {
            signInAs(h.connection(), peer.server(), QStringLiteral("pw"));
            status = QStringLiteral("Connecting to %1\u2026").arg(peer.server());
        } else {
            const QString snapshot = generatedSnapshot(dir, 400);
            QVERIFY(showWithSnapshot(h, snapshot));
            status = QStringLiteral("Reading %1\u2026").arg(snapshot);
        }
        QElapsedTimer going;
        const auto said = onceSaid(h, {status}, [&] { letWindowGo(h, &going); });
        h.connection().connectButton()->click();
        QTRY_VERIFY(!h.window);
        QVERIFY2(going.elapsed() < 2000, qPrintable(QString::number(going.elapsed())));
        // Its snapshot elsewhere: the first may still be read (mapped) as it
        // runs out.
        QTemporaryDir elsewhere;
        Harness next(programPath());
        QVERIFY(connectAndTickTables(next, elsewhere, 3));
        QVERIFY(next.create());
        QCOMPARE(next.prompter->errors, QStringList());
    }

    // Publish… writes the site where the user chose, with its pages
    // counted in the status bar; Cancel at a page stops it there and says
    // how far it came, and the window is free again.
    void publishCountsItsPages_data() {
        QTest::addColumn<bool>("server");
        QTest::addColumn<int>("cancelAt"); // the page Cancel is pressed at; 0: none
        QTest::newRow("a snapshot") << false << 0;
        QTest::newRow("a snapshot, cancelled") << false << 3;
        QTest::newRow("a server") << true << 0;
    }
    void publishCountsItsPages() {
        QFETCH(const bool, server);
        QFETCH(const int, cancelAt);
        QTemporaryDir dir;
        TdsPeer peer(slowPeer(QStringLiteral("nothing is slow")));
        Harness h(programPath());
        Twnd_Main& w = *h.window;
        if (server)
            QVERIFY(connectToPeer(h, peer));
        else
            QVERIFY(connectAndTickTables(h, dir, 20));
        const QString folder = dir.filePath(QStringLiteral("site"));
        h.prompter->saveAnswer = folder + QStringLiteral("/index.html");
        QString pages; // "Publishing page n of m"'s m
        const QString counting = QStringLiteral("Publishing page %1 of ");
        const auto hearing = QObject::connect(w.findChild<RunControl*>(), &RunControl::said, [&](const QString& text) {
            if (!text.startsWith(counting.arg(cancelAt > 0 ? cancelAt : 1)) || !pages.isEmpty())
                return;
            pages = text.section(QLatin1Char(' '), -1);
            if (cancelAt > 0)
                h.find<QPushButton>(QStringLiteral("bCancel"))->click();
        });
        h.pages().publish();
        QObject::disconnect(hearing);
        QCOMPARE(h.prompter->errors, QStringList());
        QVERIFY(!pages.isEmpty());
        if (cancelAt > 0) {
            QCOMPARE(w.sbPanel1->text(),
                     QStringLiteral("Cancelled after %1 of %2 objects.").arg(cancelAt).arg(pages));
        } else {
            QVERIFY2(w.sbPanel1->text().startsWith(
                         QStringLiteral("Published to %1: ").arg(QDir::toNativeSeparators(folder))),
                     qPrintable(w.sbPanel1->text()));
            QVERIFY(w.sbPanel1->text().endsWith(QStringLiteral(" files written, 0 unchanged, 0 removed.")));
            QVERIFY(QFile::exists(folder + QStringLiteral("/index.html")));
        }
        QVERIFY(w.bStart->isEnabled());
        QVERIFY(w.connection().isOpen());
    }

    // Findings stays open beside the window: relations accepted while a
    // Create runs are written at once, and the findings are read again once
    // the run has ended, which keeps its page.
    void findingsAcceptedDuringACreate() {
        TdsPeer peer(QJsonObject{
            {"database", "Shop"},
            {"logins", QJsonObject{{"sa", "pw"}}},
            {"catalogue", QJsonObject{{"tables", 3}, {"columns", 3}, {"routines", 1}, {"implied", true}}}});
        QTemporaryDir dir;
        Harness h(programPath());
        Twnd_Main& w = *h.window;
        const QString ini = dir.filePath(QStringLiteral("Shop.ini"));
        dox::writeTextLines(ini, {"[Table0001]", "_Description=From the file"}, dox::FinalBreak::Yes);
        w.eTemp->setEditText(ini);
        QVERIFY(connectToPeer(h, peer));
        QVERIFY(h.pages().openFindings());
        auto* dialog = w.findChild<FindingsDialog*>();
        QVERIFY(dialog);
        int ticked = 0;
        for (int i = 0; i < dialog->list()->topLevelItemCount(); ++i)
            if (dialog->list()->topLevelItem(i)->text(3) == QLatin1String("implied-relation")) {
                dialog->list()->topLevelItem(i)->setCheckState(0, Qt::Checked);
                ++ticked;
            }
        QVERIFY(ticked > 0);
        const qsizetype before = dialog->findings().size();
        h.tree().toggle(h.tree().node(0));
        bool runWasOn = false;
        const auto accepting = onceSaid(h, {QStringLiteral("Documenting 1 of 3")}, [&] {
            runWasOn = w.findChild<RunControl*>()->running();
            dialog->acceptButton()->click();
        });
        QVERIFY(h.create());
        QVERIFY(runWasOn);
        QTRY_VERIFY2(dialog->status()->text().startsWith(QStringLiteral("%1 relation(s) written to ").arg(ticked)),
                     qPrintable(dialog->status()->text()));
        QVERIFY(h.waitForRun()); // and the window's objects read again after
        QCOMPARE(h.prompter->errors, QStringList());
        QCOMPARE(dialog->findings().size(), before - ticked); // accepted: no longer implied
        QVERIFY(h.pages().text(OutputPagesPage::Source).endsWith(QStringLiteral("</body></html>")));
        QVERIFY(dialog->list()->isEnabled()); // the dialog unlocked
    }

    // A read beside the catalogue that has passed its point of no return (a
    // push about to commit) runs to its end though Cancel comes after, even
    // before the window has heard that it passed it; a Cancel before that
    // point stops it there.
    void cancelAtThePointOfNoReturn_data() {
        QTest::addColumn<bool>("cancelFirst");
        QTest::newRow("Cancel before the point") << true;
        QTest::newRow("Cancel just after it") << false;
    }
    void cancelAtThePointOfNoReturn() {
        QFETCH(const bool, cancelFirst);
        QTemporaryDir dir;
        Harness h(programPath());
        QVERIFY(connectAndTickTables(h, dir, 3));
        RunControl* run = h.window->findChild<RunControl*>();
        std::atomic<bool> cancelled{false}, passed{false};
        const auto until = [](const std::atomic<bool>& flag) {
            while (!flag)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        };
        std::optional<BesideRead> told;
        bool stepped = false;
        readBeside(
            *run, h.window->connection().catalogue(), QStringLiteral("Pushing\u2026"),
            [&](dox::Catalogue&, const ReadStep& step) {
                if (cancelFirst)
                    until(cancelled);
                step.withdrawCancel();
                passed = true;
                until(cancelled);
                step(); // past the point, Cancel stops nothing
                stepped = true;
            },
            [&](const BesideRead& outcome) { told = outcome; });
        if (!cancelFirst)
            until(passed); // the window has not heard yet
        run->cancel();
        cancelled = true;
        QVERIFY(h.waitForRun());
        QVERIFY(told);
        QCOMPARE(told->finished, !cancelFirst);
        QCOMPARE(stepped, !cancelFirst);
        QVERIFY(!told->failure);
    }

    // The preview shows the run's page again from the Source pane's packed
    // text, unpacked off the window's thread: the window is back at once,
    // and the page comes once the text is there; a page shown meanwhile
    // (the guide) stays, and of two requests the page shows once.
    void runPageShownAgainFromPackedText_data() {
        QTest::addColumn<QString>("meanwhile");
        QTest::newRow("nothing") << "";
        QTest::newRow("the guide") << "guide";
        QTest::newRow("away and back") << "away";
    }
    void runPageShownAgainFromPackedText() {
        QFETCH(const QString, meanwhile);
        QTemporaryDir dir;
        Harness h(programPath());
        const OutputPagesPage pages = h.pages();
        QVERIFY(connectAndTickTables(h, dir, 100));
        QVERIFY(h.create());
        TextPane* source = pages.pane(OutputPagesPage::Source);
        QTRY_VERIFY(source->holdsTextPacked());
        QTRY_VERIFY(!pages.preview()->isLoading());
        const QString text = source->text();
        const auto body = [&] {
            return pages.preview()
                ->evaluate(QStringLiteral("document.body ? document.body.innerText : ''"))
                .toString();
        };
        pages.open(OutputPagesPage::Code);
        const QUrl before = pages.preview()->url();
        pages.open(OutputPagesPage::Preview);
        QCOMPARE(pages.preview()->url(), before); // the text is still being unpacked
        if (meanwhile == QLatin1String("guide")) {
            QTest::keyClick(h.window.get(), Qt::Key_F1);
            QTRY_VERIFY(body().startsWith(QStringLiteral("Quick guide")));
            QTest::qWait(500); // the run's page, unpacked meanwhile, does not come over it
            QVERIFY(body().startsWith(QStringLiteral("Quick guide")));
            return;
        }
        int loads = 0;
        QObject::connect(pages.preview()->page(), &QWebEnginePage::loadStarted, [&] { ++loads; });
        if (meanwhile == QLatin1String("away")) {
            pages.open(OutputPagesPage::Code);
            pages.open(OutputPagesPage::Preview);
        }
        QTRY_VERIFY(pages.preview()->url() != before);
        QTRY_VERIFY(!pages.preview()->isLoading());
        QCOMPARE(loads, 1);
        QVERIFY(pages.preview()->ScrollPreviewTo(QStringLiteral("Table0099"), false));
        QVERIFY(source->holdsTextPacked());
        QCOMPARE(source->text(), text);
    }

    // Create hands the window back once the page shows: each text pane
    // holds the run's text until its page is first opened, and then shows
    // it, its status line as before; the others go on holding theirs, and
    // the preview shows the run's page again from the Source pane's text
    // (kept packed once the preview has its files) without filling it.
    void panesFillWhenOpened() {
        QTemporaryDir dir;
        Harness h(programPath());
        QVERIFY(connectAndTickTables(h, dir, 100));
        QVERIFY(h.create());
        const OutputPagesPage pages = h.pages();
        QCOMPARE(pages.current(), int(OutputPagesPage::Preview));
        QVERIFY(pages.tabsFree());
        QVERIFY2(pages.preview()->url().fileName().startsWith(QStringLiteral("page-")),
                 qPrintable(pages.preview()->url().toString()));
        QHash<int, QString> texts, statusLines;
        for (const OutputPagesPage::Page page : OutputPagesPage::textPages) {
            TextPane* pane = pages.pane(page);
            QVERIFY(pane->holdsText());
            QCOMPARE(pane->QsciScintilla::length(), 0);
            texts[page] = pane->text();
            statusLines[page] = pages.statusLine(page);
            QVERIFY(!texts[page].isEmpty());
            QVERIFY2(statusLines[page].startsWith(QStringLiteral("Line: 1:  Col: 1   Lines: ")),
                     qPrintable(statusLines[page]));
        }
        QVERIFY(texts[OutputPagesPage::Source].endsWith(QStringLiteral("</body></html>")));
        // The page's text, once the preview has its files, is the Source pane's alone.
        QTRY_VERIFY(pages.pane(OutputPagesPage::Source)->holdsTextPacked());
        QCOMPARE(pages.pane(OutputPagesPage::Source)->text(), texts[OutputPagesPage::Source]);

        pages.open(OutputPagesPage::Code);
        TextPane* code = pages.pane(OutputPagesPage::Code);
        QVERIFY(!code->holdsText());
        QCOMPARE(code->QsciScintilla::text(), texts[OutputPagesPage::Code]);
        QCOMPARE(pages.statusLine(OutputPagesPage::Code), statusLines[OutputPagesPage::Code]);
        QVERIFY(!code->isModified());
        QVERIFY(pages.pane(OutputPagesPage::Source)->holdsText());
        QVERIFY(pages.pane(OutputPagesPage::Sql)->holdsText());

        pages.open(OutputPagesPage::Preview);
        QTRY_VERIFY(!pages.preview()->isLoading());
        QVERIFY(pages.preview()->ScrollPreviewTo(QStringLiteral("Table0099"), false));
        QVERIFY(pages.pane(OutputPagesPage::Source)->holdsText());

        pages.open(OutputPagesPage::Descriptions);
        TextPane* descriptions = pages.pane(OutputPagesPage::Descriptions);
        QCOMPARE(descriptions->QsciScintilla::text(), texts[OutputPagesPage::Descriptions]);
        QVERIFY(!descriptions->isModified());
        QCOMPARE(pages.caption(OutputPagesPage::Descriptions), QStringLiteral(" Descriptions "));
    }

    // The Descriptions, Code and SQL texts are packed in pieces as the run
    // gathers them; the pieces join into the text a run writes in one
    // piece, with the lines the run counted.  (The Pascal unit's GUIDs are
    // new in each run: its lines are compared, and its text once opened.)
    void textsPackedAsTheRunGoes() {
        QTemporaryDir dir;
        Harness h(programPath());
        Twnd_Main& w = *h.window;
        QVERIFY(connectAndTickTables(h, dir, 60));
        const OutputPagesPage pages = h.pages();
        const OutputPagesPage::Page packedPages[] = {OutputPagesPage::Descriptions, OutputPagesPage::Code,
                                                     OutputPagesPage::Sql};
        QVERIFY(h.create()); // in one piece each
        QHash<int, QString> whole, statusLines;
        for (const OutputPagesPage::Page page : packedPages) {
            QVERIFY(!pages.pane(page)->holdsTextPacked());
            whole[page] = pages.text(page);
            statusLines[page] = pages.statusLine(page);
        }
        w.pages()->setPackPiece(4 << 10);
        QVERIFY(h.create());
        for (const OutputPagesPage::Page page : packedPages) {
            TextPane* pane = pages.pane(page);
            QVERIFY(pane->holdsTextPacked());
            QVERIFY(pane->length() > 3 * (4 << 10)); // several pieces
            QCOMPARE(pages.statusLine(page), statusLines[page]);
            if (page != OutputPagesPage::Code)
                QCOMPARE(pane->text(), whole[page]);
            const QString held = pane->text();
            pages.open(page);
            QTRY_VERIFY(!pane->holdsText());
            QCOMPARE(pane->QsciScintilla::text(), held);
            QCOMPARE(pages.statusLine(page), statusLines[page]);
        }
    }

    // A large held text goes in off the window's thread when its page is
    // opened: the status bar says so meanwhile, the pane answers for the
    // text and takes no edits, and once it is in the pane is as before
    // (editable, unmodified).  A small one goes in at once, without a word.
    // A search asked for meanwhile is done once the text is in (the find
    // bar says the page is opening, then finds as ever); a text
    // given meanwhile takes the load's place, and a pane closed meanwhile
    // waits for its load.
    void largePaneOpensOffThread() {
        auto part = std::make_unique<OutputPages>();
        QLabel status;
        RecordingPrompter prompter;
        OutputPages::Window window;
        window.prompter = &prompter;
        window.status = &status;
        part->connectTo(window);
        part->resize(800, 600);
        part->show();
        QVERIFY(QTest::qWaitForWindowExposed(part.get()));
        QByteArray large;
        while (large.size() < TextPane::kLargeText)
            large += "select * from Orders where Id = 1;\r\n";
        const OutputPagesPage pages(part.get());
        TextPane* code = pages.pane(OutputPagesPage::Code);
        TextPane* sql = pages.pane(OutputPagesPage::Sql);
        code->holdText(QByteArray(large.constData(), large.size())); // the pane's alone
        sql->holdText("select 1;\r\n");
        QTRY_VERIFY(code->holdsTextPacked());
        QVERIFY(!sql->holdsTextPacked()); // too small to be worth it
        QStringList said;
        for (TextPane* pane : {code, sql})
            connect(pane, &TextPane::filling, this, [&] { said << status.text(); });

        pages.open(OutputPagesPage::Code);
        QCOMPARE(status.text(), QStringLiteral("Opening the Code page\u2026"));
        QVERIFY(code->holdsText());
        QVERIFY(code->isReadOnly());
        QCOMPARE(code->length(), int(large.size()));
        QVERIFY(code->SearchText(QStringLiteral("WHERE id"))); // done once the text is in
        part->findBar->field()->setText(QStringLiteral("where id"));
        QCOMPARE(part->findBar->count()->text(), QStringLiteral("Opening\u2026"));
        QTRY_VERIFY(!code->holdsText());
        QCOMPARE(code->selectedText(), QStringLiteral("where Id"));
        part->findBar->field()->setText(QStringLiteral("WHERE id"));
        QCOMPARE(part->findBar->count()->text(),
                 QStringLiteral("1 of %1").arg(large.count("where Id")));
        QCOMPARE(said, QStringList({QStringLiteral("Opening the Code page\u2026"), QString()}));
        QCOMPARE(code->QsciScintilla::length(), int(large.size()));
        QVERIFY(code->text().endsWith(QStringLiteral("Id = 1;\r\n")));
        QVERIFY(!code->isReadOnly());
        QVERIFY(!code->isModified());

        pages.open(OutputPagesPage::Sql);
        QVERIFY(!sql->holdsText());
        QCOMPARE(said.size(), 2);

        // Another text while the load runs: the load's document is let go,
        // and a text held after it goes in once the load has ended.
        pages.open(OutputPagesPage::Code);
        code->holdText(large);
        QVERIFY(code->isReadOnly());
        code->setText(QStringLiteral("edited"));
        QVERIFY(!code->isReadOnly());
        code->holdText("select 2;\r\n");
        QTRY_VERIFY(!code->holdsText());
        QCOMPARE(code->QsciScintilla::text(), QStringLiteral("select 2;\r\n"));

        code->holdText(large);
        part.reset(); // while it loads
    }

    // A Cancel that lands after the last object, while the page is written
    // and shown, ends both: the panes stay empty, neither this run's page
    // nor the last one shows, and the next Create shows both.  A row per
    // moment: as the status says so, as the page's first part begins to
    // load, and as it shows (the rest of the page is written after).
    void cancelWhileThePageShows_data() {
        QTest::addColumn<QString>("moment");
        QTest::newRow("said") << "said";
        QTest::newRow("first part loading") << "loading";
        QTest::newRow("as the first part shows") << "shown";
    }
    void cancelWhileThePageShows() {
        QFETCH(const QString, moment);
        QTemporaryDir dir;
        Harness h(programPath());
        Twnd_Main& w = *h.window;
        const OutputPagesPage pages = h.pages();
        QVERIFY(connectAndTickTables(h, dir, 1000));
        QVERIFY(h.create());
        QCOMPARE(pages.current(), int(OutputPagesPage::Preview));
        QVERIFY(pages.preview()->partCount() > 0); // a page in parts, whose rest is written after
        bool cancelled = false;
        const auto cancel = [&] {
            if (!std::exchange(cancelled, true))
                h.find<QPushButton>(QStringLiteral("bCancel"))->click();
        };
        bool showing = false; // the status says "Showing the page…"
        const auto asking = onceSaid(h, {QStringLiteral("Showing the page\u2026")}, [&] {
            showing = true;
            if (moment == QLatin1String("said"))
                cancel();
        });
        QMetaObject::Connection at;
        if (moment == QLatin1String("loading"))
            at = connect(pages.preview()->page(), &QWebEnginePage::loadStarted, this, [&] {
                if (showing)
                    cancel();
            });
        // The pages show again with the first part, while the rest is written.
        struct OnShow : QObject {
            std::function<void()> act;
            bool eventFilter(QObject*, QEvent* event) override {
                if (event->type() == QEvent::Show)
                    act();
                return false;
            }
        } onShow;
        onShow.act = [&] {
            if (showing && moment == QLatin1String("shown"))
                cancel();
        };
        pages.tabs()->installEventFilter(&onShow);
        QVERIFY(h.create());
        pages.tabs()->removeEventFilter(&onShow);
        disconnect(at);
        QVERIFY(cancelled);
        QVERIFY(!asking->isActive()); // it landed after the last object
        QCOMPARE(h.prompter->errors, QStringList());
        QCOMPARE(w.sbPanel1->text(), QStringLiteral("Cancelled after 1000 of 1000 objects."));
        for (const OutputPagesPage::Page page : OutputPagesPage::textPages)
            QVERIFY(h.pages().pane(page)->text().isEmpty());
        QCOMPARE(pages.current(), int(OutputPagesPage::Source));
        QTRY_COMPARE(pages.preview()->url().toString(), QStringLiteral("about:blank"));
        QVERIFY(w.bStart->isEnabled());

        QVERIFY(h.create());
        QVERIFY(pages.text(OutputPagesPage::Source).endsWith(QStringLiteral("</body></html>")));
        QCOMPARE(pages.current(), int(OutputPagesPage::Preview));
        QVERIFY2(w.sbPanel1->text().startsWith(QStringLiteral("Documented 1000 objects in ")),
                 qPrintable(w.sbPanel1->text()));
    }

    // The description property typed in the window steers the tree's
    // descriptions and the run; the sample's CAPTION differs from its
    // MS_Description.
    void descriptionPropertyInWindow() {
        Harness h(programPath());
        Twnd_Main& w = *h.window;
        const OutputPagesPage pages = h.pages();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.eDEP->setEditText(QStringLiteral("CAPTION"));
        h.connection().setDatabase(kShop);
        h.connection().connect();
        QCOMPARE(h.prompter->errors, QStringList());
        const TreePage tree = h.tree();
        QCOMPARE(tree.caption(0, 2), QStringLiteral("Customers"));
        tree.toggle(tree.node(0, 2));
        QCOMPARE(tree.description()->text(), QStringLiteral(" Customers")); // the caption
        QVERIFY(h.create());
        const QString html = pages.text(OutputPagesPage::Source);
        QVERIFY(html.contains(QStringLiteral("Customer name")));
        QVERIFY(!html.contains(QStringLiteral("Customers of the shop")));
        QVERIFY(pages.text(OutputPagesPage::Sql)
                    .contains(QStringLiteral("N'Customer name', N'schema'")));
    }

    // The style sheet named in the CSS field is the one the page inlines.
    void chosenStyleSheet() {
        QTemporaryDir dir;
        const QString css = dir.filePath(QStringLiteral("corporate.css"));
        const QStringList sheet{"body {background-color: #FFFFFF;}", "h3 {color: navy}"};
        dox::writeTextLines(css, sheet);
        Harness h(programPath());
        Twnd_Main& w = *h.window;
        QVERIFY(showShop(h));
        w.eCSS->setEditText(css);
        w.bRefresh->click();
        QVERIFY(h.waitForRun());
        QVERIFY(h.create());
        const QStringList lines = h.pages().pane(OutputPagesPage::Source)->lineList();
        const int open = int(lines.indexOf(QStringLiteral("<style type=\"text/css\"><!--")));
        const int close = int(lines.indexOf(QStringLiteral("--> </style>")));
        QVERIFY(open > 0 && close > open);
        QCOMPARE(lines.mid(open + 1, close - open - 1), sheet);
    }

    // The timeouts of the settings file reach the connection, and saving the
    // settings keeps them; without them the defaults hold (15 s, 120 s).
    void timeoutSettings() {
        {
            Harness h(programPath());
            QCOMPARE(h.window->connection().timeouts().loginSeconds, 15);
            QCOMPARE(h.window->connection().timeouts().querySeconds, 120);
        }
        fx.write("[MSSQL]\nLoginTimeout=3\nQueryTimeout=7\n");
        Harness h(programPath());
        QCOMPARE(h.window->connection().timeouts().loginSeconds, 3);
        QCOMPARE(h.window->connection().timeouts().querySeconds, 7);
        h.window->SaveSet();
        QCOMPARE(fx.raw().value(QStringLiteral("MSSQL/LoginTimeout")).toInt(), 3);
        QCOMPARE(fx.raw().value(QStringLiteral("MSSQL/QueryTimeout")).toInt(), 7);
    }

    // The ODBC driver of the settings file is the one the window signs in
    // with, and its brace rule is applied: "}" doubled for a driver other
    // than FreeTDS.
    void odbcDriverSetting() {
        fx.write("[MSSQL]\nODBCDriver=ODBC Driver 18 for SQL Server\n");
        Harness h(programPath());
        Twnd_Main& w = *h.window;
        h.connection().setServer(QStringLiteral("db1"));
        h.connection().setDatabase(QStringLiteral("Shop"));
        h.connection().setOSAuthentication(false);
        h.connection().setUser(QStringLiteral("reader"));
        h.connection().setPassword(QStringLiteral("a}b"));
        w.connectionBar()->SetConnectionParams();
        const QString connection = w.connection().connectionString();
        QVERIFY2(connection.startsWith(QStringLiteral("DRIVER={ODBC Driver 18 for SQL Server};")),
                 qPrintable(connection));
        QVERIFY2(connection.contains(QStringLiteral("PWD={a}}b}")), qPrintable(connection));
        QVERIFY(!connection.contains(QStringLiteral("TDS_Version")));
    }

    // No save button writes over the open snapshot, description file or
    // style sheet; the description pane may go over its own file.
    void savesKeepOpenFiles_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("target"); // snapshot, descriptions, css
        QTest::addColumn<bool>("written");
        QTest::addColumn<QString>("spelling"); // how the dialog names the file
        QTest::newRow("image over the snapshot") << "bSaveImage" << "snapshot" << false << "plain";
        QTest::newRow("PDF over the style sheet") << "bSavePDF" << "css" << false << "plain";
        QTest::newRow("code over the description file") << "bSaveCode" << "descriptions" << false << "plain";
        QTest::newRow("SQL over the snapshot") << "bSaveSQL" << "snapshot" << false << "plain";
        QTest::newRow("descriptions over the snapshot") << "bSaveDesc" << "snapshot" << false << "plain";
        QTest::newRow("descriptions over their own file") << "bSaveDesc" << "descriptions" << true << "plain";
        QTest::newRow("SQL over the snapshot, ./") << "bSaveSQL" << "snapshot" << false << "dot";
        QTest::newRow("code over the style sheet, ..") << "bSaveCode" << "css" << false << "dotdot";
        QTest::newRow("SQL over the description file, relative") << "bSaveSQL" << "descriptions" << false << "relative";
        QTest::newRow("code over the snapshot, symbolic link") << "bSaveCode" << "snapshot" << false << "link";
    }
    void savesKeepOpenFiles() {
        QFETCH(QString, button);
        QFETCH(QString, target);
        QFETCH(bool, written);
        QFETCH(QString, spelling);
        QTemporaryDir dir;
        const QString snapshot = dir.filePath(QStringLiteral("shop.json"));
        const QString ini = dir.filePath(QStringLiteral("shop.ini"));
        const QString css = dir.filePath(QStringLiteral("shop.css"));
        QVERIFY(QFile::copy(kShop, snapshot) && QFile::copy(kShopIni, ini));
        dox::writeTextLines(css, {"body {}"});
        Harness h(programPath());
        Twnd_Main& w = *h.window;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        h.connection().setDatabase(snapshot);
        w.eTemp->setEditText(ini);
        w.eCSS->setEditText(css);
        h.connection().connect();
        QVERIFY(h.create());
        QTRY_VERIFY(!h.pages().preview()->isLoading());
        const QString path = target == QLatin1String("snapshot") ? snapshot
                             : target == QLatin1String("css")    ? css
                                                                 : ini;
        QFile before(path);
        QVERIFY(before.open(QIODevice::ReadOnly));
        const QByteArray bytes = before.readAll();
        before.close();
        const QString name = QFileInfo(path).fileName();
        std::optional<CurrentFolder> inside;
        if (spelling == QLatin1String("dot"))
            h.prompter->saveAnswer = dir.path() + QStringLiteral("/./") + name;
        else if (spelling == QLatin1String("dotdot"))
            h.prompter->saveAnswer = dir.path() + QStringLiteral("/nowhere/../") + name;
        else if (spelling == QLatin1String("relative")) {
            inside.emplace(dir.path());
            h.prompter->saveAnswer = name;
        } else if (spelling == QLatin1String("link")) {
            h.prompter->saveAnswer = dir.filePath(QStringLiteral("link.out"));
            QVERIFY(QFile::link(path, h.prompter->saveAnswer));
        } else {
            h.prompter->saveAnswer = path;
        }
        h.find<QPushButton>(button)->click();
        inside.reset();
        QFile after(path);
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll() != bytes, written);
        if (!written) {
            QCOMPARE(h.prompter->errors.size(), 1);
            QVERIFY2(h.prompter->errors.first().contains(QStringLiteral("it is not overwritten")),
                     qPrintable(h.prompter->errors.first()));
        }
    }

    // The description pane carries what the open file holds besides the
    // descriptions, so saving it over the file and reading it back loses
    // no note, scope, foot note or tick.
    void descriptionPaneRoundTrip() {
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("Shop.ini"));
        dox::writeTextLines(ini, {"[Customers]", "_Description=Buyers", "_Note=VIP <b>only</b>",
                                  "_Scope=Sales", "_FootNote=Since\\n2020", "_Checked=1",
                                  "Name=Printed name", "", "[Orders]", "_Note=Kept unticked",
                                  "_Checked=0"});
        Harness h(programPath());
        Twnd_Main& w = *h.window;
        h.connection().setDatabase(kShop);
        w.eTemp->setEditText(ini);
        h.connection().connect();
        h.tree().toggle(h.tree().node(0, 5)); // Orders, ticked by hand
        QCOMPARE(h.tree().current(), QStringLiteral("Orders"));
        QVERIFY(h.create());
        QCOMPARE(h.prompter->saveStarts, QStringList());
        h.prompter->saveAnswer = ini;
        h.pages().save(OutputPagesPage::Descriptions);
        QCOMPARE(h.prompter->errors, QStringList());
        // The sample's folder holds shop.ini: that spelling, not a second file.
        QCOMPARE(h.prompter->saveStarts, QStringList{QFileInfo(kShop).dir().filePath(QStringLiteral("shop.ini"))});
        const auto back = dox::OpenDescFile(ini);
        QVERIFY(back);
        const std::pair<const char*, const char*> expected[] = {
            {"_Description", "Buyers"}, {"_Note", "VIP <b>only</b>"}, {"_Scope", "Sales"},
            {"_FootNote", "Since\\n2020"}, {"_Checked", "1"}, {"Name", "Printed name"}};
        for (const auto& [key, value] : expected)
            QCOMPARE(back->value(QStringLiteral("Customers"), QLatin1String(key)), QLatin1String(value));
        QCOMPARE(back->value(QStringLiteral("Orders"), QStringLiteral("_Note")),
                 QStringLiteral("Kept unticked"));
        QCOMPARE(back->value(QStringLiteral("Orders"), QStringLiteral("_Checked")), QStringLiteral("0"));
    }

    // The description file changed outside the program marks Refresh.
    void outsideEditMarksRefresh() {
        QTemporaryDir dir;
        Harness h(programPath());
        Twnd_Main& w = *h.window;
        const QString ini = connectWithOwnDescriptionFile(h, dir);
        QVERIFY(!ini.isEmpty());
        QVERIFY(w.bRefresh->icon().isNull());
        QFile f(ini);
        QVERIFY(f.open(QIODevice::Append));
        f.write("\r\n[Products]\r\n_Checked=1\r\n");
        f.close();
        QTRY_VERIFY(!w.bRefresh->icon().isNull());
        w.bRefresh->click();
        QVERIFY(h.waitForRun());
        QVERIFY(w.bRefresh->icon().isNull());
        QVERIFY(!h.tree().isGrey(h.tree().node(0, 6))); // Products
        // A second outside save that replaces the file (a new file renamed
        // over it, as editors save) marks Refresh again.
        const QString fresh = dir.filePath(QStringLiteral("fresh.ini"));
        QVERIFY(QFile::copy(ini, fresh));
        QFile more(fresh);
        QVERIFY(more.open(QIODevice::Append));
        more.write("\r\n[Orders]\r\n_Checked=1\r\n");
        more.close();
        QVERIFY(::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(ini).constData()) == 0);
        QTRY_VERIFY(!w.bRefresh->icon().isNull());
        w.bRefresh->click();
        QVERIFY(h.waitForRun());
        QVERIFY(w.bRefresh->icon().isNull());
        // And once more, after the watch was renewed.
        QVERIFY(QFile::copy(ini, fresh));
        QVERIFY(::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(ini).constData()) == 0);
        QTRY_VERIFY(!w.bRefresh->icon().isNull());
    }

    // The description file stays watched after an editor replaced it
    // (a new file renamed over it): each of two such saves in a row is
    // heard, with nothing done between them that watches it again.
    void descriptionFileWatchedAfterReplace() {
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("d.ini"));
        dox::writeTextLines(ini, {"[Orders]", "_Checked=1"});
        OpenFiles files;
        int heard = 0;
        files.descriptionFileChanged = [&] { ++heard; };
        files.setDescriptionFile(ini);
        for (int save = 1; save <= 2; ++save) {
            const QString fresh = dir.filePath(QStringLiteral("fresh.ini"));
            dox::writeTextLines(fresh, {"[Orders]", QStringLiteral("_Note=save %1").arg(save)});
            QVERIFY(::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(ini).constData()) == 0);
            QTRY_VERIFY2(heard >= save, qPrintable(QStringLiteral("save %1 not heard").arg(save)));
            QTest::qWait(50); // the replacement's own events settle
        }
    }

    // A save offers a folder the user may write to: beside the open
    // snapshot when that can be written, else the user's documents (an
    // installed sample lies in a read-only folder); and the spelling of a
    // file already there, not a second file that differs in letter case.
    void savesWhereTheUserMayWrite() {
        QTemporaryDir dir;
        const QString snapshot = dir.filePath(QStringLiteral("shop.json"));
        QVERIFY(QFile::copy(kShop, snapshot));
        QFile(dir.filePath(QStringLiteral("shop.ini"))).open(QIODevice::WriteOnly);
        OpenFiles files;
        files.setSnapshot(snapshot);
        RecordingPrompter prompter;
        files.writable = [](const QString&) { return true; };
        files.askSavePath(prompter, {}, QStringLiteral("Shop.ini"));
        QCOMPARE(prompter.saveStarts.last(), dir.filePath(QStringLiteral("shop.ini")));
        files.askSavePath(prompter, {}, QStringLiteral("Shop.sql"));
        QCOMPARE(prompter.saveStarts.last(), dir.filePath(QStringLiteral("Shop.sql")));
        files.writable = [&](const QString& folder) { return folder != dir.path(); };
        files.askSavePath(prompter, {}, QStringLiteral("Shop.sql"));
        QCOMPARE(prompter.saveStarts.last(),
                 QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).filePath(QStringLiteral("Shop.sql")));
    }

    // Passing through the Database field keeps the Desc. file the user
    // chose; a new database derives it again.
    void tabbingKeepsDescriptionFile() {
        QTemporaryDir dir;
        const CurrentFolder inside(dir.path());
        QFile(QStringLiteral("Sales.ini")).open(QIODevice::WriteOnly);
        Harness h(programPath());
        Twnd_Main& w = *h.window;
        h.connection().setDatabase(QStringLiteral("Sales"));
        h.connection().leaveDatabase();
        QCOMPARE(w.eTemp->currentText(), QFileInfo(QStringLiteral("Sales.ini")).absoluteFilePath());
        w.eTemp->setEditText(QStringLiteral("/srv/mine.ini"));
        h.connection().leaveDatabase(); // tabbed through
        QCOMPARE(w.eTemp->currentText(), QStringLiteral("/srv/mine.ini"));
        h.connection().setDatabase(QStringLiteral("Other"));
        h.connection().leaveDatabase();
        QCOMPARE(w.eTemp->currentText(), QString());
    }

    // Paths typed relative are remembered absolute, so they still name the
    // same files when the program starts from another folder.
    void rememberedPathsAbsolute() {
        QTemporaryDir dir;
        QVERIFY(QFile::copy(kShop, dir.filePath(QStringLiteral("shop.json"))));
        QVERIFY(QFile::copy(kShopIni, dir.filePath(QStringLiteral("shop.ini"))));
        dox::writeTextLines(dir.filePath(QStringLiteral("look.css")), {"body {}"});
        {
            const CurrentFolder inside(dir.path());
            Harness h(programPath());
            Twnd_Main& w = *h.window;
            h.connection().setDatabase(QStringLiteral("shop.json"));
            w.eTemp->setEditText(QStringLiteral("shop.ini"));
            w.eCSS->setEditText(QStringLiteral("look.css"));
            h.connection().connect();
            QCOMPARE(h.prompter->errors, QStringList());
        }
        QSettings raw = fx.raw();
        QCOMPARE(raw.value(QStringLiteral("MSSQL/MRU/DB1")).toString(),
                 dir.filePath(QStringLiteral("shop.json")));
        QCOMPARE(raw.value(QStringLiteral("MSSQL/MRU/Template1")).toString(),
                 dir.filePath(QStringLiteral("shop.ini")));
        QVERIFY(raw.value(QStringLiteral("MSSQL/MRU/CSS1")).toString() ==
                    dir.filePath(QStringLiteral("look.css")) ||
                raw.value(QStringLiteral("MSSQL/MRU/CSS2")).toString() ==
                    dir.filePath(QStringLiteral("look.css")));
    }

    // A long description wraps in its panel; the panel keeps its width.
    void longDescriptionKeepsPanelWidth() {
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("shop.ini"));
        dox::writeTextLines(ini, {"[Customers]", "_Description=" + QString(60, QLatin1Char('w')) +
                                                     QStringLiteral(" ") + QString(400, QLatin1Char('x'))});
        Harness h(programPath());
        Twnd_Main& w = *h.window;
        w.resize(1100, 700);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        h.connection().setDatabase(kShop);
        w.eTemp->setEditText(ini);
        h.connection().connect();
        QCoreApplication::sendPostedEvents(); // the layout after Connect has run
        const int before = w.LeftPanel->width();
        h.tree().select(h.tree().node(0, 2)); // Customers
        QLabel* description = h.tree().description();
        QVERIFY(description->text().contains(QStringLiteral("xxxx")));
        // Once the layout has run the panel shows the whole wrapped text.
        QTRY_VERIFY(description->height() >= description->heightForWidth(description->width()));
        QCOMPARE(w.LeftPanel->width(), before);
        QVERIFY(description->wordWrap());
        QVERIFY(w.minimumSize().height() > 0 && w.minimumSize().width() >= 900);
    }

    // With "Include Diagram" on, the page opens with the diagram; a click on
    // a box jumps to the object's section.  The switch is remembered.
    void diagramInPreview() {
        Harness h(programPath());
        Twnd_Main& w = *h.window;
        const OutputPagesPage pages = h.pages();
        w.resize(1100, 750);
        w.cbxDiagram->setChecked(true);
        QVERIFY(showShop(h));
        QVERIFY(h.create());
        QCOMPARE(h.prompter->errors, QStringList());
        QVERIFY(pages.text(OutputPagesPage::Source)
                    .contains(QStringLiteral("<h3 class=\"\">Diagram</h3>")));
        PreviewView* view = pages.preview();
        QTRY_VERIFY(!view->isLoading());
        view->evaluate(QStringLiteral("window.scrollTo(0, 0)"));
        const QVariantList box = view->evaluate(QStringLiteral(
            "(function() { var links = document.querySelectorAll('svg a');"
            "  for (var i = 0; i < links.length; ++i)"
            "    if (links[i].getAttributeNS('http://www.w3.org/1999/xlink', 'href') == '#Orders') {"
            "      var r = links[i].getBoundingClientRect();"
            "      return [r.left + r.width / 2, r.top + 6]; }"
            "  return []; })()")).toList();
        QCOMPARE(box.size(), 2);
        QWidget* target = view->focusProxy() ? view->focusProxy() : view;
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier,
                          QPoint(box.at(0).toInt(), box.at(1).toInt()));
        QTRY_VERIFY(view->evaluate(QStringLiteral("window.scrollY")).toInt() > 0);
        const int top = view->evaluate(QStringLiteral(
            "document.getElementsByName('Orders')[0].getBoundingClientRect().top")).toInt();
        QVERIFY2(qAbs(top) < 5, QByteArray::number(top).constData());
        w.close();
        QCOMPARE(fx.raw().value(QStringLiteral("MSSQL/IncludeDiagram")).toInt(), 1);
    }

    // The tree shows how much of each object is described, and the panel
    // under it lists the selected object's undescribed members.
    void coverageInTheTree() {
        Harness h(programPath());
        Twnd_Main& w = *h.window;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(showShop(h));
        const TreePage tree = h.tree();
        const QModelIndex customers = tree.node(0, 2);
        QCOMPARE(tree.caption(customers), QStringLiteral("Customers")); // the caption stays
        QCOMPARE(tree.described(customers), QStringLiteral("4/7"));
        auto* missing = h.find<QLabel>(QStringLiteral("lMissing"));
        QVERIFY(missing);
        tree.select(customers);
        QCOMPARE(missing->text(), QStringLiteral(" Not described: CreatedAt, IsActive, Notes"));
        tree.select(tree.node(0)); // a category lists nothing
        QVERIFY(missing->isHidden());
        // In schema sales, Regions has no description at all: marked.
        w.cbSchema->setCurrentIndex(w.cbSchema->findText(QStringLiteral("sales")));
        emit w.cbSchema->activated(w.cbSchema->currentIndex());
        QVERIFY(h.waitForRun());
        const QModelIndex regions = tree.find(QStringLiteral("Regions"));
        QVERIFY(regions.isValid());
        QCOMPARE(tree.describedColour(regions), QColor(192, 0, 0));
        QCOMPARE(tree.describedHint(regions), QStringLiteral("No description"));
    }

    // The tree as a user works it: an object without a description keeps
    // its red mark while a description file greys its name; a category
    // shows when only some of its objects are ticked, and a click on it
    // then ticks them all; the ticks of a schema left for another are
    // there again on the way back.
    void treeMarksAndTicks() {
        Harness h(programPath());
        Twnd_Main& w = *h.window;
        QVERIFY(showShop(h));
        const TreePage tree = h.tree();
        QCOMPARE(tree.state(tree.node(0)),
                 QStringLiteral("partly checked")); // the file ticks Customers and Orders
        QCOMPARE(w.objectTree().isPartial(0), true);
        tree.toggle(tree.node(0));
        QCOMPARE(tree.state(tree.node(0)), QStringLiteral("checked"));
        for (int i = 0; i < tree.objects(0); ++i)
            QCOMPARE(tree.state(tree.node(0, i)), QStringLiteral("checked"));
        tree.space(); // all ticked: a click unticks them
        QCOMPARE(tree.state(tree.node(0)), QStringLiteral("unchecked"));
        tree.toggle(tree.node(0, 4)); // OrderLines alone
        QCOMPARE(tree.state(tree.node(0)), QStringLiteral("partly checked"));

        const auto choose = [&](const char* schema) {
            w.cbSchema->setCurrentIndex(w.cbSchema->findText(QLatin1String(schema)));
            emit w.cbSchema->activated(w.cbSchema->currentIndex());
            QVERIFY(h.waitForRun());
        };
        choose("sales");
        const QModelIndex regions = tree.find(QStringLiteral("Regions"));
        QVERIFY(regions.isValid());
        // Regions: no section in the file and no description anywhere: its
        // name grey, its Described column still red.
        QVERIFY(tree.isGrey(regions));
        QVERIFY(!tree.isGrey(regions.siblingAtColumn(1)));
        QCOMPARE(tree.describedColour(regions), QColor(192, 0, 0));
        tree.toggle(regions);
        choose("dbo");
        QStringList ticked;
        for (int i = 0; i < tree.objects(0); ++i)
            if (tree.state(tree.node(0, i)) == QLatin1String("checked"))
                ticked << tree.caption(0, i);
        QCOMPARE(ticked, QStringList{"OrderLines"});
        choose("sales");
        QCOMPARE(tree.state(tree.find(QStringLiteral("Regions"))), QStringLiteral("checked"));
        // Refresh reads the ticks from the description file again.
        w.bRefresh->click();
        QVERIFY(h.waitForRun());
        QCOMPARE(tree.state(tree.find(QStringLiteral("Regions"))), QStringLiteral("unchecked"));
    }

    // Sync… names each row's state; a row on one side only fills the other
    // by default, a conflict is skipped and highlighted; a pull writes the
    // rows set "to file", the list is compared again, and the tree is
    // refreshed.
    void syncDialogPulls() {
        QTemporaryDir dir;
        Harness h(programPath());
        Twnd_Main& w = *h.window;
        const QString ini = connectWithOwnDescriptionFile(h, dir);
        QVERIFY(!ini.isEmpty());
        QCOMPARE(h.tree().described(h.tree().node(0, 2)), QStringLiteral("4/7"));
        QVERIFY(h.openSync());
        auto* dialog = w.findChild<SyncDialog*>();
        QVERIFY(dialog);
        QTreeWidget* list = dialog->list();
        QCOMPARE(list->topLevelItemCount(), 23);
        int phone = -1, conflicts = 0;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            QTreeWidgetItem* row = list->topLevelItem(i);
            QComboBox* direction = dialog->directionBox(i);
            const QString state = row->text(2);
            const QString expected = state == QLatin1String("only in file")       ? "to database"
                                     : state == QLatin1String("only in database") ? "to file"
                                                                                   : "skip";
            QCOMPARE(direction->currentText(), expected);
            if (state == QLatin1String("different")) {
                ++conflicts;
                QVERIFY(row->background(0).color().isValid());
                QCOMPARE(row->toolTip(3), row->text(3)); // the whole text
            }
            const bool wanted = row->text(0) == QLatin1String("Customers") &&
                                row->text(1) == QLatin1String("Phone");
            if (wanted)
                phone = i;
            else
                direction->setCurrentIndex(direction->findText(QStringLiteral("skip")));
        }
        QVERIFY(conflicts > 0);
        QVERIFY(phone >= 0);
        QCOMPARE(list->topLevelItem(phone)->text(2), QStringLiteral("only in database"));
        QVERIFY(!dialog->findChild<QPushButton*>(QStringLiteral("bApplyPush"))->isEnabled()); // a snapshot
        QVERIFY(h.press(dialog->findChild<QPushButton*>(QStringLiteral("bPull"))));
        QCOMPARE(h.prompter->errors, QStringList());
        const auto file = dox::OpenDescFile(ini);
        QCOMPARE(file->value(QStringLiteral("Customers"), QStringLiteral("Phone")),
                 QStringLiteral("Alias type Phone (varchar(20))."));
        QCOMPARE(file->value(QStringLiteral("Orders"), QStringLiteral("CustomerId")), QString());
        // Compared again: the pulled row is gone, the others stay.
        QCOMPARE(list->topLevelItemCount(), 22);
        QVERIFY(dialog->status()->text().startsWith(QStringLiteral("1 values filled into")));
        QCOMPARE(h.tree().described(h.tree().node(0, 2)),
                 QStringLiteral("4/7"));      // Phone was described already
        QVERIFY(w.bRefresh->icon().isNull()); // refreshed after the pull
        // The push script is offered beside the description file.
        h.prompter->saveAnswer.clear();
        dialog->findChild<QPushButton*>(QStringLiteral("bSavePush"))->click();
        QCOMPARE(h.prompter->saveStarts.last(), dir.filePath(QStringLiteral("push.sql")));
        dialog->close();
    }

    // What the description file holds for nothing shows in the Sync
    // dialog in its own state, offered "remove from file" or "skip" only,
    // skipped until chosen; removed, it is gone from the file and the list.
    void syncDialogRemovesOrphans() {
        QTemporaryDir dir;
        Harness h(programPath());
        Twnd_Main& w = *h.window;
        const QString ini = connectWithOwnDescriptionFile(h, dir);
        QVERIFY(!ini.isEmpty());
        QFile f(ini);
        QVERIFY(f.open(QIODevice::Append));
        f.write("\r\n; kept\r\n[RetiredTable]\r\n_Description=Gone\r\n");
        f.close();
        QVERIFY(h.openSync());
        auto* dialog = w.findChild<SyncDialog*>();
        QVERIFY(dialog);
        QTreeWidget* list = dialog->list();
        int orphan = -1;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(0) == QLatin1String("RetiredTable"))
                orphan = i;
        QVERIFY(orphan >= 0);
        QCOMPARE(list->topLevelItem(orphan)->text(2), QStringLiteral("in file, no such object"));
        QComboBox* direction = dialog->directionBox(orphan);
        QCOMPARE(direction->count(), 2);
        QCOMPARE(direction->currentText(), QStringLiteral("skip"));
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (i != orphan)
                dialog->directionBox(i)->setCurrentIndex(dialog->directionBox(i)->findText(QStringLiteral("skip")));
        const int rows = list->topLevelItemCount();
        direction->setCurrentIndex(direction->findText(QStringLiteral("remove from file")));
        QVERIFY(h.press(dialog->findChild<QPushButton*>(QStringLiteral("bPull"))));
        QCOMPARE(h.prompter->errors, QStringList());
        QCOMPARE(list->topLevelItemCount(), rows - 1);
        QVERIFY(!dox::OpenDescFile(ini)->hasSection(QStringLiteral("RetiredTable")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().endsWith("\r\n; kept\r\n"));
        dialog->close();
    }

    // The server restarts under the window: Refresh makes the connection
    // again and goes on; with the server gone it says so in words.
    void serverRestarted() {
        QJsonObject script{{"database", "Shop"}, {"logins", QJsonObject{{"sa", "pw"}}},
                           {"catalogue", QJsonObject{{"tables", 3}, {"columns", 3}, {"routines", 1}}}};
        auto peer = std::make_unique<TdsPeer>(script);
        script.insert("port", int(peer->port()));
        Harness h(programPath());
        Twnd_Main& w = *h.window;
        signInAs(h.connection(), peer->server(), QStringLiteral("pw"));
        h.connection().connect();
        QCOMPARE(h.prompter->errors, QStringList());
        const int objects = h.tree().objects(0);
        QVERIFY(objects > 0);

        peer.reset(); // stopped, then started again on its port
        peer = std::make_unique<TdsPeer>(script);
        w.bRefresh->click();
        QVERIFY(h.waitForRun());
        QCOMPARE(h.prompter->errors, QStringList());
        QCOMPARE(h.tree().objects(0), objects);

        peer.reset();
        w.bRefresh->click();
        QVERIFY(h.waitForRun());
        QCOMPARE(h.prompter->errors,
                 QStringList{"The connection to the server was lost. Press Connect to connect again."});
    }

    // Apply on a live server first says what it will change and asks; a
    // server that cannot store properties of parameters has those rows
    // marked and left out; after Apply the list is compared again.
    void syncDialogApplies() {
        QJsonObject script{{"database", "Shop"}, {"logins", QJsonObject{{"sa", "pw"}}},
                           {"catalogue", QJsonObject{{"tables", 2}, {"columns", 3}, {"routines", 2},
                                                     {"babelfish_server", true}}}};
        TdsPeer peer(script);
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("Shop.ini"));
        Harness h(programPath());
        Twnd_Main& w = *h.window;
        QVERIFY(connectToPeer(h, peer));
        // No description file: the dialog asks for one to choose or create.
        h.prompter->saveAnswer.clear();
        QVERIFY(h.openSync());
        QVERIFY(!w.findChild<SyncDialog*>());
        h.prompter->saveAnswer = ini;
        QVERIFY(h.openSync());
        auto* dialog = w.findChild<SyncDialog*>();
        QVERIFY(dialog);
        QCOMPARE(w.eTemp->currentText(), QString()); // not yet: nothing written
        // Pull everything, then edit a column and a parameter in the file.
        QVERIFY(h.press(dialog->findChild<QPushButton*>(QStringLiteral("bPull"))));
        QCOMPARE(h.prompter->errors, QStringList());
        QCOMPARE(w.eTemp->currentText(), ini);
        dox::TextShape shape;
        dox::writeLinesWithShape(
            ini,
            dox::setSectionKeys(dox::readLinesWithShape(ini, shape),
                                {{"Table0001", {{"Col01", "Edited"}}, {}},
                                 {"Proc0000", {{"@Name", "Given in the file"}}, {}}}),
            shape);
        dialog->close();
        QTRY_VERIFY(!w.findChild<SyncDialog*>()); // deleted once closed
        QVERIFY(h.openSync());
        dialog = w.findChild<SyncDialog*>();
        QVERIFY(dialog);
        QTreeWidget* list = dialog->list();
        int unsupported = 0, toDatabase = 0;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            const bool notSupported = list->topLevelItem(i)->text(2) == QLatin1String("not supported by this server");
            unsupported += notSupported;
            QComboBox* direction = dialog->directionBox(i);
            QCOMPARE(direction->findText(QStringLiteral("to database")) >= 0, !notSupported);
            if (!notSupported) { // conflicts too: the user chose the file's text
                direction->setCurrentIndex(direction->findText(QStringLiteral("to database")));
                ++toDatabase;
            }
        }
        QCOMPARE(unsupported, 1);
        QVERIFY(toDatabase >= 1);
        h.prompter->yesAnswer = false;
        QVERIFY(h.press(dialog->findChild<QPushButton*>(QStringLiteral("bApplyPush"))));
        QCOMPARE(h.prompter->questions.size(), 1);
        QVERIFY2(h.prompter->questions.first().startsWith(
                     QStringLiteral("Change %1 description").arg(toDatabase)),
                 qPrintable(h.prompter->questions.first()));
        QVERIFY(h.prompter->questions.first().contains(QStringLiteral("in database Shop on server ") + peer.server()));
        QVERIFY(h.prompter->questions.first().contains(QStringLiteral(".Col01"), Qt::CaseInsensitive));
        QCOMPARE(list->topLevelItemCount(), toDatabase + unsupported); // declined: nothing changed
        h.prompter->yesAnswer = true;
        QVERIFY(h.press(dialog->findChild<QPushButton*>(QStringLiteral("bApplyPush"))));
        QCOMPARE(h.prompter->errors, QStringList());
        QCOMPARE(list->topLevelItemCount(), unsupported); // what is left
        QVERIFY2(dialog->status()->text().contains(QStringLiteral("statements applied")),
                 qPrintable(dialog->status()->text()));
        dialog->close();
    }

    // Create with nothing to do.
    void createWithNothingToDo() {
        Harness h(programPath());
        Twnd_Main& w = *h.window;
        const OutputPagesPage pages = h.pages();
        pages.pane(OutputPagesPage::Source)->setText(QStringLiteral("old"));
        QVERIFY(h.create()); // no tree: silent
        QCOMPARE(h.prompter->warnings, QStringList());
        QCOMPARE(pages.text(OutputPagesPage::Source), QString());

        h.connection().setDatabase(kShop);
        h.connection().connect(); // no description file: nothing checked
        QCOMPARE(dox::checkRun(w.objectTree()), dox::RunOutcome::NothingChecked);
        pages.pane(OutputPagesPage::Code)->setText(QStringLiteral("old"));
        QVERIFY(h.create());
        QCOMPARE(h.prompter->warnings, QStringList{"Nothing to do. No object checked."});
        QCOMPARE(pages.text(OutputPagesPage::Code), QString());
        QCOMPARE(pages.current(), int(OutputPagesPage::Source));
    }

    // The save buttons of the text panes: preset names, conditions, the
    // name written, and the bytes (UTF-8 without BOM, CR LF between lines,
    // none after the last).
    void saveButtons_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("text");    // set into the pane
        QTest::addColumn<QString>("chosen");  // answered in the dialog
        QTest::addColumn<QString>("preset");  // empty: no dialog shown
        QTest::addColumn<QString>("written"); // empty: nothing written
        QTest::addColumn<QByteArray>("bytes");
        const QString shop = kShop;
        QTest::newRow("html, .htm becomes .html")
            << "bSave" << false << "Sales" << "<p>\u00e4</p>\n<p>b</p>" << "report.htm"
            << "Sales.html" << "report.html" << QByteArray("<p>\xc3\xa4</p>\r\n<p>b</p>");
        QTest::newRow("html, no extension")
            << "bSave" << false << "sales.archive" << "x\r\ny\r\n" << "report" << "sales.html"
            << "report.html" << QByteArray("x\r\ny\r\n");
        QTest::newRow("html, empty pane: no dialog")
            << "bSave" << false << "Sales" << "" << "report.html" << "" << "" << QByteArray();
        QTest::newRow("code while not connected: no dialog")
            << "bSaveCode" << false << "Sales" << "type" << "unit.pas" << "" << "" << QByteArray();
        QTest::newRow("code, name kept without extension")
            << "bSaveCode" << true << shop << "type\nx" << "unit" << "Shop.pas" << "unit"
            << QByteArray("type\r\nx");
        // Beside the sample's own shop.sql: that spelling, not a second file.
        QTest::newRow("sql")
            << "bSaveSQL" << true << shop << "SELECT 1;" << "q.sql" << "shop.sql" << "q.sql"
            << QByteArray("SELECT 1;");
    }
    void saveButtons() {
        QFETCH(QString, button);
        QFETCH(bool, connected);
        QFETCH(QString, database);
        QFETCH(QString, text);
        QFETCH(QString, chosen);
        QFETCH(QString, preset);
        QFETCH(QString, written);
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        Harness h(programPath());
        h.connection().setDatabase(database);
        if (connected)
            h.connection().connect();
        QCOMPARE(h.prompter->errors, QStringList());
        TextPane* pane =
            h.pages().pane(button == QLatin1String("bSave")       ? OutputPagesPage::Source
                           : button == QLatin1String("bSaveCode") ? OutputPagesPage::Code
                                                                  : OutputPagesPage::Sql);
        pane->setText(text);
        h.prompter->saveAnswer = dir.filePath(chosen);
        h.find<QPushButton>(button)->click();
        QCOMPARE(h.prompter->errors, QStringList());
        // A bare name starts beside the open snapshot.
        const QString start = connected ? QFileInfo(database).dir().filePath(preset) : preset;
        QCOMPARE(h.prompter->saveStarts, preset.isEmpty() ? QStringList() : QStringList{start});
        const QStringList files = QDir(dir.path()).entryList(QDir::Files);
        QCOMPARE(files, written.isEmpty() ? QStringList() : QStringList{written});
        if (!written.isEmpty()) {
            QFile f(dir.filePath(written));
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), bytes);
        }
    }

    void statusLabels() {
        Harness h(programPath());
        Twnd_Main& w = *h.window;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const OutputPagesPage pages = h.pages();
        for (const OutputPagesPage::Page page : OutputPagesPage::textPages) {
            TextPane* pane = pages.pane(page);
            pages.open(page);
            pane->setText(QStringLiteral("x"));
            pane->clear();
            QTRY_COMPARE(pages.statusLine(page), QStringLiteral("Line: 1:  Col: 1   Lines: 0"));
            pane->setText(QStringLiteral("first\r\nsecond\r\nthird"));
            pane->setCursorPosition(1, 3);
            QTRY_COMPARE(pages.statusLine(page), QStringLiteral("Line: 2:  Col: 4   Lines: 3"));
        }
    }

    // The preview's picture, its PDF, and the web-page copy (not from the
    // source page).
    void previewOutputs() {
        QTemporaryDir dir;
        Harness h(programPath());
        Twnd_Main& w = *h.window;
        const OutputPagesPage pages = h.pages();
        QVERIFY(showShop(h));
        QVERIFY(h.create());
        QCOMPARE(pages.current(), int(OutputPagesPage::Preview));
        QTRY_VERIFY(!pages.preview()->isLoading());

        h.prompter->saveAnswer = dir.filePath(QStringLiteral("shop.jpg"));
        pages.saveImage();
        QCOMPARE(h.prompter->errors, QStringList());
        // The database's name, never the open snapshot's path; beside the
        // snapshot, then where the last save went.
        QCOMPARE(h.prompter->saveStarts.last(), QFileInfo(kShop).dir().filePath(QStringLiteral("Shop.jpg")));
        QImage jpeg;
        QVERIFY(jpeg.load(dir.filePath(QStringLiteral("shop.jpg")), "JPEG"));
        // The whole page, not the view: its right margin too (the page is
        // drawn without scroll bars), and the status says what was saved.
        QCOMPARE(jpeg.width(), pages.preview()->width());
        QVERIFY(jpeg.height() > pages.preview()->height());
        QVERIFY2(w.sbPanel1->text().startsWith(QStringLiteral("Saved shop.jpg (")), qPrintable(w.sbPanel1->text()));
        // The tables' right border, then the page's own margin.
        const QColor background = jpeg.pixelColor(jpeg.width() - 2, 2);
        bool border = false;
        for (int x = jpeg.width() - 40; x < jpeg.width() - 1 && !border; ++x)
            for (int y = 0; y < qMin(jpeg.height(), 400) && !border; ++y)
                border = jpeg.pixelColor(x, y).lightness() < 60;
        QVERIFY(border);
        QVERIFY(background.lightness() > 100);

        QGuiApplication::clipboard()->clear();
        pages.copyImage();
        QCOMPARE(QGuiApplication::clipboard()->image().size(), jpeg.size());
        QVERIFY2(w.sbPanel1->text().startsWith(QStringLiteral("Copied the page as a picture of ")),
                 qPrintable(w.sbPanel1->text()));

        h.prompter->saveAnswer = dir.filePath(QStringLiteral("shop.pdf"));
        pages.savePdf();
        QTRY_VERIFY(QFile::exists(dir.filePath(QStringLiteral("shop.pdf")))); // printed meanwhile
        QCOMPARE(h.prompter->errors, QStringList());
        QCOMPARE(h.prompter->saveStarts.last(), dir.filePath(QStringLiteral("Shop.pdf")));
        QVERIFY2(w.sbPanel1->text().startsWith(QStringLiteral("Saved shop.pdf")), qPrintable(w.sbPanel1->text()));
        QFile pdf(dir.filePath(QStringLiteral("shop.pdf")));
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QVERIFY(pdf.readAll().startsWith("%PDF-"));

        QGuiApplication::clipboard()->clear();
        pages.open(OutputPagesPage::Source);
        pages.copyWebPage(); // from the source page: nothing
        // A round trip through the page comes back after any copy asked for
        // before it.
        pages.preview()->evaluate(QStringLiteral("1"));
        QCoreApplication::processEvents();
        const QMimeData* none = QGuiApplication::clipboard()->mimeData();
        QVERIFY(!none || !none->hasHtml());
        const QUrl shown = pages.preview()->url();
        pages.open(OutputPagesPage::Preview); // the page shows again without waiting
        QTRY_VERIFY(pages.preview()->url() != shown && !pages.preview()->isLoading());
        pages.copyWebPage();
        QTRY_VERIFY(QGuiApplication::clipboard()->mimeData() &&
                    QGuiApplication::clipboard()->mimeData()->html().contains(QStringLiteral("Customers")));
    }

    // "Include Indices in Tables" reaches Create: off, the page has no
    // index tables.
    void indicesSwitchReachesCreate() {
        Harness h(programPath());
        Twnd_Main& w = *h.window;
        const OutputPagesPage pages = h.pages();
        QVERIFY(showShop(h));
        w.cbxIdx->setChecked(true);
        QVERIFY(h.create());
        QVERIFY(pages.text(OutputPagesPage::Source).contains(QStringLiteral(">Indices (")));
        w.cbxIdx->setChecked(false);
        QVERIFY(h.create());
        QVERIFY(!pages.text(OutputPagesPage::Source).contains(QStringLiteral(">Indices (")));
        QVERIFY(pages.text(OutputPagesPage::Source)
                    .contains(QStringLiteral("<a name=\"Orders\"></a>")));
    }

    // The tree's rows stay a sound model (parents, rows, signals, as a
    // view relies on them) through Connect, the filter, ticks, another
    // schema, Refresh and a failed Connect.
    void objectTreeModelIsSound() {
        Harness h(programPath());
        Twnd_Main& w = *h.window;
        const TreePage tree = h.tree();
        const auto mode = QAbstractItemModelTester::FailureReportingMode::QtTest;
        QAbstractItemModelTester shown(tree.model(), mode);
        auto* filtered = qobject_cast<QAbstractProxyModel*>(tree.model());
        QVERIFY(filtered); // the rows the filter lets through, of all the rows
        QAbstractItemModelTester all(filtered->sourceModel(), mode);
        QVERIFY(showShop(h));
        QCOMPARE(tree.categories(), 4);
        auto* filter = h.find<QLineEdit>(QStringLiteral("eFilter"));
        QTest::keyClicks(filter, QStringLiteral("order"));
        tree.toggle(tree.node(0));
        filter->clear();
        tree.toggle(tree.find(QStringLiteral("Customers")));
        w.cbSchema->setCurrentIndex(w.cbSchema->findText(QStringLiteral("sales")));
        emit w.cbSchema->activated(w.cbSchema->currentIndex());
        QVERIFY(h.waitForRun());
        QTest::keyClicks(filter, QStringLiteral("reg"));
        w.bRefresh->click();
        QVERIFY(h.waitForRun());
        QCOMPARE(tree.shown(0), QStringList{"Regions"});
        h.connection().setDatabase(QStringLiteral("/no/such/snapshot.json"));
        h.connection().connect();
        QCOMPARE(tree.categories(), 0);
    }

    // The filter above the tree: typing narrows it (wildcards too), the
    // category's tick then ticks only what is shown, and clearing the filter
    // shows everything with its ticks; the Described column stays.
    void treeFilter() {
        Harness h(programPath());
        Twnd_Main& w = *h.window;
        h.connection().setDatabase(kShop);
        h.connection().connect();
        auto* filter = h.find<QLineEdit>(QStringLiteral("eFilter"));
        QVERIFY(filter);
        const TreePage tree = h.tree();
        const int tables = tree.objects(0);
        QTest::keyClicks(filter, QStringLiteral("ORDER*s"));
        QCOMPARE(tree.shown(0), (QStringList{"Order Notes", "OrderLines", "Orders"}));
        QCOMPARE(tree.described(tree.find(QStringLiteral("Orders"))).isEmpty(),
                 false);           // Described stays
        tree.toggle(tree.node(0)); // ticks the shown tables only
        const dox::TreeCategory& category = w.objectTree().categories.at(0);
        QStringList ticked;
        for (const dox::TreeObject& o : category.children)
            if (o.state == dox::Checked)
                ticked << o.caption;
        QCOMPARE(ticked, (QStringList{"Order Notes", "OrderLines", "Orders"}));
        filter->clear();
        QCOMPARE(tree.shown(0).size(), tables);
        QCOMPARE(w.objectTree().categories.at(0).children.at(5).state, int(dox::Checked)); // kept
        w.bRefresh->click(); // a rebuilt tree is filtered again
        QVERIFY(h.waitForRun());
        QTest::keyClicks(filter, QStringLiteral("cust"));
        w.bRefresh->click();
        QVERIFY(h.waitForRun());
        QCOMPARE(tree.shown(0), (QStringList{"Customers"}));
    }

    // The keys of a desktop program: each does its button's action.
    void keysDoTheirActions() {
        Harness h(programPath());
        Twnd_Main& w = *h.window;
        const OutputPagesPage pages = h.pages();
        QVERIFY(showShop(h));
        QSignalSpy refreshed(w.bRefresh, &QPushButton::clicked);
        QTest::keyClick(&w, Qt::Key_F5);
        QVERIFY(h.waitForRun());
        QCOMPARE(refreshed.size(), 1);
        QSignalSpy created(w.bStart, &QPushButton::clicked);
        QTest::keyClick(&w, Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(h.waitForRun());
        QCOMPARE(created.size(), 1);
        QVERIFY(pages.text(OutputPagesPage::Source).contains(QStringLiteral("</body></html>")));
        pages.open(OutputPagesPage::Code);
        QSignalSpy saved(pages.saveButton(OutputPagesPage::Code), &QPushButton::clicked);
        h.prompter->saveAnswer.clear(); // the dialog is cancelled
        QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(saved.size(), 1);
        QTest::keyClick(&w, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(pages.current(), int(OutputPagesPage::Sql));
        QTest::keyClick(&w, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(pages.current(), int(OutputPagesPage::Source)); // round to the first
        QTest::keyClick(&w, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(pages.current(), int(OutputPagesPage::Sql));
        QTest::keyClick(&w, Qt::Key_Q, Qt::ControlModifier);
        QTRY_VERIFY(!w.isVisible());
    }

    // Ctrl+F finds in the page shown: a count, F3 and Shift+F3 move
    // through the matches, Esc closes the bar.
    void findBarInPages() {
        Harness h(programPath());
        Twnd_Main& w = *h.window;
        const OutputPagesPage pages = h.pages();
        QVERIFY(showShop(h));
        QVERIFY(h.create());
        pages.open(OutputPagesPage::Descriptions);
        QTest::keyClick(&w, Qt::Key_F, Qt::ControlModifier);
        auto* bar = w.findChild<FindBar*>();
        QVERIFY(bar && bar->isVisible());
        QTest::keyClicks(bar->field(), QStringLiteral("_checked"));
        const int matches =
            int(pages.text(OutputPagesPage::Descriptions).count(QStringLiteral("_Checked")));
        QVERIFY(matches > 2);
        QCOMPARE(bar->count()->text(), QStringLiteral("1 of %1").arg(matches));
        QCOMPARE(pages.pane(OutputPagesPage::Descriptions)->selectedText(),
                 QStringLiteral("_Checked"));
        QTest::keyClick(&w, Qt::Key_F3);
        QCOMPARE(bar->count()->text(), QStringLiteral("2 of %1").arg(matches));
        QTest::keyClick(&w, Qt::Key_F3, Qt::ShiftModifier);
        QCOMPARE(bar->count()->text(), QStringLiteral("1 of %1").arg(matches));
        bar->field()->setText(QStringLiteral("no such text"));
        QCOMPARE(bar->count()->text(), QStringLiteral("No match"));
        QTest::keyClick(bar->field(), Qt::Key_Escape);
        QVERIFY(!bar->isVisible());
        // In the preview the page finds and counts.
        pages.open(OutputPagesPage::Preview);
        QTRY_VERIFY(!pages.preview()->isLoading());
        bar->open();
        bar->field()->setText(QStringLiteral("Customers"));
        QTRY_VERIFY(bar->count()->text().endsWith(QStringLiteral(" of %1").arg(
            pages.preview()
                ->evaluate(QStringLiteral("document.body.innerText.split('Customers').length - 1"))
                .toInt())));
    }

    // A page that cannot be written for the preview is a message, not the
    // end of the program, and the panes the run filled stay.
    void pageThatCannotBeWritten_data() {
        QTest::addColumn<QString>("what");
        QTest::newRow("whole") << "whole";
        QTest::newRow("first part") << "first part";
        QTest::newRow("a later part") << "later part"; // the first part shows meanwhile
    }
    void pageThatCannotBeWritten() {
        QFETCH(QString, what);
        Harness h(programPath());
        Twnd_Main& w = *h.window;
        const OutputPagesPage pages = h.pages();
        QVERIFY(createdInParts(h));
        const QFileInfo shown(pages.preview()->partPath(0)); // page-<n>-1.html
        const QDir folder = shown.absoluteDir();
        if (what == QLatin1String("later part")) {
            // The next page's third part finds a folder where its file goes
            // (the pages are numbered on; a blank page takes a number too).
            const int shownNumber = shown.fileName().section(QLatin1Char('-'), 1, 1).toInt();
            for (int next = shownNumber + 1; next <= shownNumber + 3; ++next)
                QVERIFY(folder.mkdir(QStringLiteral("page-%1-3.html").arg(next)));
        } else {
            // The preview's private folder goes away under it.
            QVERIFY(QDir(folder).removeRecursively());
        }
        if (what == QLatin1String("whole"))
            w.pages()->WebBrowser->setParts(1 << 30, 1 << 29);
        QVERIFY(h.create());
        QCOMPARE(h.prompter->errors.size(), 1);
        QVERIFY2(h.prompter->errors.first().startsWith(QStringLiteral("Cannot create file")),
                 qPrintable(h.prompter->errors.first()));
        QVERIFY(pages.text(OutputPagesPage::Source).contains(QStringLiteral("Customers")));
        QVERIFY(!pages.text(OutputPagesPage::Sql).isEmpty());
        QVERIFY(w.bStart->isEnabled());
    }

    // The run's page in parts shown again from the Source pane: as the run
    // showed it while the pane holds the run's text, and as the pane says
    // once it was edited (a section added at its top); either way a jump
    // reaches an object in a later part.
    void runPageInPartsShownAgain_data() {
        QTest::addColumn<bool>("edited");
        QTest::newRow("the run's text") << false;
        QTest::newRow("an edited text") << true;
    }
    void runPageInPartsShownAgain() {
        QFETCH(const bool, edited);
        Harness h(programPath());
        const OutputPagesPage pages = h.pages();
        QVERIFY(createdInParts(h));
        PreviewView* view = pages.preview();
        const int parts = view->partCount();
        QVERIFY(parts > 2);
        pages.open(OutputPagesPage::Source);
        if (edited) {
            QString text = pages.text(OutputPagesPage::Source);
            const qsizetype body = text.indexOf(QStringLiteral("<body>")) + 6;
            text.insert(body, QStringLiteral("\n<a name=\"Added\"></a><h3>Added</h3>") +
                                  QStringLiteral("<p>%1</p>").arg(QString(2000, QLatin1Char('x'))));
            pages.pane(OutputPagesPage::Source)->setText(text);
        }
        const QUrl shown = view->url();
        pages.open(OutputPagesPage::Preview);
        QTRY_VERIFY(view->url() != shown && !view->isLoading());
        QCOMPARE(view->partCount(), edited ? parts + 1 : parts);
        for (const QString& name : edited ? QStringList{"Added", "AddOrder"} : QStringList{"AddOrder"}) {
            QVERIFY2(view->ScrollPreviewTo(name, false), qPrintable(name));
            QTRY_VERIFY2(view->evaluate(QStringLiteral("document.getElementsByName(%1).length")
                                            .arg(QLatin1Char('"') + name + QLatin1Char('"')))
                                 .toInt() == 1,
                         qPrintable(name));
        }
        QVERIFY(view->currentPart() > 0); // AddOrder is in a later part
    }

    // On a page shown in parts the find goes on in a part that holds the
    // text, and past the last match of a part on to the next that holds it.
    void findAcrossParts() {
        Harness h(programPath());
        Twnd_Main& w = *h.window;
        const OutputPagesPage pages = h.pages();
        QVERIFY(createdInParts(h));
        const int parts = pages.preview()->partCount();
        QVERIFY2(parts > 3, qPrintable(QString::number(parts)));
        QCOMPARE(pages.preview()->currentPart(), 0);
        const auto holds = [&](int part, const QString& text) {
            QFile file(pages.preview()->partPath(part));
            return file.open(QIODevice::ReadOnly) && partHolds(file.readAll(), text);
        };
        auto* bar = w.findChild<FindBar*>();
        bar->open();

        QString late; // the name of the page's last section
        for (const QString& line : pages.pane(OutputPagesPage::Source)->lineList())
            if (line.startsWith(QStringLiteral("<a name=\"")) && line.endsWith(QStringLiteral("\"></a>")))
                late = line.mid(9, line.size() - 9 - 6);
        QVERIFY(!late.isEmpty() && !holds(0, late));
        bar->field()->setText(late);
        QTRY_VERIFY_WITH_TIMEOUT(
            pages.preview()->currentPart() > 0 && !pages.preview()->isLoading(), 20000);
        const int found = pages.preview()->currentPart();
        QVERIFY(holds(found, late));
        for (int k = 0; k < found; ++k)
            QVERIFY2(!holds(k, late), qPrintable(QString::number(k)));
        QTRY_VERIFY(bar->count()->text().startsWith(QStringLiteral("1 of ")));
        QVERIFY(bar->count()->text().endsWith(QStringLiteral(" in part %1 of %2").arg(found + 1).arg(parts)));

        // F3 through the matches of the first part, then on to the next part
        // that holds the text.
        w.pages()->WebBrowser->showPart(0, [] {});
        QTRY_VERIFY(pages.preview()->currentPart() == 0 && !pages.preview()->isLoading());
        const QString common = QStringLiteral("Order");
        bar->field()->setText(common);
        QTRY_VERIFY(bar->count()->text().startsWith(QStringLiteral("1 of ")) &&
                    bar->count()->text().endsWith(QStringLiteral(" in part 1 of %1").arg(parts)));
        const int first = 0;
        const int matches = bar->count()->text().section(QLatin1Char(' '), 2, 2).toInt();
        QVERIFY(matches > 0);
        int next = first + 1;
        while (next < parts && !holds(next, common))
            ++next;
        QVERIFY2(next < parts, "the text is in one part only");
        for (int i = 2; i <= matches; ++i) {
            QTest::keyClick(&w, Qt::Key_F3);
            QTRY_VERIFY(bar->count()->text().startsWith(QStringLiteral("%1 of ").arg(i)));
        }
        QCOMPARE(pages.preview()->currentPart(), first);
        QTest::keyClick(&w, Qt::Key_F3);
        QTRY_VERIFY_WITH_TIMEOUT(
            pages.preview()->currentPart() == next && !pages.preview()->isLoading(), 20000);
        QTRY_VERIFY(bar->count()->text().startsWith(QStringLiteral("1 of ")) &&
                    bar->count()->text().endsWith(QStringLiteral(" in part %1 of %2").arg(next + 1).arg(parts)));
        // And back: Shift+F3 from the first match returns to the last match
        // of the part before that holds it.
        QTest::keyClick(&w, Qt::Key_F3, Qt::ShiftModifier);
        QTRY_VERIFY_WITH_TIMEOUT(
            pages.preview()->currentPart() == first && !pages.preview()->isLoading(), 20000);
        QTRY_COMPARE(bar->count()->text(),
                     QStringLiteral("%1 of %1 in part %2 of %3").arg(matches).arg(first + 1).arg(parts));
    }

    // The Server box never completes what is typed into a remembered entry.
    void noInlineCompletion() {
        fx.write("[MSSQL/MRU]\nServer1=127.0.0.1,1433\n");
        Harness h(programPath());
        Twnd_Main& w = *h.window;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        h.connection().typeServer(QStringLiteral("127.0.0.1,1"));
        h.connection().tabFromServer();
        QCOMPARE(h.connection().server(), QStringLiteral("127.0.0.1,1"));
    }

    // At the window's default size every label of the top panel shows
    // its whole caption.
    void labelsWholeAtDefaultSize() {
        Harness h(programPath());
        Twnd_Main& w = *h.window;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.size(), QSize(1010, 733));
        QStringList cut;
        for (QLabel* label : h.find<QWidget>(QStringLiteral("ToolPanel"))->findChildren<QLabel*>()) {
            if (!label->isVisible() || label->text().isEmpty())
                continue;
            if (label->width() < label->sizeHint().width())
                cut << QStringLiteral("%1 (%2 of %3 px)").arg(label->text()).arg(label->width()).arg(label->sizeHint().width());
            // Nothing beside it covers it.
            for (QWidget* other : label->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (other != label && other->isVisible() && other->geometry().intersects(label->geometry()))
                    cut << QStringLiteral("%1 (under %2)").arg(label->text(), other->objectName());
        }
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    }

    // A box's completion popup closes with Esc, and a click elsewhere
    // (on Connect) both closes it and acts.
    void completionPopupLetsGo() {
        fx.write("[MSSQL/MRU]\nServer1=127.0.0.1,1433\nServer2=127.0.0.1,1434\n");
        Harness h(programPath());
        Twnd_Main& w = *h.window;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const ConnectionPage connection = h.connection();
        QComboBox* server = connection.serverBox();
        const auto typeForPopup = [&] {
            connection.typeServer(QStringLiteral("127.0"));
            return server->completer() && server->completer()->popup()->isVisible();
        };
        QVERIFY(typeForPopup());
        QTest::keyClick(server->completer()->popup(), Qt::Key_Escape);
        QTRY_VERIFY(!server->completer()->popup()->isVisible());
        QVERIFY(w.isVisible());

        QVERIFY(typeForPopup());
        connection.setDatabase(QStringLiteral("/no/such/file.json"));
        QWidget* popup = server->completer()->popup();
        QPushButton* button = connection.connectButton();
        const QPoint onConnect = popup->mapFromGlobal(button->mapToGlobal(button->rect().center()));
        QTest::mouseClick(popup, Qt::LeftButton, {}, onConnect);
        QTRY_VERIFY(!popup->isVisible());
        // Connect ran: the snapshot named is not there.
        QTRY_COMPARE(h.prompter->errors.size(), 1);
        QVERIFY(h.prompter->errors.first().contains(QStringLiteral("No such snapshot file")));
    }

    // The pencil buttons say why nothing opened; a save says where it wrote.
    void editAndSaveMessages() {
        QTemporaryDir dir;
        Harness h(programPath());
        Twnd_Main& w = *h.window;
        QVERIFY(showShop(h));
        w.eCSS->setEditText(QString());
        w.bEditCSS->click();
        QCOMPARE(w.sbPanel1->text(), QStringLiteral("No style sheet is named."));
        h.opens = false;
        w.bEditDesc->click();
        QCOMPARE(w.sbPanel1->text(), QStringLiteral("No program opens \"%1\".").arg(kShopIni));
        QCOMPARE(h.prompter->questions.last(),
                 QStringLiteral("No program opens \"%1\". Open the folder that holds it?").arg(kShopIni));
        h.prompter->yesAnswer = true;
        w.bEditDesc->click();
        QCOMPARE(h.opened.last(), QFileInfo(kShopIni).absolutePath());
        QCOMPARE(w.sbPanel1->text(), QStringLiteral("Opened the folder \"%1\".").arg(QFileInfo(kShopIni).absolutePath()));
        QVERIFY(h.create());
        h.prompter->saveAnswer = dir.filePath(QStringLiteral("Shop.sql"));
        h.pages().save(OutputPagesPage::Sql);
        const QFileInfo saved(h.prompter->saveAnswer);
        QCOMPARE(w.sbPanel1->text(), QStringLiteral("Saved Shop.sql (%1 KB) to %2")
                                         .arg((saved.size() + 512) / 1024)
                                         .arg(dir.path()));
    }

    // In the preview Alt+Left goes back after a link to where the page
    // was, Alt+Right forward again; Ctrl++ and Ctrl+0 zoom.
    void previewBackAndZoom() {
        Harness h(programPath());
        Twnd_Main& w = *h.window;
        QVERIFY(showShop(h));
        h.tree().selectNone();
        QVERIFY(h.create());
        PreviewView* view = h.pages().preview();
        QTRY_VERIFY(!view->isLoading());
        view->evaluate(QStringLiteral("window.scrollTo(0, 0)"));
        QTRY_COMPARE(view->evaluate(QStringLiteral("window.scrollY")).toInt(), 0);
        view->evaluate(QStringLiteral("document.querySelector('a[href=\"#Orders\"]').click()"));
        QTRY_COMPARE(view->url().fragment(), QStringLiteral("Orders"));
        QTRY_VERIFY(view->evaluate(QStringLiteral("window.scrollY")).toInt() > 0);
        QVERIFY(view->history()->canGoBack());
        QApplication::setActiveWindow(&w); // as after a click into the page
        (view->focusProxy() ? view->focusProxy() : view)->setFocus();
        QTest::keyClick(&w, Qt::Key_Left, Qt::AltModifier);
        QTRY_COMPARE(view->url().fragment(), QString());
        QTRY_COMPARE(view->evaluate(QStringLiteral("window.scrollY")).toInt(), 0);
        QTest::keyClick(&w, Qt::Key_Right, Qt::AltModifier);
        QTRY_COMPARE(view->url().fragment(), QStringLiteral("Orders"));
        QTest::keyClick(&w, Qt::Key_Plus, Qt::ControlModifier);
        QCOMPARE(view->zoomFactor(), 1.25);
        QTest::keyClick(&w, Qt::Key_0, Qt::ControlModifier);
        QCOMPARE(view->zoomFactor(), 1.0);
    }

    // F1 shows the quick guide in the preview; About names the version.
    void helpPages() {
        Harness h(programPath());
        Twnd_Main& w = *h.window;
        const OutputPagesPage pages = h.pages();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(showShop(h));
        QVERIFY(h.create());
        QTRY_VERIFY(!pages.preview()->isLoading());
        const auto text = [&] {
            return pages.preview()
                ->evaluate(QStringLiteral("document.body ? document.body.innerText : ''"))
                .toString();
        };
        QVERIFY(text().contains(QStringLiteral("Customers")));
        QTest::keyClick(&w, Qt::Key_F1);
        QCOMPARE(pages.current(), int(OutputPagesPage::Preview));
        QTRY_VERIFY(text().startsWith(QStringLiteral("Quick guide")));
        for (const char* topic : {"Publish", "Include Details", "Include Diagram", "Compare", "Ctrl+Enter"})
            QVERIFY2(text().contains(QLatin1String(topic)), topic);
        // The window's keys and the guide's list come from one table: every
        // key the window answers is in the guide, with its command's words.
        const QString guide = text();
        int keys = 0;
        for (const QAction* action : w.actions())
            for (const QKeySequence& key : action->shortcuts().mid(0, 1)) {
                const QString entry = key.toString(QKeySequence::NativeText) + QLatin1Char(' ') + action->text();
                QVERIFY2(guide.contains(entry), qPrintable(entry));
                ++keys;
            }
        QVERIFY(keys >= 10);
        // Back returns to the page the guide was shown over.
        QTest::keyClick(&w, Qt::Key_Left, Qt::AltModifier);
        QTRY_VERIFY(text().contains(QStringLiteral("Customers")));
        QVERIFY(!text().startsWith(QStringLiteral("Quick guide")));
        auto* help = h.find<QToolButton>(QStringLiteral("bHelp"));
        QVERIFY(help && help->menu());
        QCOMPARE(help->menu()->actions().at(0)->text(), QStringLiteral("Quick guide\tF1"));
        help->menu()->actions().at(1)->trigger(); // About
        QCOMPARE(h.prompter->infos.size(), 1);
        QVERIFY(h.prompter->infos.first().startsWith(QStringLiteral("Doxtera for MS SQL ") + dox::versionText()));
    }

    // Publish… writes the site where the user puts its index, in the format
    // the index's name chooses; a folder with files no publish wrote is used
    // only when the user agrees.
    // Findings of the connected schema: a double-click goes to the object;
    // a ticked implied relation is written into the description file and
    // is then the team's relation, no longer a finding.
    void findingsInTheWindow() {
        QTemporaryDir dir;
        // The sample without the key from Orders to Customers: its
        // CustomerId is an implied relation.
        QFile in(kShop);
        QVERIFY(in.open(QIODevice::ReadOnly));
        QJsonObject top = QJsonDocument::fromJson(in.readAll()).object();
        QJsonArray schemas = top["schemas"].toArray();
        for (int s = 0; s < schemas.size(); ++s) {
            QJsonObject schema = schemas[s].toObject();
            QJsonArray tables = schema["tables"].toArray();
            for (int t = 0; t < tables.size(); ++t) {
                QJsonObject table = tables[t].toObject();
                QJsonArray keys;
                for (const QJsonValue k : table["foreign_keys"].toArray())
                    if (k.toObject()["FKEY_NAME"].toString() != QLatin1String("FK_Orders_Customers"))
                        keys << k;
                table["foreign_keys"] = keys;
                tables[t] = table;
            }
            schema["tables"] = tables;
            schemas[s] = schema;
        }
        top["schemas"] = schemas;
        const QString snapshot = dir.filePath(QStringLiteral("Shop.json"));
        QFile out(snapshot);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(QJsonDocument(top).toJson());
        out.close();

        Harness h(programPath());
        Twnd_Main& w = *h.window;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        h.connection().setDatabase(snapshot);
        h.connection().connect();
        QCOMPARE(h.prompter->errors, QStringList());
        QVERIFY(h.pages().openFindings());
        auto* dialog = w.findChild<FindingsDialog*>();
        QVERIFY(dialog);
        QTreeWidget* list = dialog->list();
        int implied = -1;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(3) == QLatin1String("implied-relation"))
                implied = i;
        QVERIFY(implied >= 0);
        QTreeWidgetItem* row = list->topLevelItem(implied);
        QCOMPARE(row->text(0) + '.' + row->text(1), QStringLiteral("Orders.CustomerId"));
        // A double-click selects the object in the tree.
        emit list->itemDoubleClicked(row, 0);
        QCOMPARE(h.tree().current(), QStringLiteral("Orders"));
        // No description file open: accepting asks where to write.
        row->setCheckState(0, Qt::Checked);
        const QString ini = dir.filePath(QStringLiteral("Shop.ini"));
        h.prompter->saveAnswer = ini;
        QVERIFY(h.press(dialog->acceptButton()));
        QCOMPARE(h.prompter->errors, QStringList());
        QCOMPARE(w.eTemp->currentText(), ini);
        QFile written(ini);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QVERIFY(written.readAll().contains("[Orders]\r\n_Relation.CustomerId=CustomerId -> Customers(Id)"));
        for (const dox::Finding& f : dialog->findings())
            QVERIFY2(f.rule != QLatin1String("implied-relation"), qPrintable(f.message));
        QVERIFY(dialog->status()->text().startsWith(QStringLiteral("1 relation(s) written to ")));
    }

    // The Findings dialog's box lists each object's findings on the page
    // of the next Create; without it the page has none.
    void findingsOnThePage() {
        Harness h(programPath());
        Twnd_Main& w = *h.window;
        const OutputPagesPage pages = h.pages();
        QVERIFY(showShop(h));
        QVERIFY(h.create());
        QTRY_VERIFY(pages.text(OutputPagesPage::Source).contains(QStringLiteral("Customers")));
        QVERIFY(!pages.text(OutputPagesPage::Source).contains(QStringLiteral(">Findings (")));
        QVERIFY(pages.openFindings());
        auto* dialog = w.findChild<FindingsDialog*>();
        QVERIFY(dialog);
        dialog->onPageBox()->setChecked(true);
        dialog->close();
        QVERIFY(h.create());
        QTRY_VERIFY(pages.text(OutputPagesPage::Source).contains(QStringLiteral(">Findings (")));
        const QString page = pages.text(OutputPagesPage::Source);
        QVERIFY(std::any_of(dox::lintRules().cbegin(), dox::lintRules().cend(),
                            [&](const dox::LintRule& r) { return page.contains(QLatin1Char('>') + r.id + QLatin1Char('<')); }));
    }

    void publishFromTheWindow_data() {
        QTest::addColumn<QString>("index");
        QTest::addColumn<QString>("schemaPage");
        QTest::newRow("pages") << "index.html" << "dbo/index.html";
        QTest::newRow("Markdown") << "index.md" << "dbo/index.md";
        QTest::newRow("data dictionary") << "data-dictionary.csv" << "data-dictionary.csv";
        QTest::newRow("workbook") << "data-dictionary.xlsx" << "data-dictionary.xlsx";
    }
    void publishFromTheWindow() {
        QFETCH(QString, index);
        QFETCH(QString, schemaPage);
        QTemporaryDir dir;
        Harness h(programPath());
        Twnd_Main& w = *h.window;
        const OutputPagesPage pages = h.pages();
        QVERIFY(showShop(h));
        h.prompter->saveAnswer = dir.filePath(index);
        pages.publish();
        QCOMPARE(h.prompter->errors, QStringList());
        QCOMPARE(h.prompter->saveFilters.last(), QStringLiteral("HTML site|index.html|Markdown site|index.md|"
                                                                    "Data dictionary (CSV)|data-dictionary.csv|"
                                                                    "Data dictionary (Excel)|data-dictionary.xlsx"));
        QVERIFY(QFile::exists(dir.filePath(index)));
        QVERIFY(QFile::exists(dir.filePath(schemaPage)));
        QVERIFY2(w.sbPanel1->text().contains(QStringLiteral("files written")), qPrintable(w.sbPanel1->text()));

        QFile foreign(dir.filePath(QStringLiteral("mine.txt")));
        QVERIFY(foreign.open(QIODevice::WriteOnly));
        foreign.close();
        QFile::remove(dir.filePath(schemaPage));
        h.prompter->yesAnswer = false;
        // Declined: the picker comes back where it was, and its Cancel ends it.
        const int asked = int(h.prompter->saveStarts.size());
        h.prompter->saveAnswers = {dir.filePath(index), QString()};
        pages.publish();
        QCOMPARE(h.prompter->questions.size(), 1);
        QVERIFY(h.prompter->questions.last().contains(QStringLiteral("mine.txt")));
        QCOMPARE(h.prompter->saveStarts.size(), asked + 2);
        QCOMPARE(h.prompter->saveStarts.last(), dir.filePath(index));
        QVERIFY(!QFile::exists(dir.filePath(schemaPage))); // declined: nothing written
        h.prompter->yesAnswer = true;
        pages.publish();
        QVERIFY(QFile::exists(dir.filePath(schemaPage)));
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("mine.txt"))));
        // A folder typed that is not there yet is made.
        h.prompter->saveAnswer = dir.filePath(QStringLiteral("new/site/") + index);
        pages.publish();
        QCOMPARE(h.prompter->errors, QStringList());
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("new/site/") + schemaPage)));
    }

    // Compare… shows in the preview what changed since the snapshot picked.
    void compareShowsChangeReport() {
        QTemporaryDir dir;
        QFile sample(kShop);
        QVERIFY(sample.open(QIODevice::ReadOnly));
        QJsonObject old = QJsonDocument::fromJson(sample.readAll()).object();
        QJsonArray schemas = old.value("schemas").toArray();
        QJsonObject dbo = schemas.at(1).toObject();
        QCOMPARE(dbo.value("name").toString(), QStringLiteral("dbo"));
        QJsonArray tables = dbo.value("tables").toArray();
        QCOMPARE(tables.first().toObject().value("name").toString(), QStringLiteral("AuditLog"));
        tables.removeFirst(); // AuditLog came later
        dbo["tables"] = tables;
        schemas[1] = dbo;
        old["schemas"] = schemas;
        const QString before = dir.filePath(QStringLiteral("before.json"));
        QFile out(before);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(QJsonDocument(old).toJson());
        out.close();
        Harness h(programPath());
        Twnd_Main& w = *h.window;
        const OutputPagesPage pages = h.pages();
        QVERIFY(showShop(h));
        h.prompter->openAnswer = before;
        pages.compare();
        QCOMPARE(h.prompter->errors, QStringList());
        QCOMPARE(h.prompter->openFilters.last(), QStringLiteral("Catalogue snapshots|*.json|All files|*.*"));
        QCOMPARE(pages.current(), int(OutputPagesPage::Preview));
        QTRY_VERIFY(!pages.preview()->isLoading());
        const QString text =
            pages.preview()->evaluate(QStringLiteral("document.body.innerText")).toString();
        QVERIFY2(text.contains(QStringLiteral("dbo.AuditLog")) && text.contains(QStringLiteral("added")),
                 qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("1 structural change,")));
        // No wider than the preview.
        QVERIFY(pages.preview()
                    ->evaluate(QStringLiteral("document.documentElement.scrollWidth <= "
                                              "document.documentElement.clientWidth"))
                    .toBool());
        // Ctrl+S saves the report shown.
        h.prompter->saveAnswer = dir.filePath(QStringLiteral("changes.html"));
        QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(h.prompter->saveStarts.last(),
                 QFileInfo(kShop).dir().filePath(QStringLiteral("Shop-changes.html")));
        QFile saved(dir.filePath(QStringLiteral("changes.html")));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QVERIFY(saved.readAll().contains("1 structural change,"));
    }

    // The description pane saved over its own file: the pane's sections
    // update the file's; the file's comments, the sections of objects this
    // run did not document, its other keys and its LF line ends stay.
    void saveDescriptionPaneOverItsFile() {
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("shop.ini"));
        QFile source(kShopIni);
        QVERIFY(source.open(QIODevice::ReadOnly));
        QByteArray text = source.readAll().replace("\r\n", "\n");
        text = "; our notes\n" + text + "\n[Pulled]\n_Description=From the database\n";
        QFile copy(ini);
        QVERIFY(copy.open(QIODevice::WriteOnly));
        copy.write(text);
        copy.close();
        Harness h(programPath());
        Twnd_Main& w = *h.window;
        const OutputPagesPage pages = h.pages();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        h.connection().setDatabase(kShop);
        w.eTemp->setEditText(ini);
        h.connection().connect();
        QCOMPARE(h.prompter->errors, QStringList());
        QVERIFY(h.create());
        TextPane* descriptions = pages.pane(OutputPagesPage::Descriptions);
        QVERIFY(descriptions->text().contains(QStringLiteral("[Customers]")));
        QVERIFY(!descriptions->text().contains(QStringLiteral("[Pulled]")));
        // An edit of a documented object's description in the pane.
        descriptions->setText(descriptions->text().replace(QStringLiteral("[Customers]\r\n_Description="),
                                                           QStringLiteral("[Customers]\r\n_Description=Edited. ")));
        h.prompter->saveAnswer = dir.filePath(QStringLiteral("./shop.ini")); // another spelling
        pages.save(OutputPagesPage::Descriptions);
        QCOMPARE(h.prompter->errors, QStringList());
        QFile saved(ini);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QByteArray merged = saved.readAll();
        QVERIFY(merged.startsWith("; our notes\n"));
        QVERIFY(merged.contains("[Pulled]\n_Description=From the database\n"));
        QVERIFY(merged.contains("\n_Description=Edited. "));
        QVERIFY(!merged.contains('\r'));
        QVERIFY(w.sbPanel1->text().startsWith(QStringLiteral("Updated ")));
        // To another file the pane is written as it is.
        h.prompter->saveAnswer = dir.filePath(QStringLiteral("other.ini"));
        pages.save(OutputPagesPage::Descriptions);
        QFile other(dir.filePath(QStringLiteral("other.ini")));
        QVERIFY(other.open(QIODevice::ReadOnly));
        QCOMPARE(other.readAll(), descriptions->lineList().join(QStringLiteral("\r\n")).toUtf8());
    }

    // Edits in the Descriptions pane are not dropped unasked: the tab says
    // the pane changed, and Create, Connect and closing the window ask to
    // save (into the description file, merged), discard or cancel.
    void unsavedDescriptionEdits_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("answer");
        for (const char* action : {"create", "connect", "quit"}) {
            const QString a = QLatin1String(action);
            QTest::newRow(qPrintable(a + " save")) << a << int(Prompter::Unsaved::Save);
            QTest::newRow(qPrintable(a + " discard")) << a << int(Prompter::Unsaved::Discard);
            QTest::newRow(qPrintable(a + " cancel")) << a << int(Prompter::Unsaved::Cancel);
        }
    }
    void unsavedDescriptionEdits() {
        QFETCH(QString, action);
        QFETCH(int, answer);
        QTemporaryDir dir;
        Harness h(programPath());
        Twnd_Main& w = *h.window;
        const OutputPagesPage pages = h.pages();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QString ini = connectWithOwnDescriptionFile(h, dir);
        QVERIFY(!ini.isEmpty());
        const QByteArray before = [&] {
            QFile f(ini);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        QVERIFY(h.create());
        QCOMPARE(pages.caption(OutputPagesPage::Descriptions), QStringLiteral(" Descriptions "));
        // A run's own text is no edit: a second Create asks nothing.
        QVERIFY(h.create());
        QCOMPARE(h.prompter->questions, QStringList());
        pages.open(OutputPagesPage::Descriptions);
        TextPane* descriptions = pages.pane(OutputPagesPage::Descriptions);
        const int note = int(descriptions->lineList().indexOf(QStringLiteral("_Note=")));
        QVERIFY(note >= 0);
        descriptions->setCursorPosition(note, 6); // typed into the first empty note
        descriptions->insert(QStringLiteral("Typed by hand."));
        QVERIFY(descriptions->text().contains(QStringLiteral("Typed by hand.")));
        QCOMPARE(pages.caption(OutputPagesPage::Descriptions), QStringLiteral(" Descriptions* "));

        h.prompter->unsavedAnswer = Prompter::Unsaved(answer);
        if (action == QLatin1String("create"))
            QVERIFY(h.create());
        else if (action == QLatin1String("connect"))
            h.connection().connect();
        else
            w.close();
        QCOMPARE(h.prompter->questions.size(), 1);
        QVERIFY(h.prompter->questions.first().contains(QStringLiteral("not saved")));
        QCOMPARE(h.prompter->errors, QStringList());
        const QByteArray after = [&] {
            QFile f(ini);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        const bool cancelled = answer == int(Prompter::Unsaved::Cancel);
        const bool saved = answer == int(Prompter::Unsaved::Save);
        const bool quit = action == QLatin1String("quit");
        // Cancel: the action does not happen and the edit stays.  Create
        // after a save documents the saved note again.
        QCOMPARE(descriptions->text().contains(QStringLiteral("Typed by hand.")),
                 cancelled || quit || (saved && action == QLatin1String("create")));
        QCOMPARE(w.isVisible(), !quit || cancelled);
        QCOMPARE(pages.caption(OutputPagesPage::Descriptions),
                 cancelled || (quit && !saved) ? QStringLiteral(" Descriptions* ")
                                               : QStringLiteral(" Descriptions "));
        // Save merges the pane into the description file; the others leave it.
        if (answer == int(Prompter::Unsaved::Save)) {
            QVERIFY(after.contains("_Note=Typed by hand."));
            QVERIFY(after.contains("[Customers]"));
        } else {
            QCOMPARE(after, before);
        }
    }

    // The status bar says what Connect and Create did.
    void statusAfterWork() {
        Harness h(programPath());
        Twnd_Main& w = *h.window;
        QVERIFY(showShop(h));
        QCOMPARE(w.sbPanel1->text(),
                 QStringLiteral("Connected to Shop: 13 objects in schema \"dbo\", 3 schemas."));
        QVERIFY(h.create());
        QVERIFY2(w.sbPanel1->text().startsWith(QStringLiteral("Documented 4 objects in ")),
                 qPrintable(w.sbPanel1->text()));
    }

    // Each database brings back the description file last used with it;
    // only a database that opened is offered at the next start.
    void rememberedPerDatabase() {
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("mine.ini"));
        QVERIFY(QFile::copy(kShopIni, ini));
        {
            Harness h(programPath());
            Twnd_Main& w = *h.window;
            h.connection().setDatabase(kShop);
            w.eTemp->setEditText(ini);
            h.connection().connect();
            QCOMPARE(h.prompter->errors, QStringList());
            h.connection().setDatabase(QStringLiteral("Other"));
            h.connection().leaveDatabase();
            QCOMPARE(w.eTemp->currentText(), QString());
            h.connection().setDatabase(kShop);
            h.connection().leaveDatabase();
            QCOMPARE(w.eTemp->currentText(), ini);
            // A snapshot that does not open is not remembered as the last.
            h.connection().setDatabase(dir.filePath(QStringLiteral("gone.json")));
            h.connection().connect();
            QCOMPARE(h.prompter->errors.size(), 1);
            w.close();
        }
        QCOMPARE(fx.raw().value(QStringLiteral("MSSQL/LastDB")).toString(), QFileInfo(kShop).absoluteFilePath());
        Harness again(programPath());
        again.connection().setDatabase(QStringLiteral("Other"));
        again.connection().leaveDatabase();
        again.connection().setDatabase(kShop);
        again.connection().leaveDatabase();
        QCOMPARE(again.window->eTemp->currentText(), ini);
    }

    // A failed Connect leaves nothing of the database connected before:
    // no tree, no schemas, no description under the tree, no page.
    void failedConnectForgetsTheOldDatabase() {
        Harness h(programPath());
        Twnd_Main& w = *h.window;
        const OutputPagesPage pages = h.pages();
        QVERIFY(showShop(h));
        h.tree().select(h.tree().node(0, 2)); // Customers
        QVERIFY(!h.tree().description()->text().isEmpty());
        QVERIFY(h.create());
        QTRY_VERIFY(!pages.preview()->isLoading());
        h.connection().setDatabase(QStringLiteral("/no/such/snapshot.json"));
        h.connection().connect();
        QCOMPARE(h.prompter->errors.size(), 1);
        QVERIFY(!w.connection().isOpen());
        QCOMPARE(h.tree().categories(), 0);
        QCOMPARE(w.cbSchema->count(), 0);
        QCOMPARE(h.tree().description()->text(), QString());
        QCOMPARE(pages.text(OutputPagesPage::Source), QString());
        QTRY_COMPARE(pages.preview()->url().toString(), QStringLiteral("about:blank"));
        QVERIFY(h.create()); // nothing to do, and nothing said
        QCOMPARE(h.prompter->warnings, QStringList());
        QCOMPARE(h.prompter->errors.size(), 1);
    }

    // A snapshot given to the program opens as Connect opens it, with the
    // description file of the same name beside it.
    void opensTheFileItIsGiven() {
        Harness h(programPath());
        Twnd_Main& w = *h.window;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const startup::OpenedFiles open = startup::filesToOpen(kShopIni);
        QCOMPARE(open.snapshot, kShop);
        QCOMPARE(open.descriptionFile, kShopIni);
        QCOMPARE(startup::filesToOpen(kShop).descriptionFile, kShopIni);
        w.openFiles(open.snapshot, open.descriptionFile);
        QVERIFY(h.waitForRun());
        QCOMPARE(h.prompter->errors, QStringList());
        QVERIFY(w.connection().isOpen());
        QCOMPARE(w.eTemp->currentText(), kShopIni);
        QVERIFY(h.tree().categories() > 0);
    }

    void interfaceStyle() {
        auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
        QCOMPARE(applyInterfaceStyle(*app, kInterfaceStyle), QString());
        QVERIFY(app->styleSheet().contains(QStringLiteral("rgb(217, 228, 237)")));
        const QString problem = applyInterfaceStyle(*app, QStringLiteral("Nonexistent"));
        QVERIFY(problem.contains(QStringLiteral("\"Nonexistent\"")));
        app->setStyleSheet(QString());
    }
};

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    TestMainWindow test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_mainwindow.moc"
