#pragma once

#include "RunControl.h"
#include "ServerWorker.h"
#include "WidgetKit.h"
#include "docgen/Generation.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class ObjectPlaces;
class OutputPages;
class Prompter;
class QLabel;
namespace dox {
class Catalogue;
class DescFile;
struct Session;
class ObjectTree;
} // namespace dox

// What Create needs of the window.
struct CreateContext {
    dox::Catalogue* catalogue = nullptr;
    // The run works on a copy of the session and hands back what it
    // loaded once it has ended.
    dox::Session* session = nullptr;
    std::shared_ptr<const dox::DescFile> descriptionFile; // null: none is open
    const dox::ObjectTree* tree = nullptr; // its ticked objects are documented, as ticked at the start
    dox::RunSettings settings;
    bool findings = false;          // the schema's findings are listed on the page
    OutputPages* pages = nullptr;
    RunControl* run = nullptr;
    ObjectPlaces* places = nullptr; // where each object's text begins in the panes
    QLabel* status = nullptr;       // the status bar's messages
    QString scrollTo;               // the object the preview shows first; empty: the top
    Prompter* prompter = nullptr;   // shows a failure of the run or of showing it, once it has ended
};

// Create: documents the tree's ticked objects into the four text panes and
// shows the page in the preview; each pane holds its text until its page
// is opened.  The run works beside the catalogue (on a server's worker, or
// on the window's pool for a snapshot) while the window stays free: before
// each object it hands the window what it wrote and waits for the window
// to show the step, so Cancel stops it right before the object the status
// names.  It ends on the window's thread: the panes and the page show what
// the run wrote however it ended.  Cancel ends a run on a server's worker
// at once (a statement it waits for runs out there) and one on the pool at
// its next object.
class CreateRun : public QObject {
    Q_OBJECT
public:
    // Starts a run; it deletes itself once it has ended.
    static CreateRun* start(CreateContext context, QObject* parent);
    ~CreateRun() override;

    // The window is going: the run stops at its next object, nothing of it
    // shows, and it reads nothing of the window's any more once this
    // returns.
    void abandon();

signals:
    // The run has ended and shown what it wrote.
    void ended();

private:
    struct Shared;
    CreateRun(CreateContext context, QObject* parent);
    // The run is at its `serial`th step: `done` of `total` objects.
    void heard(int serial, int done, int total);
    void cancelled();
    // The run has ended: the panes hold its texts and, unless it was
    // stopped, the preview is given its page.  `jobEnded`: the run's job
    // has ended (else it was cancelled while it waits for a server, and
    // runs out alone).
    void end(bool jobEnded);
    // The page's first part is there (`shown`), or it is not to be.
    void pageShown(bool shown);
    // Shows how the run ended (`finished`: its page is written whole) and
    // ends it.
    void finish(bool finished);

    CreateContext m_context;
    std::shared_ptr<Shared> m_shared;
    BesideJob m_job;
    std::optional<WaitCursor> m_wait;
    std::optional<RunControl::Scope> m_running;
    QElapsedTimer m_took;
    bool m_showing = false; // the run's job is over: its texts and page are shown
    bool m_pageComing = false; // the preview is given the page
    bool m_ended = false;
    bool m_stopped = false; // the run stopped before its end
    std::exception_ptr m_failure, m_pageFailure; // the run's, and showing its page's
    QStringList m_warnings; // what the run's reads could not do
    std::optional<RunControl::Status> m_showingPage;
};
