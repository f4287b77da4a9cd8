#include "CreateRun.h"

#include "ObjectPlaces.h"
#include "OneShot.h"
#include "OutputPages.h"
#include "RunControl.h"
#include "TextPane.h"
#include "WidgetKit.h"
#include "output/Preview.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <exception>
#include <memory>

void createFromWindow(const CreateContext& context) {
    dox::Catalogue& catalogue = *context.catalogue;
    OutputPages& pages = *context.pages;
    RunControl& run = *context.run;
    dox::Panes panes;
    dox::Documenter documenter(catalogue, *context.session, context.descriptionFile,
                               context.settings, panes);

    WaitCursor wait;
    RunControl::Scope running(run);
    pages.pcOut->hide();
    pages.pcOut->setCurrentIndex(0);
    bool finished = false;
    dox::PaneTexts texts; // the panes' lines, taken as the run finishes each object
    PageIndex pageIndex;  // the page's anchors, noted as its text comes
    // The Descriptions, Code and SQL texts go to their panes packed: each
    // is cut in pieces as it grows, and each piece packed on the pool while
    // the run goes on.  (The page's text stays whole: the preview needs it.)
    struct Packing {
        dox::Utf8Lines* text;
        TextPane* pane;
        QList<std::pair<QFuture<void>, std::shared_ptr<QByteArray>>> pieces;
        qsizetype size = 0;
        void cut() {
            auto piece = std::make_shared<QByteArray>(text->cut());
            size += piece->size();
            pieces.append({startOneShot([piece] { *piece = TextPane::packed(*piece); }), piece});
        }
        // Hands the whole text to its pane, packed when it was cut.
        void hold(int lines) {
            if (pieces.isEmpty())
                return pane->holdText(text->release(), lines);
            cut();
            QList<QByteArray> packed;
            for (auto& [job, piece] : pieces) {
                job.waitForFinished(); // the last pieces' packing, a few hundredths of a second
                packed << std::move(*piece);
            }
            pane->holdPackedText(std::move(packed), size, lines);
        }
    };
    Packing packing[] = {{&texts.Template, pages.Template}, {&texts.Code, pages.Code}, {&texts.SQL, pages.SQL}};
    const auto takeTexts = [&] {
        texts.take(panes);
        pageIndex.scan(texts.Memo.bytes());
        for (Packing& p : packing)
            if (p.text->bytes().size() >= pages.packPiece())
                p.cut();
    };
    QElapsedTimer took;
    took.start();
    // The panes and the page show what the run wrote, however it ended;
    // a failure of the run or of showing it is reported after that.
    const auto show = [&] {
        takeTexts();
        const bool stopped = !finished; // what a stopped run wrote stays
        const std::array<qsizetype, 4> lines = texts.editorLines();
        const auto cancelled = [&] { return !stopped && run.cancelAsked(); };
        // Each pane holds its text until its page is first opened; the
        // Source pane's is the page's own bytes.
        QByteArray page = texts.Memo.release();
        pages.Memo->holdText(page, int(lines[0]));
        for (int i = 0; i < 3; ++i)
            packing[i].hold(int(lines[i + 1]));
        std::exception_ptr pageFailure;
        if (!stopped) {
            const RunControl::Status showing(run, QStringLiteral("Showing the page\u2026"));
            try {
                // The page shows as soon as its first part has loaded; the
                // other pages wait for the rest of a page in parts.
                if (pages.WebBrowser->showHtml(page, 10000, PreviewView::WaitFor::FirstPart,
                                               cancelled, pageIndex)) {
                    const QSignalBlocker quiet(pages.pcOut);
                    pages.pcOut->setCurrentIndex(1);
                    pages.pcOut->tabBar()->setEnabled(false);
                    pages.pcOut->show();
                }
                finished = finished && !cancelled() && pages.WebBrowser->finishWriting(cancelled);
            } catch (...) {
                pageFailure = std::current_exception();
            }
        }
        // Once the preview has the page's files, the Source pane alone
        // holds its text: kept packed until the page is opened.
        page = QByteArray();
        pages.Memo->packHeldText();
        context.status->clear();
        pages.pcOut->tabBar()->setEnabled(true);
        if (finished) {
            pages.updateStatusLines();
            const QSignalBlocker quiet(pages.pcOut);
            pages.pcOut->setCurrentIndex(1);
            if (pageFailure)
                std::rethrow_exception(pageFailure);
        } else if (!stopped) {
            // Cancelled while the page was written or shown: neither the
            // page nor the panes show.
            pages.clearPanes();
            pages.WebBrowser->blank();
            const QSignalBlocker quiet(pages.pcOut);
            pages.pcOut->setCurrentIndex(0);
        }
        pages.pcOut->show();
        if (!context.scrollTo.isEmpty())
            pages.WebBrowser->ScrollPreviewTo(context.scrollTo, false);
        if (finished)
            run.showMessage(QStringLiteral("Documented %1 object%2 in %3 s.")
                                .arg(run.total())
                                .arg(run.total() == 1 ? QString() : QStringLiteral("s"))
                                .arg(double(took.elapsed()) / 1000, 0, 'f', 1));
        run.reportCancelled();
        run.reportWarnings(catalogue.takeWarnings());
    };

    context.places->clear();
    std::exception_ptr failure;
    try {
        finished = run.run([&](const RunControl::Progress& progress) {
            progress(0, int(dox::checkedObjects(*context.tree).size())); // while the batch is read
            dox::runGeneration(
                *context.tree, documenter, *context.session, panes,
                [&](int done, int all) {
                    takeTexts();
                    progress(done, all);
                },
                // Where each object's text begins in each pane, for the tree's jumps.
                [&](const dox::TreeObject& o) {
                    context.places->note(o.kind, o.caption, texts.nextLines());
                });
        });
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        show();
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    if (failure)
        std::rethrow_exception(failure);
}
