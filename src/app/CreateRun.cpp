#include "CreateRun.h"

#include "Error.h"
#include "ObjectPlaces.h"
#include "OneShot.h"
#include "OutputPages.h"
#include "TextPane.h"
#include "lint/Lint.h"
#include "output/Preview.h"

#include <QLabel>
#include <QPointer>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <atomic>
#include <condition_variable>
#include <mutex>

namespace {

// The Descriptions, Code and SQL texts go to their panes packed: each is
// cut in pieces as it grows, and each piece packed on the pool while the
// run goes on.  (The page's text stays whole: the preview needs it.)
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

// The window shows a step in moments: the run looks for it a little
// before it sleeps.
constexpr std::chrono::microseconds kAnswerLookAhead(200);

} // namespace

// What the run and the window share.  The run works on copies of what the
// window may change meanwhile, and hands over what it wrote (the texts,
// the page's anchors, each object's place) at each step, under the lock;
// once the window has ended the run those are the window's.
struct CreateRun::Shared {
    dox::Session session;
    dox::ObjectTree tree;
    std::shared_ptr<const dox::DescFile> descriptionFile;
    dox::RunSettings settings;
    bool findings = false;
    qsizetype packPiece = 0;

    std::mutex lock;
    std::condition_variable answered;
    int told = 0;               // steps told the window (the run's alone)
    std::atomic<int> heard{0};  // steps the window has shown
    std::atomic<bool> abandoned{false}; // the window ended the run

    dox::Panes panes; // what the run writes, the run's alone until it ends
    dox::PaneTexts texts;
    PageIndex pageIndex; // the page's anchors, noted as its text comes
    Packing packing[3] = {{&texts.Template, nullptr}, {&texts.Code, nullptr}, {&texts.SQL, nullptr}};
    ObjectPlaces places;

    // Set by the run's job as it ends.
    bool finished = false;
    std::exception_ptr failure;

    // Takes what the run wrote since the last step into the texts.
    void takeTexts() {
        texts.take(panes);
        pageIndex.scan(texts.Memo.bytes());
        for (Packing& p : packing)
            if (p.text->bytes().size() >= packPiece)
                p.cut();
    }
    // The run hands over what it wrote and tells the window the step
    // (`done` of `total`).  The window shows a step while the run writes
    // the next object; the run waits for it only before it hands over
    // again, so what a Cancel at a step keeps is what that step handed
    // over.
    void step(CreateRun* window, int done, int total) {
        const int previous = told;
        const auto shown = [&] { return heard.load() >= previous || abandoned.load(); };
        if (!lookFor(kAnswerLookAhead, shown)) {
            std::unique_lock<std::mutex> hold(lock);
            answered.wait(hold, shown);
        }
        const std::lock_guard<std::mutex> hold(lock);
        if (abandoned)
            throw dox::Cancelled();
        takeTexts();
        const int serial = ++told;
        QMetaObject::invokeMethod(
            window, [window, serial, done, total] { window->heard(serial, done, total); },
            Qt::QueuedConnection);
    }
    void note(const dox::TreeObject& o) {
        const std::lock_guard<std::mutex> hold(lock);
        if (abandoned)
            throw dox::Cancelled();
        places.note(o.kind, o.caption, texts.nextLines());
    }
    // The window ends the run: from now on what it handed over is the window's.
    void abandon() {
        {
            const std::lock_guard<std::mutex> hold(lock);
            abandoned = true;
        }
        answered.notify_all();
    }
    // The run itself, beside the catalogue.
    void run(CreateRun* window, dox::Catalogue& catalogue) {
        try {
            if (findings)
                settings.findings = dox::findingRows(dox::lintCatalogueSchema(
                    catalogue, settings.schema, settings.property, descriptionFile.get()));
            dox::Documenter documenter(catalogue, session, descriptionFile.get(), settings, panes);
            const auto progress = [&](int done, int total) { step(window, done, total); };
            progress(0, int(dox::checkedObjects(tree).size())); // while the batch is read
            dox::runGeneration(tree, documenter, session, panes, progress,
                               [&](const dox::TreeObject& o) { note(o); });
            finished = true;
        } catch (const dox::Cancelled&) {
        } catch (...) {
            failure = std::current_exception();
        }
    }
};

CreateRun::CreateRun(CreateContext context, QObject* parent)
    : QObject(parent), m_context(std::move(context)), m_shared(std::make_shared<Shared>()) {}

CreateRun* CreateRun::start(CreateContext context, QObject* parent) {
    auto* self = new CreateRun(std::move(context), parent);
    const CreateContext& c = self->m_context;
    Shared& s = *self->m_shared;
    s.session = *c.session;
    s.tree = *c.tree;
    s.descriptionFile = c.descriptionFile;
    s.settings = c.settings;
    s.findings = c.findings;
    s.packPiece = c.pages->packPiece();
    TextPane* const panes[] = {c.pages->Template, c.pages->Code, c.pages->SQL};
    for (int i = 0; i < 3; ++i)
        s.packing[i].pane = panes[i];

    connect(c.run, &RunControl::cancelling, self, &CreateRun::cancelled);
    self->m_wait.emplace();
    self->m_running.emplace(*c.run);
    c.run->beginCounting();
    c.pages->pcOut->hide();
    c.pages->pcOut->setCurrentIndex(0);
    c.places->clear();
    self->m_took.start();
    c.run->tell(0, int(dox::checkedObjects(s.tree).size())); // until the run is on its way
    self->m_job = runBeside(*c.catalogue, [shared = self->m_shared, self](dox::Catalogue& catalogue) {
        shared->run(self, catalogue);
    });
    whenDone(self->m_job.done, self, [self] { self->end(true); });
    return self;
}

CreateRun::~CreateRun() {
    abandon();
}

void CreateRun::abandon() {
    if (m_ended)
        return;
    m_ended = true;
    m_shared->abandon();
    m_job.letGo();
    m_showingPage.reset();
    m_running.reset();
    m_wait.reset();
}

void CreateRun::heard(int serial, int done, int total) {
    if (m_ended || m_showing)
        return;
    m_context.run->tell(done, total);
    {
        const std::lock_guard<std::mutex> hold(m_shared->lock);
        m_shared->heard = serial;
    }
    m_shared->answered.notify_all();
}

void CreateRun::cancelled() {
    if (m_ended)
        return;
    if (m_showing) { // the page on its way goes blank, which ends its showing
        if (m_pageComing)
            m_context.pages->WebBrowser->blank();
        return;
    }
    m_shared->abandon();
    // A run on a server's worker may be waiting for a statement: it ends
    // now, and the statement runs out there.  One on the pool stops at its
    // next object, in a moment, and ends as it does.
    if (m_job.apart)
        QMetaObject::invokeMethod(this, [this] { end(false); }, Qt::QueuedConnection);
}

void CreateRun::end(bool jobEnded) {
    if (m_ended || m_showing)
        return;
    m_showing = true;
    Shared& s = *m_shared;
    m_stopped = s.abandoned || !s.finished; // what a stopped run wrote stays
    if (jobEnded) {
        if (!s.abandoned) {
            s.takeTexts(); // what the run wrote after its last step (one that failed, say)
            m_warnings = *m_job.warnings + m_context.catalogue->takeWarnings();
        }
        *m_context.session = s.session;
        m_failure = s.failure;
    }
    if (s.abandoned)
        m_context.run->noteStopped();
    *m_context.places = std::move(s.places);

    // Each pane holds its text until its page is first opened; the Source
    // pane's is the page's own bytes.
    OutputPages& pages = *m_context.pages;
    const std::array<qsizetype, 4> lines = s.texts.editorLines();
    const QByteArray page = s.texts.Memo.release();
    pages.Memo->holdText(page, int(lines[0]));
    for (int i = 0; i < 3; ++i)
        s.packing[i].hold(int(lines[i + 1]));
    if (m_stopped)
        return finish(false);
    // The page shows as soon as its first part has loaded; the other pages
    // wait for the rest of a page in parts.
    m_showingPage.emplace(*m_context.run, QStringLiteral("Showing the page\u2026"));
    if (m_context.run->cancelAsked()) // as the status said it
        return finish(false);
    m_pageComing = true;
    try {
        pages.WebBrowser->present(page, 10000, PreviewView::WaitFor::FirstPart, s.pageIndex,
                                  [self = QPointer<CreateRun>(this)](bool shown) {
                                      if (self && !self->m_ended) // not when the window went
                                          self->pageShown(shown);
                                  });
    } catch (...) {
        m_pageFailure = std::current_exception();
        finish(true);
    }
}

void CreateRun::pageShown(bool shown) {
    OutputPages& pages = *m_context.pages;
    if (shown) {
        const QSignalBlocker quiet(pages.pcOut);
        pages.pcOut->setCurrentIndex(1);
        pages.pcOut->tabBar()->setEnabled(false);
        pages.pcOut->show();
    }
    if (m_context.run->cancelAsked())
        return finish(false);
    pages.WebBrowser->whenWritten([self = QPointer<CreateRun>(this)](std::exception_ptr failure) {
        if (!self || self->m_ended)
            return;
        self->m_pageFailure = failure;
        self->finish(failure || !self->m_context.run->cancelAsked());
    });
}

void CreateRun::finish(bool finished) {
    OutputPages& pages = *m_context.pages;
    RunControl& run = *m_context.run;
    m_pageComing = false;
    m_showingPage.reset();
    // Once the preview has the page's files, the Source pane alone holds
    // its text: kept packed until the page is opened.
    pages.Memo->packHeldText();
    m_context.status->clear();
    pages.pcOut->tabBar()->setEnabled(true);
    if (finished) {
        pages.updateStatusLines();
        const QSignalBlocker quiet(pages.pcOut);
        pages.pcOut->setCurrentIndex(1);
    } else if (!m_stopped) {
        // Cancelled while the page was written or shown: neither the page
        // nor the panes show.
        pages.clearPanes();
        pages.WebBrowser->blank();
        const QSignalBlocker quiet(pages.pcOut);
        pages.pcOut->setCurrentIndex(0);
    }
    if (!(finished && m_pageFailure)) {
        pages.pcOut->show();
        if (!m_context.scrollTo.isEmpty())
            pages.WebBrowser->scrollWhenThere(m_context.scrollTo);
        if (finished)
            run.showMessage(QStringLiteral("Documented %1 object%2 in %3 s.")
                                .arg(run.total())
                                .arg(run.total() == 1 ? QString() : QStringLiteral("s"))
                                .arg(double(m_took.elapsed()) / 1000, 0, 'f', 1));
        run.reportCancelled();
        run.reportWarnings(m_warnings);
    }
    const std::exception_ptr failure = m_failure ? m_failure : m_pageFailure;
    m_ended = true;
    m_running.reset();
    m_wait.reset();
    if (failure)
        guarded(*m_context.prompter, [&] { std::rethrow_exception(failure); });
    emit ended();
    deleteLater();
}
