#include "Preview.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QEventLoop>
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
