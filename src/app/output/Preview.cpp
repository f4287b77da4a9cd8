#include "Preview.h"

#include <limits>

#include "Error.h"
#include "OneShot.h"
#include "catalogue/TextConversions.h"
#include "output/PageParts.h"

#include <QDir>
#include <QFile>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPointer>
#include <QPromise>
#include <QTimer>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <atomic>
#include <exception>
#include <memory>

namespace {

// Lets the page have what it was given and nothing else: no other file, and
// nothing from the network.
class LocalOnly : public QWebEngineUrlRequestInterceptor {
public:
    LocalOnly(const QUrl* page, const QList<QUrl>* parts, QObject* parent)
        : QWebEngineUrlRequestInterceptor(parent), m_page(page), m_parts(parts) {}
    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        const QUrl url = info.requestUrl();
        const QString scheme = url.scheme();
        if (scheme == QLatin1String("about") || scheme == QLatin1String("data"))
            return;
        const QUrl file = url.adjusted(QUrl::RemoveFragment);
        if (file != *m_page && !m_parts->contains(file))
            info.block(true);
    }

private:
    const QUrl* m_page;
    const QList<QUrl>* m_parts;
};

// Refuses every navigation but about:, jumps inside the page and between
// the parts of a page shown in parts, and every new window.
class PreviewPage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;
    QUrl expected;      // the page the program itself loads, or the part followed to
    QList<QUrl> parts;  // the parts of a large page; empty for a page shown whole

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
        if (url.toString().startsWith(QLatin1String("about:")))
            return true;
        if (!isMainFrame || expected.isEmpty())
            return false;
        const QUrl file = url.adjusted(QUrl::RemoveFragment);
        if (parts.contains(file)) { // a link to another part
            expected = file;
            return true;
        }
        // Our own load, or a jump to an anchor of the page that is shown.
        return file == expected;
    }
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
};

// A text as a JavaScript string expression (a JSON array's one element), so
// that no character of it can change the script.
QString scriptString(const QString& text) {
    return QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact)) +
           QStringLiteral("[0]");
}

// What a wait shares with the engine's callback.  The callback holds its own
// share, so an answer that arrives after the wait has given up lands here
// and is dropped; the wait's event loop is reached only while it runs.
template <class T> struct Answer {
    T value{};
    bool answered = false;
    QPointer<QEventLoop> loop;

    void give(const T& v) {
        value = v;
        answered = true;
        if (loop)
            loop->quit();
    }
    // Runs an event loop until the answer is in or `timeoutMs` have passed
    // (no limit when negative).
    void wait(int timeoutMs = -1) {
        if (answered)
            return;
        QEventLoop local;
        loop = &local;
        if (timeoutMs >= 0)
            QTimer::singleShot(timeoutMs, &local, &QEventLoop::quit);
        local.exec();
    }
};

// Waits, the window alive, for whether the page `view` shows is there;
// `stop`, asked at once and every 50 ms, blanks the preview, which answers.
void waitAnswered(PreviewView& view, Answer<bool>& shown, const std::function<bool()>& stop) {
    QTimer stopping;
    QObject::connect(&stopping, &QTimer::timeout, &view, [&view, &stop] {
        if (stop())
            view.blank();
    });
    if (stop) {
        if (stop())
            view.blank();
        stopping.start(50);
    }
    shown.wait();
}

} // namespace

PreviewView::PreviewView(QWidget* parent)
    : QWebEngineView(parent), m_profile(new QWebEngineProfile(this)) {
    auto* page = new PreviewPage(m_profile, this);
    m_profile->setUrlRequestInterceptor(new LocalOnly(&page->expected, &page->parts, m_profile));
    QWebEngineSettings* s = page->settings();
    s->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
    setPage(page);
    setContextMenuPolicy(Qt::NoContextMenu);
    connect(page, &QWebEnginePage::loadFinished, this, &PreviewView::pageLoaded);
}

PreviewView::~PreviewView() {
    dropWriting(); // it writes into the private folder
    // The page must go before the profile it uses.
    delete page();
}

namespace {

// The copy the preview loads lays out only the tables near the screen: a
// page of thousands of objects shows and scrolls at once.  The saved page is
// the one the panes hold; pictures and print take the whole page.
//
// Written straight into the private folder, not synced to disk: each page
// and part has a file name of its own and is loaded once written.
void writeWithLazyLayout(const QString& path, QByteArrayView html) {
    static const QByteArray style =
        "<style>table { content-visibility: auto; contain-intrinsic-size: auto 120px; }</style>";
    const qsizetype head = html.indexOf("<head>");
    const qsizetype at = head < 0 ? 0 : head + 6;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(html.data(), at) != at ||
        (head >= 0 && file.write(style) != style.size()) ||
        file.write(html.data() + at, html.size() - at) != html.size() - at)
        throw dox::Error(QStringLiteral("Cannot create file \"%1\". %2").arg(path, file.errorString()));
}

} // namespace

// A page in parts being written: its parts first, the first of them shown
// as soon as it is written, then the whole page for pictures and print.
struct PreviewView::Writing {
    int serial = 0;
    QFuture<void> job;
    std::atomic<bool> abandoned{false};
    std::atomic<bool> firstWritten{false};
    QPromise<void> first; // finished once the first part is written, or the job ends
    // The job's own until it has ended.
    std::exception_ptr failure;
    QList<QUrl> parts;
    PageParts anchors;
};

namespace {
struct Abandoned {};
} // namespace

bool PreviewView::showHtml(const QByteArray& html, int timeoutMs, WaitFor waitFor,
                           const std::function<bool()>& stop, const PageIndex& index) {
    auto shown = std::make_shared<Answer<bool>>();
    present(html, timeoutMs, waitFor, index, [shown](bool there) { shown->give(there); });
    waitAnswered(*this, *shown, stop);
    if (!shown->value) // the writing ended before its first part: what it met
        if (const std::exception_ptr failure = std::exchange(m_writeFailure, nullptr))
            std::rethrow_exception(failure);
    return shown->value;
}

void PreviewView::showPage(const QByteArray& html, std::function<void(std::exception_ptr)> failed) {
    present(html, 10000, WaitFor::FirstPart, {}, [this, failed](bool) {
        // Shown or not (blank, or another page took its place), what the
        // writing met is told once it has ended.
        whenWritten([failed](std::exception_ptr failure) {
            if (failure)
                failed(failure);
        });
    });
}

void PreviewView::present(const QByteArray& html, int timeoutMs, WaitFor waitFor,
                          const PageIndex& index, std::function<void(bool)> then) {
    // The page goes to the engine as a file of a private folder: any size
    // loads, and the engine reads it at its own pace.
    auto* preview = static_cast<PreviewPage*>(page());
    answer(m_serial, false); // a page on its way is not shown: this one takes its place
    dropWriting();
    m_writeFailure = nullptr;
    m_backTo = nullptr; // the page it was shown over is gone
    for (const QString& file : QDir(m_pages.path()).entryList(QDir::Files))
        QFile::remove(m_pages.filePath(file)); // the page shown before
    preview->parts.clear();
    m_anchors = PageParts();
    const int serial = ++m_serial;
    const QString path = m_pages.filePath(QStringLiteral("page-%1.html").arg(serial));
    m_whole = QUrl::fromLocalFile(path);
    m_answer = std::move(then);
    // A large page shows in parts the engine reads in moments; pictures,
    // print and copy take the whole page (see whenWhole).
    if (html.size() <= m_partsAbove) {
        try {
            writeWithLazyLayout(path, html);
        } catch (...) {
            m_answer = nullptr;
            throw;
        }
        preview->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
        loadFile(m_whole);
        return whenShown(timeoutMs, waitFor);
    }
    // Written off the window's thread while the window stays alive.
    const QDir folder(m_pages.path());
    const auto partUrl = [folder, serial](int k) {
        return QUrl::fromLocalFile(
            folder.filePath(QStringLiteral("page-%1-%2.html").arg(serial).arg(k + 1)));
    };
    auto writing = std::make_shared<Writing>();
    writing->serial = serial;
    writing->first.start();
    writing->job = startOneShot([writing, html, path, partUrl, index, partBytes = m_partBytes,
                                 firstBytes = m_firstPartBytes] {
        try {
            writing->anchors = splitPage(
                html, partBytes, [&](int k) { return partUrl(k).fileName(); },
                [&](int k, const QByteArray& part) {
                    if (writing->abandoned)
                        throw Abandoned();
                    writeWithLazyLayout(partUrl(k).toLocalFile(), part);
                    writing->parts << partUrl(k);
                    if (k == 0) {
                        writing->firstWritten = true;
                        writing->first.finish();
                    }
                },
                firstBytes, &index);
            if (writing->abandoned)
                throw Abandoned();
            writeWithLazyLayout(path, html);
        } catch (const Abandoned&) {
        } catch (...) {
            writing->failure = std::current_exception();
        }
        if (!writing->firstWritten)
            writing->first.finish();
    });
    m_writing = writing;
    // The other parts join the page (its links to them, the anchors) as
    // soon as they are written.
    whenDone(writing->job, this, [this, writing] {
        if (m_writing == writing)
            settleWriting();
    });
    // The first part shows as soon as it is written, while the rest is
    // written; links to the others work once they are (settleWriting).
    // Links between parts are links between files of the private folder;
    // nothing else is let through (see LocalOnly).
    whenDone(writing->first.future(), this, [this, writing, serial, partUrl, timeoutMs, waitFor] {
        if (serial != m_serial) // blank, or another page took its place: answered
            return;
        if (!writing->firstWritten) { // the writing ended before its first part
            settleWriting();
            return answer(serial, false);
        }
        auto* preview = static_cast<PreviewPage*>(page());
        if (m_writing == writing) // else the whole page is written and taken already
            preview->parts = {partUrl(0)};
        preview->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
        loadFile(partUrl(0));
        whenShown(timeoutMs, waitFor);
    });
}

void PreviewView::settleWriting() {
    if (!m_writing)
        return;
    const std::shared_ptr<Writing> writing = m_writing;
    writing->job.waitForFinished();
    if (m_writing != writing) // a page shown meanwhile took its place
        return;
    m_writing.reset();
    if (writing->serial != m_serial)
        return;
    if (writing->failure) {
        m_writeFailure = writing->failure;
        return;
    }
    auto* preview = static_cast<PreviewPage*>(page());
    preview->parts = writing->parts;
    m_anchors = writing->anchors;
}

void PreviewView::whenWritten(std::function<void(std::exception_ptr)> then) {
    const std::shared_ptr<Writing> writing = m_writing;
    if (!writing)
        return then(std::exchange(m_writeFailure, nullptr));
    whenDone(writing->job, this, [this, writing, then] {
        if (m_writing == writing)
            settleWriting();
        then(std::exchange(m_writeFailure, nullptr));
    });
}

void PreviewView::dropWriting() {
    if (const std::shared_ptr<Writing> writing = std::exchange(m_writing, nullptr)) {
        writing->abandoned = true;
        writing->job.waitForFinished(); // within a part
    }
}

void PreviewView::whenShown(int timeoutMs, WaitFor waitFor) {
    auto* preview = static_cast<PreviewPage*>(page());
    const int serial = m_serial;
    // A page that is still loading when the time is up goes on loading and
    // shows when it is done; a scroll asked for meanwhile waits for it.
    if (!m_loading)
        return answer(serial, m_loaded);
    delete m_waiting;
    m_waiting = new QObject(this); // what the wait listens with; it goes with the answer
    const QPointer<QObject> waiting = m_waiting;
    connect(preview, &QWebEnginePage::loadFinished, m_waiting, [this, serial] {
        if (!m_loading)
            answer(serial, m_loaded);
    });
    // A large page shows its first part long before it has loaded: the
    // first anchor of the new page is enough.
    if (waitFor == WaitFor::FirstPart) {
        auto* probe = new QTimer(m_waiting);
        auto asking = std::make_shared<bool>(false);
        const QString script = QStringLiteral("location.href === %1 && document.anchors.length > 0")
                                   .arg(scriptString(preview->expected.toString()));
        connect(probe, &QTimer::timeout, m_waiting, [this, preview, serial, asking, script, waiting] {
            if (*asking)
                return;
            *asking = true;
            preview->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                                   [this, serial, asking, waiting](const QVariant& v) {
                                       *asking = false;
                                       if (waiting && v.toBool())
                                           answer(serial, true);
                                   });
        });
        probe->start(100);
    }
    QTimer::singleShot(timeoutMs, m_waiting, [this, serial] { answer(serial, false); });
}

void PreviewView::answer(int serial, bool shown) {
    if (serial != m_serial)
        return;
    if (m_waiting)
        m_waiting->deleteLater();
    m_waiting = nullptr;
    if (const auto then = std::exchange(m_answer, nullptr))
        then(shown);
}


bool PreviewView::isLoading() const { return m_loading; }

void PreviewView::pageLoaded(bool ok) {
    auto* preview = static_cast<PreviewPage*>(page());
    if (preview->url().adjusted(QUrl::RemoveFragment) != preview->expected) {
        // A navigation asked for earlier (the blank page, the last page)
        // finished after ours began.  The engine ends them in any order,
        // and one that ends late may take our page's place and drop its
        // load without a word: ask for the page again, each time one ends
        // (a few times at most, should the page never come).
        if (m_loading && m_reloads < kMostReloads) {
            ++m_reloads;
            preview->load(preview->expected);
        }
        return;
    }
    m_loading = false;
    m_loaded = ok;
    if (const auto then = std::exchange(m_whenLoaded, {}))
        then();
}

void PreviewView::loadFile(const QUrl& file) {
    auto* preview = static_cast<PreviewPage*>(page());
    preview->expected = file;
    m_loading = true;
    m_reloads = 0;
    preview->load(file);
}

int PreviewView::partCount() {
    settleWriting();
    return int(static_cast<const PreviewPage*>(page())->parts.size());
}

int PreviewView::currentPart() {
    settleWriting();
    const auto* preview = static_cast<const PreviewPage*>(page());
    return int(preview->parts.indexOf(preview->expected));
}

QString PreviewView::partPath(int part) {
    settleWriting();
    return static_cast<const PreviewPage*>(page())->parts.value(part).toLocalFile();
}

void PreviewView::afterWriting(std::function<void()> then) {
    if (!m_writing || m_writing->job.isFinished())
        return then();
    whenDone(m_writing->job, this, [this, then = std::move(then), serial = m_serial] {
        if (serial == m_serial)
            then();
    });
}

void PreviewView::showPart(int part, const std::function<void()>& then) {
    settleWriting();
    auto* preview = static_cast<PreviewPage*>(page());
    if (part < 0 || part >= preview->parts.size())
        return;
    if (preview->parts.at(part) == preview->expected && !m_loading)
        return then();
    m_whenLoaded = then;
    loadFile(preview->parts.at(part));
}

void PreviewView::blank() {
    if (m_writing)
        m_writing->abandoned = true; // stops within a part; dropped by the next page
    const int serial = m_serial;
    m_loading = false;
    m_whenLoaded = {};
    page()->load(QUrl(QStringLiteral("about:blank")));
    answer(serial, false); // the page on its way is not shown
    ++m_serial; // a page still being written is not shown
}

QVariant PreviewView::evaluate(const QString& script, int timeoutMs) {
    auto answer = std::make_shared<Answer<QVariant>>();
    page()->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                          [answer](const QVariant& v) { answer->give(v); });
    answer->wait(timeoutMs);
    return answer->value;
}

bool PreviewView::ScrollPreviewTo(const QString& name, bool partial) {
    return scroll(name, partial, true);
}

void PreviewView::scrollWhenThere(const QString& name, bool partial) {
    scroll(name, partial, false);
}

bool PreviewView::scroll(const QString& name, bool partial, bool answer) {
    const auto scroll = [this, name, partial, answer] { this->scroll(name, partial, answer); };
    if (m_loading) { // done once the page is there
        m_whenLoaded = scroll;
        return false;
    }
    if (!answer && m_writing && !m_writing->job.isFinished()) {
        // The rest of a page in parts is still being written.
        afterWriting(scroll);
        return true;
    }
    settleWriting();
    auto* preview = static_cast<PreviewPage*>(page());
    if (!preview->parts.isEmpty() && preview->expected != m_whole) {
        // The part that holds the anchor, as the script below would pick it.
        int part = m_anchors.anchors.value(dox::asciiUpper(name), -1);
        for (int i = 0; partial && part < 0 && i < m_anchors.order.size(); ++i)
            if (m_anchors.order.at(i).first.contains(name))
                part = m_anchors.order.at(i).second;
        if (part < 0)
            return false;
        if (preview->parts.at(part) != preview->expected) {
            showPart(part, scroll);
            return true;
        }
    }
    // ASCII letters folded for the exact test; the partial test is
    // case-sensitive.
    const QString script = QStringLiteral(
        "(function(wanted, partial) {"
        "  var fold = function(s) { return s.replace(/[a-z]/g, function(c) { return c.toUpperCase(); }); };"
        "  var anchors = document.anchors;"
        "  var pick = null;"
        "  for (var i = 0; i < anchors.length && !pick; ++i)"
        "    if (fold(anchors[i].name) === fold(wanted)) pick = anchors[i];"
        "  for (var j = 0; partial && j < anchors.length && !pick; ++j)"
        "    if (anchors[j].name.indexOf(wanted) >= 0) pick = anchors[j];"
        "  if (pick) pick.scrollIntoView(true);"
        "  return pick !== null;"
        "})(%1, %2)")
                               .arg(scriptString(name), partial ? QStringLiteral("true") : QStringLiteral("false"));
    if (answer)
        return evaluate(script).toBool();
    page()->runJavaScript(script, QWebEngineScript::ApplicationWorld);
    return true;
}

namespace {

// Where the tiles of one axis start: one view apart, the last aligned to the
// page's far edge.
QList<int> tileStarts(int page, int view) {
    QList<int> starts{0};
    for (int at = view; at < page; at += view)
        starts << qMin(at, page - view);
    return starts;
}

} // namespace

namespace {

// The page's size as the capture sees it: a page shorter than the viewer is
// as high as its content; one wider than the viewer is taken to its right
// edge.
const char* const kMeasure =
    "(function() {"
    "  var e = document.documentElement, b = document.body;"
    "  var height = e.scrollHeight;"
    "  if (e.scrollHeight <= e.clientHeight && b) {"
    "    var r = document.createRange(); r.selectNodeContents(b);"
    "    var s = getComputedStyle(b);"
    "    var bottom = r.getBoundingClientRect().bottom + parseFloat(s.paddingBottom) +"
    "                 parseFloat(s.marginBottom);"
    "    height = Math.min(e.scrollHeight, Math.ceil(bottom));"
    "  }"
    "  return [e.scrollWidth, height];"
    "})()";

} // namespace

bool PreviewView::hasShownPage() const {
    return !m_loading && url().adjusted(QUrl::RemoveFragment) ==
                             static_cast<const PreviewPage*>(page())->expected;
}

QSize PreviewView::pageSizeFrom(const QVariant& measured, int cutRight) const {
    const QVariantList size = measured.toList();
    const int viewWidth = width();
    const int pageWidth = size.value(0).toInt() > viewWidth ? size.value(0).toInt()
                                                           : viewWidth - cutRight;
    return QSize(pageWidth, size.value(1).toInt());
}

void PreviewView::whenWhole(std::function<void(bool loaded, std::exception_ptr failure)> then) {
    whenWritten([this, then](std::exception_ptr failure) {
        auto* preview = static_cast<PreviewPage*>(page());
        if (failure || preview->parts.isEmpty() || preview->expected == m_whole)
            return then(!failure, failure);
        auto* listening = new QObject(this);
        connect(preview, &QWebEnginePage::loadFinished, listening, [this, listening, then] {
            if (m_loading || listening->property("told").toBool())
                return;
            listening->setProperty("told", true);
            listening->deleteLater();
            then(m_loaded, nullptr);
        });
        loadFile(m_whole);
    });
}

// A capture of the page, step by step as the engine answers: the whole page
// loaded, drawn without scroll bars from its top, screen by screen; then
// back to the top with the scroll bars it had.  Without `part` it only
// measures the page.
class PreviewView::Capture : public QObject {
public:
    static constexpr const char* kName = "capture of the page";

    Capture(PreviewView& view, int cutRight, int maxSide, CaptureSteps steps)
        : QObject(&view), m_view(view), m_cutRight(cutRight), m_maxSide(maxSide),
          m_steps(std::move(steps)) {
        setObjectName(QLatin1String(kName));
    }

    void start() {
        m_view.whenWhole([self = QPointer<Capture>(this)](bool, std::exception_ptr failure) {
            if (self)
                self->guard([&] {
                    if (failure)
                        std::rethrow_exception(failure);
                    self->unscroll();
                });
        });
    }

private:
    void guard(const std::function<void()>& step) {
        try {
            step();
        } catch (...) {
            finish(false, std::current_exception());
        }
    }
    void js(const QString& script, std::function<void(const QVariant&)> then) {
        m_view.page()->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                                     [self = QPointer<Capture>(this), then](const QVariant& v) {
                                         if (self)
                                             self->guard([&] { then(v); });
                                     });
    }
    void after(int ms, std::function<void()> then) {
        QTimer::singleShot(ms, this, [this, then] { guard(then); });
    }

    void unscroll() {
        if (!m_view.hasShownPage())
            return finish(false);
        js(QStringLiteral("var s = document.body ? document.body.style : null;"
                          "var was = s ? [s.overflowX, s.overflowY] : null;"
                          "if (s) { s.overflowX = 'hidden'; s.overflowY = 'hidden'; }"
                          "window.scrollTo(0, 0); JSON.stringify(was)"),
           [this](const QVariant& was) {
               m_overflow = was.toString();
               m_unscrolled = true;
               js(QLatin1String(kMeasure), [this](const QVariant& measured) {
                   m_page = m_view.pageSizeFrom(measured, m_cutRight);
                   begin();
               });
           });
    }
    void begin() {
        m_strip = m_view.height();
        if (!m_steps.part) // measured only
            return finish(!m_page.isEmpty());
        if (m_page.isEmpty() || m_strip <= 0)
            return finish(false);
        m_pageWidth = qMin(m_page.width(), m_maxSide); // wider pages are cut
        m_columns = tileStarts(m_pageWidth, m_view.width());
        m_total = int(m_columns.size()) * int(tileStarts(m_page.height(), m_strip).size());
        startPart();
    }
    void startPart() {
        const int partHeight = qMin(m_maxSide, m_page.height() - m_top);
        m_image = QImage(m_pageWidth, partHeight, QImage::Format_RGB32);
        if (m_image.isNull())
            throw dox::Error(QStringLiteral("There is not enough memory for a picture of %1 x %2 px.")
                                 .arg(m_pageWidth)
                                 .arg(partHeight));
        m_image.fill(Qt::white);
        m_rows = tileStarts(partHeight, qMin(m_strip, partHeight));
        m_row = m_column = 0;
        nextScreen();
    }
    void nextScreen() {
        if (m_column == m_columns.size()) {
            m_column = 0;
            ++m_row;
        }
        if (m_row == m_rows.size()) {
            m_steps.part(std::exchange(m_image, QImage()));
            m_top += m_maxSide;
            if (m_top < m_page.height())
                return startPart();
            if (m_steps.progress)
                m_steps.progress(m_total, m_total);
            return finish(true);
        }
        if (m_steps.progress && !m_steps.progress(m_done, m_total))
            return finish(false);
        ++m_done;
        const int x = m_columns.at(m_column), y = m_top + m_rows.at(m_row);
        js(QStringLiteral("window.scrollTo(%1, %2);"
                          "window.__doxteraFrame = false;"
                          "requestAnimationFrame(function() { requestAnimationFrame(function() {"
                          "  window.__doxteraFrame = true; }); }); true")
               .arg(x)
               .arg(y),
           [this](const QVariant&) {
               m_framing.start();
               awaitFrame();
           });
    }
    // Two animation frames after a change the page has been drawn anew;
    // the frame then still has to reach this widget.
    void awaitFrame() {
        js(QStringLiteral("window.__doxteraFrame === true"), [this](const QVariant& drawn) {
            if (!drawn.toBool() && m_framing.elapsed() < 2000)
                return after(10, [this] { awaitFrame(); });
            after(50, [this] { takeScreen(); });
        });
    }
    void takeScreen() {
        // The view shows the page from where it could scroll to.
        js(QStringLiteral("[window.scrollX, window.scrollY]"), [this](const QVariant& at) {
            const QVariantList shown = at.toList();
            QPainter painter(&m_image);
            painter.drawImage(QPoint(shown.value(0).toInt(), shown.value(1).toInt() - m_top),
                              m_view.grab(QRect(0, 0, m_view.width(), m_strip)).toImage());
            painter.end();
            ++m_column;
            nextScreen();
        });
    }
    void finish(bool whole, std::exception_ptr failure = nullptr) {
        if (std::exchange(m_finished, true))
            return;
        const auto tell = [this, whole, failure] {
            if (const auto then = std::exchange(m_steps.then, {}))
                then(whole, m_page, failure);
            deleteLater();
        };
        if (!m_unscrolled)
            return tell();
        m_view.page()->runJavaScript(
            QStringLiteral("(function(was) {"
                           "  if (was && document.body) {"
                           "    document.body.style.overflowX = was[0];"
                           "    document.body.style.overflowY = was[1]; }"
                           "  window.scrollTo(0, 0); })(%1)")
                .arg(m_overflow.isEmpty() ? QStringLiteral("null") : m_overflow),
            QWebEngineScript::ApplicationWorld,
            [self = QPointer<Capture>(this), tell](const QVariant&) {
                if (self)
                    tell();
            });
    }

    PreviewView& m_view;
    int m_cutRight, m_maxSide;
    CaptureSteps m_steps;
    QString m_overflow;
    bool m_unscrolled = false, m_finished = false;
    QSize m_page;
    int m_strip = 0, m_pageWidth = 0, m_top = 0, m_done = 0, m_total = 0;
    QList<int> m_columns, m_rows;
    int m_row = 0, m_column = 0;
    QImage m_image;
    QElapsedTimer m_framing;
};

void PreviewView::dropCaptures() {
    qDeleteAll(findChildren<QObject*>(QLatin1String(Capture::kName), Qt::FindDirectChildrenOnly));
}

void PreviewView::capture(int cutRight, int maxSide, CaptureSteps steps) {
    (new Capture(*this, cutRight, maxSide, std::move(steps)))->start();
}

QSize PreviewView::pageSize(int cutRight) {
    auto measured = std::make_shared<Answer<QSize>>();
    capture(cutRight, 0, {{}, {}, [measured](bool, QSize page, std::exception_ptr) { measured->give(page); }});
    measured->wait();
    return measured->value;
}

bool PreviewView::capturePage(int cutRight, int maxSide,
                              const std::function<void(const QImage&)>& part,
                              const std::function<bool(int, int)>& progress) {
    auto taken = std::make_shared<Answer<std::pair<bool, std::exception_ptr>>>();
    capture(cutRight, maxSide, {part, progress, [taken](bool whole, QSize, std::exception_ptr failure) {
                                    taken->give({whole, failure});
                                }});
    taken->wait();
    if (taken->value.second)
        std::rethrow_exception(taken->value.second);
    return taken->value.first;
}

QImage PreviewView::CapturePreview(int cutRight) {
    QImage whole;
    capturePage(cutRight, std::numeric_limits<int>::max(), [&](const QImage& image) { whole = image; });
    return whole;
}

void PreviewView::goBack() {
    // Within the page first; at its first place, the page it was shown over.
    if (m_backTo && evaluate(QStringLiteral("location.hash")).toString().isEmpty()) {
        const auto back = std::exchange(m_backTo, {});
        back();
        return;
    }
    page()->runJavaScript(QStringLiteral("history.back()"), QWebEngineScript::ApplicationWorld);
}

void PreviewView::goForward() {
    page()->runJavaScript(QStringLiteral("history.forward()"), QWebEngineScript::ApplicationWorld);
}

void PreviewView::copyAsWebPage(std::function<void(std::exception_ptr)> failed) {
    whenWhole([this, failed](bool, std::exception_ptr failure) {
        if (failure)
            return failed ? failed(failure) : void();
        setFocus(); // the editing commands act on the focused page
        page()->triggerAction(QWebEnginePage::SelectAll);
        page()->triggerAction(QWebEnginePage::Copy);
        page()->triggerAction(QWebEnginePage::Unselect);
    });
}

void PreviewView::print(std::function<void(const QByteArray& pdf, std::exception_ptr failure)> then) {
    whenWhole([this, then](bool, std::exception_ptr failure) {
        if (failure)
            return then({}, failure);
        page()->printToPdf([then](const QByteArray& bytes) { then(bytes, nullptr); },
                           QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                       QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));
    });
}

QByteArray PreviewView::printPdf(int timeoutMs) {
    auto answer = std::make_shared<Answer<QByteArray>>();
    print([answer](const QByteArray& bytes, std::exception_ptr) { answer->give(bytes); });
    answer->wait(timeoutMs);
    return answer->value;
}
