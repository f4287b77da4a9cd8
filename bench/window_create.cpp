// Drives the main window through Create on a catalogue snapshot and prints
// how long it takes from the click to the shown preview.
//   bench_window_create SNAPSHOT [CATEGORY] [--connect-only] [--no-load-wait]
//                       [--open-panes] [--settle] [--server HOST,PORT --login USER:PASSWORD]
// With --server, SNAPSHOT is the name of the server's database instead.
// Also prints the time Connect takes to show the tree, and the time a
// filter takes to narrow it; with --open-panes, the time each text page
// takes to open once the page has loaded (a pane takes the run's text then);
// with --settle, the window goes on for 2 s after the page loaded.
// Run offscreen: QT_QPA_PLATFORM=offscreen (as root also
// QTWEBENGINE_DISABLE_SANDBOX=1).
#include "ConnectionBar.h"
#include "Main.h"
#include "ObjectTreeView.h"
#include "OnOffSwitch.h"
#include "OutputPages.h"
#include "RunControl.h"
#include "TextPane.h"
#include "output/Preview.h"
#include "settings/Scrambler.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QWebEnginePage>
#include <cstdio>

namespace {

// Answers every box by printing it.
class PrintingPrompter : public Prompter {
public:
    void showError(const QString& t) override { std::fprintf(stderr, "error: %s\n", qPrintable(t)); }
    void showInformation(const QString&) override {}
    void showWarning(const QString& t) override { std::fprintf(stderr, "warning: %s\n", qPrintable(t)); }
    QString askOpenFile(const FileDialogSpec&, const QString&) override { return {}; }
    QString askSaveFile(const FileDialogSpec&, const QString&) override { return {}; }
    bool askYesNo(const QString&) override { return false; }
    Unsaved askUnsaved(const QString&) override { return Unsaved::Discard; }
};

// Reads and runs go on beside the window; one has ended once the window's
// controls are unlocked, and no run follows it at once (Connect: the
// sign-in, then the tree's read).
void waitForRun(Twnd_Main& window) {
    RunControl* run = window.findChild<RunControl*>();
    while (run && run->running()) {
        QEventLoop ended;
        QObject::connect(run, &RunControl::ended, &ended, &QEventLoop::quit);
        ended.exec();
    }
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: bench_window_create SNAPSHOT [CATEGORY]\n");
        return 1;
    }
    const QString category = args.size() > 2 && !args.at(2).startsWith(QLatin1String("--"))
                                 ? args.at(2)
                                 : QStringLiteral("Tables");
    QTemporaryDir programDir;
    MainServices services;
    services.programPath = programDir.filePath(QStringLiteral("doxtera"));
    services.prompter = std::make_unique<PrintingPrompter>();
    services.serverSearch.target = QHostAddress::LocalHost;
    services.scrambleKey = dox::ScrambleKey::installed(); // a server's user name is remembered
    Twnd_Main window(std::move(services));
    window.resize(1100, 750);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    window.eTemp->setEditText(QString());
    ConnectionBar& bar = *window.connectionBar();
    bar.eDB->setEditText(args.at(1));
    if (const int server = args.indexOf(QStringLiteral("--server")); server > 0) {
        const QString login = args.value(args.indexOf(QStringLiteral("--login")) + 1);
        bar.eServer->setEditText(args.value(server + 1));
        bar.eUser->setText(login.section(QLatin1Char(':'), 0, 0));
        bar.ePwd->setText(login.section(QLatin1Char(':'), 1));
        bar.cbxOSAuth->setChecked(false);
    }
    QElapsedTimer connecting, sinceTick;
    qint64 connectStall = 0; // the longest time the window's thread went without a timer
    QTimer connectTicks;
    QObject::connect(&connectTicks, &QTimer::timeout,
                     [&] { connectStall = qMax(connectStall, sinceTick.restart()); });
    connectTicks.start(10);
    sinceTick.start();
    connecting.start();
    bar.bConnect->click();
    waitForRun(window);
    connectTicks.stop();
    std::printf("tree shown after Connect: %.2f s (longest stall %.2f s)\n",
                connecting.elapsed() / 1000.0, qMax(connectStall, sinceTick.elapsed()) / 1000.0);
    if (auto* filter = window.findChild<QLineEdit*>(QStringLiteral("eFilter"))) {
        for (const char* text : {"Table0*", "Table01?9", ""}) {
            QElapsedTimer filtering;
            filtering.start();
            filter->setText(QLatin1String(text));
            QCoreApplication::processEvents();
            std::printf("filter \"%s\": %.3f s\n", text, filtering.elapsed() / 1000.0);
        }
    }
    if (args.contains(QStringLiteral("--connect-only")))
        return 0;
    QTreeView* tree = window.objectTreeView()->Tree;
    const QModelIndexList found = tree->model()->match(tree->model()->index(0, 0), Qt::DisplayRole,
                                                       category, 1, Qt::MatchStartsWith);
    if (found.isEmpty()) {
        std::fprintf(stderr, "no category %s\n", qPrintable(category));
        return 1;
    }
    tree->setCurrentIndex(found.first());
    QTest::keyClick(tree, Qt::Key_Space);

    // The longest time the window's thread went without handling a timer:
    // how long the window stalled.
    QElapsedTimer clock;
    qint64 longestStall = 0, stallAt = 0;
    QStringList stalls; // over 200 ms: where they ended and how long they were
    QTimer ticks;
    // Where the time goes after the run: each step the status bar names.
    QString lastStatus;
    qint64 visible = -1; // when the preview first showed the run's page
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        QTabWidget* pages = window.pages()->pcOut;
        if (visible < 0 && pages->isVisible() && pages->currentIndex() == 1)
            visible = clock.elapsed();
        const QString status = window.sbPanel1->text();
        // The run's first object once its batch is read, and each step after it.
        if (status != lastStatus && (!status.startsWith(QLatin1String("Documenting ")) ||
                                     status.startsWith(QLatin1String("Documenting 1 of "))))
            std::printf("  %.2f s: %s\n", clock.elapsed() / 1000.0, qPrintable(status.left(60)));
        lastStatus = status;
        if (sinceTick.elapsed() > 200)
            stalls << QStringLiteral("%1 s at %2 s")
                          .arg(sinceTick.elapsed() / 1000.0, 0, 'f', 2)
                          .arg(clock.elapsed() / 1000.0, 0, 'f', 2);
        if (sinceTick.elapsed() > longestStall) {
            longestStall = sinceTick.elapsed();
            stallAt = clock.elapsed();
        }
        sinceTick.restart();
    });
    ticks.start(10);
    sinceTick.start();
    clock.start();
    window.bStart->click();
    waitForRun(window);
    const qint64 returned = clock.elapsed();
    std::printf("page visible:            %.2f s\n", (visible < 0 ? returned : visible) / 1000.0);
    std::printf("longest stall: %.2f s (ending at %.2f s); stalls over 0.2 s: %s\n",
                longestStall / 1000.0, stallAt / 1000.0,
                stalls.isEmpty() ? "none" : qPrintable(stalls.join(QStringLiteral(", "))));
    if (args.contains(QStringLiteral("--no-load-wait"))) {
        std::printf("run ended, page written: %.2f s (panes: %lld lines of HTML)\n", returned / 1000.0,
                    static_cast<long long>(window.pages()->Memo->lines()));
        return 0;
    }
    if (window.pages()->WebBrowser->isLoading()) {
        QEventLoop loaded;
        QObject::connect(window.pages()->WebBrowser->page(), &QWebEnginePage::loadFinished, &loaded,
                         &QEventLoop::quit);
        loaded.exec();
    }
    const qint64 shown = clock.elapsed();
    std::printf("run ended, page written: %.2f s\n", returned / 1000.0);
    std::printf("page fully loaded:       %.2f s\n", shown / 1000.0);
    if (args.contains(QStringLiteral("--settle")))
        QTest::qWait(2000);
    if (args.contains(QStringLiteral("--open-panes"))) {
        QTabWidget* pages = window.pages()->pcOut;
        const OutputPages& part = *window.pages();
        TextPane* const panes[] = {part.Memo, nullptr, part.Template, part.Code, part.SQL};
        // The preview shown again before the Source page: from the
        // Source pane's held text.
        for (int page : {2, 3, 4, 1, 0}) {
            QElapsedTimer opening, sinceEvents;
            opening.start();
            sinceEvents.start();
            PreviewView* preview = window.pages()->WebBrowser;
            const QUrl shown = preview->url();
            pages->setCurrentIndex(page);
            qint64 stall = sinceEvents.restart();
            // A large text goes in off the window's thread, and a packed page is unpacked there.
            while ((panes[page] && panes[page]->holdsText()) ||
                   (!panes[page] && (preview->url() == shown || preview->isLoading()))) {
                QTest::qWait(5);
                stall = qMax(stall, sinceEvents.restart());
            }
            QCoreApplication::processEvents();
            std::printf("%-24s %.2f s (longest stall %.2f s)\n",
                        qPrintable(pages->tabText(page).trimmed() + QStringLiteral(" opened:")),
                        opening.elapsed() / 1000.0, qMax(stall, sinceEvents.elapsed()) / 1000.0);
        }
    }
    return 0;
}
