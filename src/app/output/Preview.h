#pragma once

#include "output/PageParts.h"

#include <QPointer>
#include <QTemporaryDir>
#include <QWebEngineView>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

class QWebEngineProfile;

// The rendered preview of the HTML pane.  The page is handed over as a file
// of a private folder (so pages of any size load), its own
// JavaScript is off, nothing is fetched from the network, navigation other
// than about: and jumps inside the page is refused, no window opens and no
// context menu shows.  The program's own anchor and scroll code runs in the
// application world.
class PreviewView : public QWebEngineView {
    Q_OBJECT
public:
    explicit PreviewView(QWidget* parent = nullptr);
    ~PreviewView() override;

    // How long showHtml waits: until the page has loaded, or until it shows
    // its first part (an anchor of the page is there; a large page goes on
    // loading while the window is free).
    enum class WaitFor { Loaded, FirstPart };
    // Shows the HTML and returns once the page is there as `waitFor` asks
    // (at most `timeoutMs`).  Returns whether it is; a page still loading
    // goes on and shows when it is done.  A page shown in parts is written
    // on a thread of its own while the window stays alive: its first part
    // loads as soon as it is written, and the rest is written meanwhile
    // (see whenWritten); a page shown meanwhile takes its place.  `stop`,
    // asked while the first part is written and while the wait lasts, ends
    // both at once: the preview goes blank (returns false).  `index`, noted
    // while the page was written, spares reading a large page whole before
    // its first part.
    bool showHtml(const QByteArray& html, int timeoutMs = 10000, WaitFor waitFor = WaitFor::Loaded,
                  const std::function<bool()>& stop = {}, const PageIndex& index = {});
    // Shows the HTML as showHtml does, without waiting: `then` hears once,
    // on the window's thread, whether the page is there as `waitFor` asks
    // within `timeoutMs` (false when the preview went blank, another page
    // took its place, the time ran out while it goes on loading, or the
    // writing ended before its first part: whenWritten tells what it
    // met).  A page of its own size is written at once and
    // throws what that meets.
    void present(const QByteArray& html, int timeoutMs, WaitFor waitFor, const PageIndex& index,
                 std::function<void(bool)> then);
    // Shows the HTML as present does, and goes on without waiting: what
    // writing the page met (before its first part, or while the rest is
    // written) comes to `failed` on the window's thread.
    void showPage(const QByteArray& html, std::function<void(std::exception_ptr)> failed);
    // Hears, once the page in parts last begun is written whole (at once
    // for a page shown whole), what writing it met: null when nothing.
    void whenWritten(std::function<void(std::exception_ptr)> then);
    // Whether the page last given to showHtml has not finished loading.
    bool isLoading() const;
    // Shows an empty page.
    void blank();
    // Scrolls to the first anchor whose name equals `name` (ASCII case
    // ignored); with `partial`, when none does, to the first whose name
    // contains it.  Returns whether one was found.  While the page is still
    // loading the scroll is kept and done once it has loaded.
    bool ScrollPreviewTo(const QString& name, bool partial);
    // Scrolls as ScrollPreviewTo does, without waiting for the page's
    // answer, nor for the rest of a page in parts still being written (the
    // scroll is done once it is).
    void scrollWhenThere(const QString& name, bool partial = false);
    // Runs a script in the application world and returns its result (an
    // invalid value when it has not answered within `timeoutMs`; a late
    // answer is dropped).
    QVariant evaluate(const QString& script, int timeoutMs = 5000);

    // The whole page at the viewer's width less `cutRight` pixels (the
    // scroll bar's band), drawn strip by strip, one viewer height each;
    // the last strip is aligned to the page's bottom.  Null without a page
    // or while it is still loading.
    QImage CapturePreview(int cutRight);
    // The size CapturePreview would take; empty without a page or while it
    // is still loading.
    QSize pageSize(int cutRight);
    // The page as CapturePreview takes it, in parts of at most `maxSide`
    // pixels a side: each part, top to bottom, goes to `part` (a page wider
    // than `maxSide` is cut at that width).  `progress` hears (strips done,
    // strips) before each strip and stops the capture by returning false.
    // Returns whether the whole page was taken.
    bool capturePage(int cutRight, int maxSide, const std::function<void(const QImage&)>& part,
                     const std::function<bool(int, int)>& progress = {});
    // What capture() is given: `part` and `progress` as capturePage takes
    // them (no `part`: the page is only measured), and `then`, once it has
    // ended, whether the whole page was taken, the page's size as pageSize
    // measures it, and what it met when it failed.
    struct CaptureSteps {
        std::function<void(const QImage&)> part;
        std::function<bool(int, int)> progress;
        std::function<void(bool whole, QSize page, std::exception_ptr failure)> then;
    };
    // Takes the page as capturePage does, without waiting: step by step as
    // the engine answers, the window going on meanwhile.
    void capture(int cutRight, int maxSide, CaptureSteps steps);
    // Ends the captures still on: they tell nothing (the window goes).
    void dropCaptures();
    // Back and forth through the jumps inside the page (the view's own
    // back() does not move between the places of one file here).  Back
    // from a page shown over another (the guide, a report) shows that one
    // again as `setBackTo` says.
    void goBack();
    void goForward();
    // What Back does on the page shown now, before any jump inside it;
    // showing another page forgets it.
    void setBackTo(std::function<void()> back) { m_backTo = std::move(back); }
    // Puts the whole page on the clipboard as the viewer copies it (HTML
    // and text), once it is there; `failed` hears what writing it met.
    void copyAsWebPage(std::function<void(std::exception_ptr)> failed = {});
    // The page as PDF (A4 portrait), without waiting: `then` hears it
    // (empty when printing fails), or what writing the page met.
    void print(std::function<void(const QByteArray& pdf, std::exception_ptr failure)> then);
    // The same, waited for at most `timeoutMs`.
    QByteArray printPdf(int timeoutMs = 60000);

    // A page larger than `above` bytes shows in parts of about `part`
    // bytes, the first of about `first` (by default 4 MB, 2 MB and 512 KB:
    // the engine reads a part of 2 MB in about 1.5 s and one of 512 KB in
    // about 0.5 s, and the renderer holds one part, not the whole page).
    void setParts(qsizetype above, qsizetype part, qsizetype first = 0) {
        m_partsAbove = above;
        m_partBytes = part;
        m_firstPartBytes = first > 0 ? first : part;
    }
    // A page shown in parts: how many (0 for a page shown whole), the one
    // shown (-1 when none is), and the file of each.  Each waits for a page
    // still being written: the window asks them after `afterWriting`.
    int partCount();
    int currentPart();
    QString partPath(int part);
    // Does `then` once the page shown has all its parts written (at once
    // when it has), the window free meanwhile; not when another page has
    // taken its place.
    void afterWriting(std::function<void()> then);
    // Shows the part, then does `then`.
    void showPart(int part, const std::function<void()>& then);
    // The page in parts shows whole again (pictures, print and copy take
    // the whole page), without waiting: `then` hears whether it has
    // loaded (a page shown whole: at once, true), or what writing it met.
    void whenWhole(std::function<void(bool loaded, std::exception_ptr failure)> then);

private:
    QWebEngineProfile* m_profile;
    QUrl m_whole;          // the whole page's file
    qsizetype m_partsAbove = 4 * 1024 * 1024, m_partBytes = 2 * 1024 * 1024,
              m_firstPartBytes = 512 * 1024;
    PageParts m_anchors;   // where the anchors of a page in parts are
    QTemporaryDir m_pages; // the shown page's file, readable by this user only
    struct Writing;
    std::shared_ptr<Writing> m_writing; // the page in parts still being written
    std::exception_ptr m_writeFailure;  // what writing the shown page met, not yet told
    int m_serial = 0;
    bool m_loading = false;
    bool m_loaded = false;
    static constexpr int kMostReloads = 8;
    int m_reloads = 0;                  // times the page was asked for again after a stale load
    std::function<void()> m_whenLoaded; // a scroll or a find asked for while loading
    std::function<void()> m_backTo;     // Back from a page shown over another

    std::function<void(bool)> m_answer; // hears whether the page on its way is there
    QPointer<QObject> m_waiting;         // what the wait for it listens with

    void pageLoaded(bool ok);
    // ScrollPreviewTo; with `answer`, waiting for the page to say whether
    // it found the anchor (else true).
    bool scroll(const QString& name, bool partial, bool answer);
    // Answers m_answer once the page last loaded is there as `waitFor` asks.
    void whenShown(int timeoutMs, WaitFor waitFor);
    // Tells m_answer `shown` when the page `serial` is still the one on its way.
    void answer(int serial, bool shown);
    // Waits at once for the page's writing, as the questions about the
    // parts do (the rest of a page takes a few seconds at most to write),
    // and takes its parts and anchors.
    void settleWriting();
    // The page's writing ends within a part and is dropped.
    void dropWriting();
    // Loads a file of the private folder: the page, or one of its parts.
    void loadFile(const QUrl& file);
    class Capture;
    bool hasShownPage() const;
    // The page's size from what the page measured of itself.
    QSize pageSizeFrom(const QVariant& measured, int cutRight) const;
};
