#pragma once

#include <QWebEngineView>

class QWebEngineProfile;
class PageSchemeHandler;

// The rendered preview of the HTML pane.  The page is served from memory
// through the "doxtera:" scheme (so pages of any size load), its own
// JavaScript is off, nothing is fetched from the network, navigation other
// than about: and jumps inside the page is refused, no window opens and no
// context menu shows.  The program's own anchor and scroll code runs in the
// application world.
class PreviewView : public QWebEngineView {
    Q_OBJECT
public:
    explicit PreviewView(QWidget* parent = nullptr);
    ~PreviewView() override;

    // Registers the "doxtera:" scheme; call once before the application
    // object is created.
    static void registerScheme();

    // Shows the HTML and returns once the page has loaded (at most
    // `timeoutMs`).  Returns whether it loaded.
    bool showHtml(const QByteArray& html, int timeoutMs = 10000);
    // Shows an empty page.
    void blank();
    // Scrolls to the first anchor whose name equals `name` (ASCII case
    // ignored); with `partial`, when none does, to the first whose name
    // contains it.  Returns whether one was found.
    bool ScrollPreviewTo(const QString& name, bool partial);
    // Runs a script in the application world and returns its result.
    QVariant evaluate(const QString& script, int timeoutMs = 5000);

    // The whole page at the viewer's width less `cutRight` pixels (the
    // scroll bar's band), drawn strip by strip, one viewer height each;
    // the last strip is aligned to the page's bottom.  Null without a page.
    QImage CapturePreview(int cutRight);
    // Puts the whole page on the clipboard as the viewer copies it (HTML
    // and text).
    void copyAsWebPage();
    // The page as PDF (A4 portrait); empty when printing fails.
    QByteArray printPdf(int timeoutMs = 60000);

private:
    QWebEngineProfile* m_profile;
    PageSchemeHandler* m_handler;
    int m_serial = 0;

    void waitForFrame();
};
