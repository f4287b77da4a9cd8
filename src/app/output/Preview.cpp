#include "Preview.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QTimer>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>

namespace {

const QByteArray kScheme = "doxtera";

bool isPageUrl(const QUrl& url) { return url.scheme().toLatin1() == kScheme; }

// Lets the page have what it was given and nothing from the network.
class LocalOnly : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        const QString scheme = info.requestUrl().scheme();
        if (scheme != QLatin1String(kScheme) && scheme != QLatin1String("about") &&
            scheme != QLatin1String("data"))
            info.block(true);
    }
};

// Refuses every navigation but about: and jumps inside the page, and every
// new window.
class PreviewPage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;
    QUrl expected; // the page the program itself loads

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
        if (url.toString().startsWith(QLatin1String("about:")))
            return true;
        if (!isPageUrl(url))
            return false;
        // Our own load, or a jump to an anchor of the page that is shown.
        const QUrl page = url.adjusted(QUrl::RemoveFragment);
        return isMainFrame && (page == expected.adjusted(QUrl::RemoveFragment) ||
                               page == this->url().adjusted(QUrl::RemoveFragment));
    }
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
};

} // namespace

// Serves the page's bytes from memory.
class PageSchemeHandler : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    QByteArray html;

    void requestStarted(QWebEngineUrlRequestJob* job) override {
        auto* buffer = new QBuffer(job);
        buffer->setData(html);
        buffer->open(QIODevice::ReadOnly);
        job->reply("text/html;charset=utf-8", buffer);
    }
};

void PreviewView::registerScheme() {
    QWebEngineUrlScheme scheme(kScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setFlags(QWebEngineUrlScheme::LocalScheme);
    QWebEngineUrlScheme::registerScheme(scheme);
}

PreviewView::PreviewView(QWidget* parent)
    : QWebEngineView(parent), m_profile(new QWebEngineProfile(this)),
      m_handler(new PageSchemeHandler(this)) {
    m_profile->setUrlRequestInterceptor(new LocalOnly(m_profile));
    m_profile->installUrlSchemeHandler(kScheme, m_handler);
    auto* page = new PreviewPage(m_profile, this);
    QWebEngineSettings* s = page->settings();
    s->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
    setPage(page);
    setContextMenuPolicy(Qt::NoContextMenu);
}

PreviewView::~PreviewView() {
    // The page must go before the profile it uses.
    delete page();
}

bool PreviewView::showHtml(const QByteArray& html, int timeoutMs) {
    m_handler->html = html;
    auto* preview = static_cast<PreviewPage*>(page());
    preview->expected = QUrl(QStringLiteral("%1://page/%2").arg(QLatin1String(kScheme)).arg(++m_serial));
    QEventLoop loop;
    bool loaded = false;
    const auto done = connect(preview, &QWebEnginePage::loadFinished, &loop, [&](bool ok) {
        loaded = ok;
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    preview->load(preview->expected);
    loop.exec();
    disconnect(done);
    return loaded;
}

void PreviewView::blank() {
    m_handler->html.clear();
    page()->load(QUrl(QStringLiteral("about:blank")));
}

QVariant PreviewView::evaluate(const QString& script, int timeoutMs) {
    QEventLoop loop;
    QVariant result;
    bool answered = false;
    page()->runJavaScript(script, QWebEngineScript::ApplicationWorld, [&](const QVariant& v) {
        result = v;
        answered = true;
        loop.quit();
    });
    if (!answered) {
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return result;
}

bool PreviewView::ScrollPreviewTo(const QString& name, bool partial) {
    // ASCII letters folded for the exact test; the partial test is
    // case-sensitive.  The name travels as a JSON string literal.
    const QString quoted = QString::fromUtf8(
        QJsonDocument(QJsonArray{name}).toJson(QJsonDocument::Compact));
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
        "})(%1[0], %2)")
                               .arg(quoted, partial ? QStringLiteral("true") : QStringLiteral("false"));
    return evaluate(script).toBool();
}

void PreviewView::waitForFrame() {
    // Two animation frames after a change the page has been drawn anew; the
    // frame then still has to reach this widget.
    evaluate(QStringLiteral("window.__doxteraFrame = false;"
                            "requestAnimationFrame(function() { requestAnimationFrame(function() {"
                            "  window.__doxteraFrame = true; }); }); true"));
    QElapsedTimer waited;
    waited.start();
    while (!evaluate(QStringLiteral("window.__doxteraFrame === true")).toBool() &&
           waited.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 50)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

QImage PreviewView::CapturePreview(int cutRight) {
    if (!isPageUrl(url()))
        return QImage();
    const QString overflow = evaluate(QStringLiteral(
        "var s = document.body ? document.body.style : null;"
        "var was = s ? [s.overflowX, s.overflowY] : null;"
        "if (s) { s.overflowX = 'hidden'; s.overflowY = 'hidden'; }"
        "window.scrollTo(0, 0); JSON.stringify(was)")).toString();
    // A page shorter than the viewer is as high as its content.
    const int pageHeight = evaluate(QStringLiteral(
        "(function() {"
        "  var e = document.documentElement, b = document.body;"
        "  if (e.scrollHeight > e.clientHeight || !b) return e.scrollHeight;"
        "  var r = document.createRange(); r.selectNodeContents(b);"
        "  var s = getComputedStyle(b);"
        "  var bottom = r.getBoundingClientRect().bottom + parseFloat(s.paddingBottom) +"
        "               parseFloat(s.marginBottom);"
        "  return Math.min(e.scrollHeight, Math.ceil(bottom));"
        "})()")).toInt();
    const int width = this->width();
    const int strip = height();
    if (pageHeight <= 0 || width - cutRight <= 0 || strip <= 0)
        return QImage();

    QImage page(width - cutRight, pageHeight, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    const auto draw = [&](int top) {
        waitForFrame();
        painter.drawImage(QPoint(0, top), grab(QRect(0, 0, width, strip)).toImage());
    };
    int y = strip;
    for (;;) {
        draw(y - strip);
        if (y >= pageHeight)
            break;
        evaluate(QStringLiteral("window.scrollTo(0, %1)").arg(y));
        y += strip;
        if (y > pageHeight)
            break;
    }
    if (y > pageHeight && y > strip) // the last strip, aligned to the bottom
        draw(pageHeight - strip);
    painter.end();

    // Back to the top, with the scroll bars the page had.
    evaluate(QStringLiteral("(function(was) {"
                            "  if (was && document.body) {"
                            "    document.body.style.overflowX = was[0];"
                            "    document.body.style.overflowY = was[1]; }"
                            "  window.scrollTo(0, 0); })(%1)")
                 .arg(overflow.isEmpty() ? QStringLiteral("null") : overflow));
    return page;
}

void PreviewView::copyAsWebPage() {
    setFocus(); // the editing commands act on the focused page
    page()->triggerAction(QWebEnginePage::SelectAll);
    page()->triggerAction(QWebEnginePage::Copy);
    page()->triggerAction(QWebEnginePage::Unselect);
}

QByteArray PreviewView::printPdf(int timeoutMs) {
    QEventLoop loop;
    QByteArray pdf;
    bool answered = false;
    page()->printToPdf(
        [&](const QByteArray& bytes) {
            pdf = bytes;
            answered = true;
            loop.quit();
        },
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15),
                    QPageLayout::Millimeter));
    if (!answered) {
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return pdf;
}
