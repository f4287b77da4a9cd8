#include "ServerWorker.h"

#include "Error.h"
#include "OneShot.h"
#include "RunControl.h"

#include <QApplication>
#include <QPointer>
#include <QPromise>
#include <QWidget>
#include <QThread>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

struct ServerWorker::Queue {
    std::mutex lock;
    std::condition_variable changed;
    std::deque<Job> jobs;
    std::atomic<int> waiting{0}; // jobs in the queue, read without the lock
    bool finishing = false;
    bool busy = false; // a job is running
    bool ended = false;
};

namespace {

// A run asks call after call, most answered from what its batch read in
// microseconds, and writes for a moment between them: each side looks for
// the other for a moment before it sleeps, as waking a sleeping thread
// costs more than the call.  The worker looks longer, for the run's next
// call; the window, for the answer.
constexpr std::chrono::microseconds kNextCallLookAhead(1000);
constexpr std::chrono::microseconds kAnswerLookAhead(100);

} // namespace

ServerWorker::ServerWorker(std::shared_ptr<Queue> queue) : m_queue(std::move(queue)) {}

ServerWorker::~ServerWorker() {
    finish();
}

std::shared_ptr<ServerWorker> ServerWorker::start() {
    auto queue = std::make_shared<Queue>();
    // The thread keeps the queue; nobody waits for it to end, so that
    // quitting does not wait for a server that stopped answering.
    QThread* thread = QThread::create([queue] {
        std::unique_ptr<dox::Catalogue> catalogue;
        for (;;) {
            Job job;
            lookFor(kNextCallLookAhead,
                    [&] { return queue->waiting.load(std::memory_order_acquire) > 0; });
            {
                std::unique_lock<std::mutex> hold(queue->lock);
                queue->changed.wait(hold, [&] { return !queue->jobs.empty() || queue->finishing; });
                if (queue->jobs.empty())
                    break;
                job = std::move(queue->jobs.front());
                queue->jobs.pop_front();
                --queue->waiting;
                queue->busy = true;
            }
            job(catalogue);
            const std::lock_guard<std::mutex> hold(queue->lock);
            queue->busy = false;
        }
        catalogue.reset(); // closed on the thread that opened it
        const std::lock_guard<std::mutex> hold(queue->lock);
        queue->ended = true;
        queue->changed.notify_all();
    });
    thread->setObjectName(QStringLiteral("server"));
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
    return std::shared_ptr<ServerWorker>(new ServerWorker(std::move(queue)));
}

void ServerWorker::post(Job job) {
    const std::lock_guard<std::mutex> hold(m_queue->lock);
    m_queue->jobs.push_back(std::move(job));
    ++m_queue->waiting;
    m_queue->changed.notify_all();
}

void ServerWorker::finish() {
    const std::lock_guard<std::mutex> hold(m_queue->lock);
    m_queue->finishing = true;
    m_queue->changed.notify_all();
}

bool ServerWorker::waitEnded(int ms) {
    std::unique_lock<std::mutex> hold(m_queue->lock);
    if (m_queue->busy) // a call nobody waits for any more: it runs out alone
        return false;
    return m_queue->changed.wait_for(hold, std::chrono::milliseconds(ms),
                                     [&] { return m_queue->ended; });
}

namespace {

// One job's outcome, shared by the job and whoever waits for it.
template <class R> struct Outcome {
    std::mutex lock;
    std::condition_variable doneSignal;
    std::atomic<bool> done{false};
    std::optional<R> value;
    std::exception_ptr error;
    QStringList warnings;
};

// Posts `work`, which is given the worker's catalogue, and waits for it;
// `warn` hears the catalogue's warnings of the call.  The window's own
// calls are few and short (the runs read beside it, on the worker): it
// waits, as for any statement.
template <class Work>
auto callOn(ServerWorker& worker, const std::function<void(const QString&)>& warn, Work work) {
    using R = decltype(work(std::declval<std::unique_ptr<dox::Catalogue>&>()));
    auto outcome = std::make_shared<Outcome<R>>();
    worker.post([outcome, work](std::unique_ptr<dox::Catalogue>& catalogue) {
        try {
            outcome->value = work(catalogue);
        } catch (...) {
            outcome->error = std::current_exception();
        }
        {
            const std::lock_guard<std::mutex> hold(outcome->lock);
            if (catalogue)
                outcome->warnings = catalogue->takeWarnings();
            outcome->done = true;
        }
        outcome->doneSignal.notify_all();
    });
    lookFor(kAnswerLookAhead, [&] { return outcome->done.load(std::memory_order_acquire); });
    std::unique_lock<std::mutex> hold(outcome->lock);
    outcome->doneSignal.wait(hold, [&] { return outcome->done.load(); });
    for (const QString& w : outcome->warnings)
        warn(w);
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    return std::move(*outcome->value);
}

// A server's catalogue seen from the window: every call runs on the worker
// that signed in, and its warnings are the window's to take.
class WorkerCatalogue : public dox::Catalogue, public dox::DescriptionStore {
public:
    WorkerCatalogue(std::shared_ptr<ServerWorker> worker, bool storesDescriptions,
                    QStringList schemas, const QStringList& warnings)
        : m_worker(std::move(worker)), m_storesDescriptions(storesDescriptions),
          m_signedInSchemas(std::move(schemas)) {
        for (const QString& w : warnings)
            warn(w);
    }
    ~WorkerCatalogue() override {
        m_worker->finish();
        m_worker->waitEnded(2000); // closed in a moment, unless a call still runs
    }

    QStringList schemas() override {
        if (m_signedInSchemas) // Connect lists them without asking again
            return *std::exchange(m_signedInSchemas, std::nullopt);
        return call([](dox::Catalogue& c) { return c.schemas(); });
    }
    QStringList objectNames(const QString& schema, dox::ObjectKind kind) override {
        return call([=](dox::Catalogue& c) { return c.objectNames(schema, kind); });
    }
    QList<dox::RoutineRow> routines(const QString& schema) override {
        return call([=](dox::Catalogue& c) { return c.routines(schema); });
    }
    QStringList keyColumns(const QString& schema, const QString& table) override {
        return call([=](dox::Catalogue& c) { return c.keyColumns(schema, table); });
    }
    QString kindText(const QString& schema, const QString& object) override {
        return call([=](dox::Catalogue& c) { return c.kindText(schema, object); });
    }
    QList<dox::IndexRow> indexes(const QString& schema, const QString& table) override {
        return call([=](dox::Catalogue& c) { return c.indexes(schema, table); });
    }
    QList<dox::ForeignKeyRow> foreignKeys(const QString& schema, const QString& table) override {
        return call([=](dox::Catalogue& c) { return c.foreignKeys(schema, table); });
    }
    QList<dox::ColumnRow> columns(const QString& schema, const QString& object) override {
        return call([=](dox::Catalogue& c) { return c.columns(schema, object); });
    }
    QList<dox::ArgumentRow> arguments(const QString& schema, const QString& routine) override {
        return call([=](dox::Catalogue& c) { return c.arguments(schema, routine); });
    }
    dox::DescriptionMap objectDescriptions(const QString& schema,
                                           const QString& property) override {
        return call([=](dox::Catalogue& c) { return c.objectDescriptions(schema, property); });
    }
    dox::DescriptionMap columnDescriptions(const QString& schema, const QString& object,
                                           const QString& property) override {
        return call(
            [=](dox::Catalogue& c) { return c.columnDescriptions(schema, object, property); });
    }
    QHash<int, QString> parameterDescriptions(const QString& schema, const QString& routine,
                                              const QString& property) override {
        return call(
            [=](dox::Catalogue& c) { return c.parameterDescriptions(schema, routine, property); });
    }
    dox::DescriptionMap columnDefaults(const QString& schema, const QString& table) override {
        return call([=](dox::Catalogue& c) { return c.columnDefaults(schema, table); });
    }
    void beginBatch(const QString& schema, const QString& property,
                    const QStringList& objects) override {
        call([=](dox::Catalogue& c) {
            c.beginBatch(schema, property, objects);
            return true;
        });
    }
    // Settings and the end of a batch are posted, not waited for: they
    // answer nothing, and a run that unwinds after Cancel ends its batch
    // while an earlier call may still be running.
    void endBatch() override {
        post([](dox::Catalogue& c) { c.endBatch(); });
    }
    void keepLineBreaks(bool on) override {
        post([on](dox::Catalogue& c) { c.keepLineBreaks(on); });
    }
    void readDetails(bool on) override {
        post([on](dox::Catalogue& c) { c.readDetails(on); });
    }
    void setSetBased(bool on) override {
        post([on](dox::Catalogue& c) { c.setSetBased(on); });
    }
    std::optional<dox::ObjectDetails> details(const QString& schema,
                                              const QString& object) override {
        return call([=](dox::Catalogue& c) { return c.details(schema, object); });
    }
    dox::DescriptionStore* descriptionStore() override {
        return m_storesDescriptions ? this : nullptr;
    }
    QString databaseCollation(const QString& database) override {
        return call([=](dox::Catalogue& c) { return c.databaseCollation(database); });
    }
    QString databaseStatus(const QString& database) override {
        return call([=](dox::Catalogue& c) { return c.databaseStatus(database); });
    }
    QString serverVersion() override {
        return call([](dox::Catalogue& c) { return c.serverVersion(); });
    }

    bool storesParameterProperties(const QString& schema, const QString& levelType,
                                   const QString& routine, const QString& parameter) override {
        return call([=](dox::Catalogue& c) {
            return c.descriptionStore()->storesParameterProperties(schema, levelType, routine,
                                                                   parameter);
        });
    }
    void execute(const QString& sql) override {
        call([=](dox::Catalogue& c) {
            c.descriptionStore()->execute(sql);
            return true;
        });
    }

    // Runs `job` on the worker with its catalogue, after the calls before it.
    QFuture<void> runOnWorker(std::function<void(dox::Catalogue&)> job,
                              std::shared_ptr<QStringList> warnings) {
        auto promise = std::make_shared<QPromise<void>>();
        promise->start();
        const QFuture<void> done = promise->future();
        m_worker->post([promise, job = std::move(job),
                        warnings = std::move(warnings)](std::unique_ptr<dox::Catalogue>& catalogue) {
            if (catalogue) {
                job(*catalogue);
                *warnings = catalogue->takeWarnings();
            }
            promise->finish();
        });
        return done;
    }

private:
    template <class Work> auto call(Work work) -> decltype(work(std::declval<dox::Catalogue&>())) {
        return callOn(
            *m_worker, [this](const QString& w) { warn(w); },
            [work](std::unique_ptr<dox::Catalogue>& catalogue) {
                if (!catalogue)
                    throw dox::Error(QStringLiteral("Not connected to a database."));
                return work(*catalogue);
            });
    }
    template <class Work> void post(Work work) {
        m_worker->post([work](std::unique_ptr<dox::Catalogue>& catalogue) {
            if (catalogue)
                work(*catalogue);
        });
    }

    std::shared_ptr<ServerWorker> m_worker;
    bool m_storesDescriptions;
    std::optional<QStringList> m_signedInSchemas; // read as it signed in, until asked
};

} // namespace

BesideJob runBeside(dox::Catalogue& catalogue, std::function<void(dox::Catalogue&)> job) {
    BesideJob beside;
    if (auto* onWorker = dynamic_cast<WorkerCatalogue*>(&catalogue)) {
        beside.done = onWorker->runOnWorker(std::move(job), beside.warnings);
        beside.apart = true;
    } else {
        beside.done = startOneShot([&catalogue, job = std::move(job)] { job(catalogue); });
    }
    return beside;
}

struct ReadStep::State {
    enum Asked { Going, Cancelled, Withdrawn };
    std::atomic<int> asked{Going};
    // Tell the window, from any thread.
    std::function<void()> withdrawn;
    std::function<void(int done, int total, const QString& format)> told;
    bool cancelled() const { return asked.load() == Cancelled; }
    // Cancel asked on the window's thread: false once the read withdrew it.
    bool cancel() {
        int going = Going;
        return asked.compare_exchange_strong(going, Cancelled) || going == Cancelled;
    }
};

void ReadStep::operator()() const {
    if (m_state->cancelled())
        throw dox::Cancelled();
}

void ReadStep::tell(int done, int total, const QString& format) const {
    m_state->told(done, total, format);
}

void ReadStep::withdrawCancel() const {
    int going = State::Going;
    if (!m_state->asked.compare_exchange_strong(going, State::Withdrawn) && going != State::Withdrawn)
        throw dox::Cancelled();
    m_state->withdrawn();
}

namespace {

constexpr const char* kReadBesideName = "read beside the catalogue";

// A read beside the catalogue, for its run's lifetime.
class ReadRun : public QObject {
public:
    ReadRun(RunControl& run, const QString& status, std::function<void(const BesideRead&)> then)
        : QObject(run.parent()), m_focus(QApplication::focusWidget()), m_then(std::move(then)) {
        setObjectName(QLatin1String(kReadBesideName));
        m_state->withdrawn = [self = QPointer<ReadRun>(this), &run] {
            QMetaObject::invokeMethod(qApp, [self, &run] {
                if (self)
                    run.withdrawCancel();
            });
        };
        // A step told after Cancel is not shown: the run stopped at the one
        // shown as Cancel came.
        m_state->told = [self = QPointer<ReadRun>(this), &run](int done, int total, const QString& format) {
            QMetaObject::invokeMethod(qApp, [self, &run, done, total, format] {
                if (self && !self->m_ended && !self->m_state->cancelled())
                    run.tell(done, total, format);
            });
        };
        connect(&run, &RunControl::cancelling, this, [this] {
            if (!m_state->cancel())
                return; // the read is past the point of no return
            if (m_job.apart) // what it waits for runs out alone
                QMetaObject::invokeMethod(this, [this] { end(); }, Qt::QueuedConnection);
        });
        m_running.emplace(run);
        m_saying.emplace(run, status); // Cancel may come as it is said
    }

    // The read as a job to run: what it brings or meets is kept for the
    // end, and its step throws Cancelled once Cancel was asked for.
    using Guarded = std::function<void(const std::function<void(const ReadStep& step)>& read)>;
    // Starts the job `begin` starts with the read it is given.
    void start(const std::function<BesideJob(Guarded)>& begin) {
        if (m_state->cancelled()) {
            QMetaObject::invokeMethod(this, [this] { end(); }, Qt::QueuedConnection);
            return;
        }
        m_job = begin([state = m_state, outcome = m_outcome](const auto& read) {
            try {
                read(ReadStep(state));
                outcome->finished = true;
            } catch (const dox::Cancelled&) {
            } catch (...) {
                outcome->failure = std::current_exception();
            }
        });
        whenDone(m_job.done, this, [this] { end(); });
    }

    // Gone before its end (the window goes): the read stops, nothing of it
    // is told, and it reads nothing of the window's afterwards.
    ~ReadRun() override {
        if (m_ended)
            return;
        m_state->asked = ReadStep::State::Cancelled;
        m_job.letGo();
    }

private:
    void end() {
        if (std::exchange(m_ended, true))
            return;
        BesideRead outcome;
        if (!m_state->cancelled() && m_job.done.isFinished()) {
            outcome = *m_outcome;
            outcome.warnings = *m_job.warnings;
        }
        m_saying.reset();
        m_running.reset();
        if (m_focus)
            m_focus->setFocus();
        deleteLater();
        m_then(outcome);
    }

    QPointer<QWidget> m_focus;
    std::function<void(const BesideRead&)> m_then;
    std::optional<RunControl::Scope> m_running;
    std::optional<RunControl::Status> m_saying;
    std::shared_ptr<ReadStep::State> m_state = std::make_shared<ReadStep::State>();
    std::shared_ptr<BesideRead> m_outcome = std::make_shared<BesideRead>();
    BesideJob m_job;
    bool m_ended = false;
};

} // namespace

void abandonReadsBeside(QObject* window) {
    qDeleteAll(window->findChildren<QObject*>(QLatin1String(kReadBesideName), Qt::FindDirectChildrenOnly));
}

void readBeside(RunControl& run, dox::Catalogue& catalogue, const QString& status,
                std::function<void(dox::Catalogue&, const ReadStep& step)> read,
                std::function<void(const BesideRead&)> then) {
    if (run.running()) {
        // Asked while a run is on (a dialog's read during Create): it begins
        // once that run, and any that follows it at once, has ended.
        QObject::connect(
            &run, &RunControl::ended, &run,
            [&run, &catalogue, status, read = std::move(read), then = std::move(then)] {
                readBeside(run, catalogue, status, read, then);
            },
            Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
        return;
    }
    auto* reading = new ReadRun(run, status, std::move(then));
    reading->start([&catalogue, &read](const ReadRun::Guarded& guarded) {
        return runBeside(catalogue, [guarded, read = std::move(read)](dox::Catalogue& c) {
            guarded([&](const ReadStep& step) { read(c, step); });
        });
    });
}

bool readEnded(RunControl& run, const BesideRead& outcome, const QString& cancelled) {
    if (outcome.failure)
        std::rethrow_exception(outcome.failure);
    if (!outcome.finished) {
        run.showMessage(cancelled);
        return false;
    }
    run.reportWarnings(outcome.warnings);
    return true;
}

void readApart(RunControl& run, const QString& status,
               std::function<void(const ReadStep& step)> read,
               std::function<void(const BesideRead&)> then) {
    auto* reading = new ReadRun(run, status, std::move(then));
    reading->start([&read](const ReadRun::Guarded& guarded) {
        BesideJob job;
        job.apart = true;
        job.done = startOneShot([guarded, read = std::move(read)] { guarded(read); });
        return job;
    });
}

void signInBeside(RunControl& run, const QString& server,
                  std::function<std::unique_ptr<dox::Catalogue>()> signIn,
                  std::function<void(std::unique_ptr<dox::Catalogue>, const BesideRead&)> then) {
    std::shared_ptr<ServerWorker> worker = ServerWorker::start();
    struct SignedIn {
        bool storesDescriptions = false;
        QStringList schemas;
    };
    auto signedIn = std::make_shared<SignedIn>();
    auto* reading = new ReadRun(
        run, QStringLiteral("Connecting to %1\u2026").arg(server),
        [worker, signedIn, then = std::move(then)](const BesideRead& outcome) {
            // Cancelled or failed, the worker ends once the sign-in has run out.
            if (!outcome.finished)
                return then(nullptr, outcome);
            BesideRead told = outcome; // its warnings are the catalogue's to tell
            told.warnings.clear();
            then(std::make_unique<WorkerCatalogue>(worker, signedIn->storesDescriptions,
                                                   std::move(signedIn->schemas), outcome.warnings),
                 told);
        });
    reading->start([&worker, &signedIn, &signIn](const ReadRun::Guarded& guarded) {
        auto ended = std::make_shared<QPromise<void>>();
        ended->start();
        BesideJob job;
        job.apart = true;
        job.done = ended->future();
        worker->post([ended, guarded, signedIn, signIn = std::move(signIn),
                      warnings = job.warnings](std::unique_ptr<dox::Catalogue>& catalogue) {
            // Signed in and the schemas read there, so that a server that
            // answers the sign-in but no statement is met with Cancel at hand.
            guarded([&](const ReadStep&) {
                catalogue = signIn();
                signedIn->schemas = catalogue->schemas();
                signedIn->storesDescriptions = catalogue->descriptionStore() != nullptr;
            });
            if (catalogue)
                *warnings = catalogue->takeWarnings();
            ended->finish();
        });
        return job;
    });
}
