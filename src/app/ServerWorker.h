#pragma once

#include "db/Catalogue.h"

#include <QFuture>
#include <functional>
#include <memory>

class QObject;
class RunControl;

// The thread a server connection lives on: it signs in there, every
// statement runs there, and it is closed there.  A connection to a server is
// bound to the thread that opened it, so the window never touches it
// directly; it hands the worker jobs, which run one after another in the
// order given.
class ServerWorker {
public:
    // Starts a worker with nothing on it.
    static std::shared_ptr<ServerWorker> start();
    ~ServerWorker();

    // The catalogue the jobs work on; set by the job that signs in.
    using Job = std::function<void(std::unique_ptr<dox::Catalogue>& catalogue)>;
    // Runs `job` after every job posted before it.
    void post(Job job);
    // No more jobs: the thread closes the catalogue after the posted ones
    // and ends.
    void finish();
    // Waits at most `ms` for the thread to end after finish(); not at all
    // while a job runs (a call the window stopped waiting for, on a server
    // gone silent), which is left to run out.
    bool waitEnded(int ms);

private:
    struct Queue;
    explicit ServerWorker(std::shared_ptr<Queue> queue);
    std::shared_ptr<Queue> m_queue;
};

// A job given the catalogue that answers a window's catalogue's calls, run
// on the thread that answers them.
struct BesideJob {
    QFuture<void> done; // ends with the job
    // On a catalogue of its own (a server's worker's, a snapshot being
    // read): it never reads the window's, so a Cancel need not wait for it.
    bool apart = false;
    // On a worker, what the job's reads could not do, taken as it ends (a
    // catalogue on the pool keeps its own).
    std::shared_ptr<QStringList> warnings = std::make_shared<QStringList>();
    // The window lets the job go (it is told to stop at its next step): a
    // job that reads the window's catalogue is waited for; one apart runs
    // out alone.
    void letGo() {
        if (!apart)
            done.waitForFinished();
    }
};
// Runs `job` beside `catalogue`: a server's on its worker, after the calls
// posted before it, with the worker's own catalogue; any other on the
// window's pool, with `catalogue` itself.  The job catches what it throws.
BesideJob runBeside(dox::Catalogue& catalogue, std::function<void(dox::Catalogue&)> job);

// What a read beside the catalogue is given to call between its calls.
class ReadStep {
public:
    struct State;
    explicit ReadStep(std::shared_ptr<State> state) : m_state(std::move(state)) {}
    // Throws Cancelled once Cancel was asked for.
    void operator()() const;
    // Tells the window the read's step, as RunControl::tell says it.
    void tell(int done, int total, const QString& format) const;
    // From here on the read is not to be stopped (a commit follows): Cancel
    // is withdrawn, the window told.  Throws Cancelled when it came first.
    void withdrawCancel() const;

private:
    std::shared_ptr<State> m_state;
};

// Reads beside `catalogue` (runBeside) as a run of its own, the window free
// meanwhile: the status says `status`, and Cancel ends the read, on a
// server's worker at once (the statement runs out there and what it brings
// is dropped), on the pool at its next step.  `read` is given the catalogue
// and a step to call now and then.  `then` hears on the window's thread,
// once the run has ended, whether the read ran to its end, what it met when
// it failed, and the warnings its reads left; what `read` wrote is the
// caller's only when it ran to its end.  The focus goes back where it was.
// The read is a child of the run control's window until it has ended.
// Asked while a run is on, it begins once that run (and any that follows
// it at once) has ended.
struct BesideRead {
    bool finished = false;
    std::exception_ptr failure;
    QStringList warnings;
};
void readBeside(RunControl& run, dox::Catalogue& catalogue, const QString& status,
                std::function<void(dox::Catalogue&, const ReadStep& step)> read,
                std::function<void(const BesideRead&)> then);
// Runs `read`, which reads a catalogue of its own (a snapshot's file), on
// the window's pool as readBeside runs its read: Cancel ends the run at
// once, and the read runs out alone, what it brings dropped.
void readApart(RunControl& run, const QString& status,
               std::function<void(const ReadStep& step)> read,
               std::function<void(const BesideRead&)> then);
// Signs in to a server on a worker of its own as a run of its own, the
// window free meanwhile: the status says "Connecting to …", and Cancel ends
// the run at once (the sign-in runs out on the worker, which then ends).
// `then` hears as readBeside's does, with the server's catalogue (every
// call runs on that worker, its warnings the window's to take) once the
// sign-in has run to its end, else none.
void signInBeside(RunControl& run, const QString& server,
                  std::function<std::unique_ptr<dox::Catalogue>()> signIn,
                  std::function<void(std::unique_ptr<dox::Catalogue>, const BesideRead&)> then);
// Whether a read beside the catalogue ran to its end, saying the warnings
// its reads left; says `cancelled` when it was cancelled, and throws what
// it met when it failed.
bool readEnded(RunControl& run, const BesideRead& outcome, const QString& cancelled);
// Ends the reads beside the catalogue still on in `window` (it goes): they
// stop and tell nothing.
void abandonReadsBeside(QObject* window);
