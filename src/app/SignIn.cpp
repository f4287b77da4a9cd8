#include "SignIn.h"

#include "Error.h"
#include "RunControl.h"
#include "db/OdbcCatalogue.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// What the sign-in thread leaves for the window; shared, so that a thread
// the user stopped waiting for still has somewhere to put its outcome.
struct Outcome {
    std::atomic<bool> done{false};
    std::mutex lock;
    QString error;
};

} // namespace

bool signInOffThread(RunControl& run, const QString& connectionString, dox::Timeouts timeouts,
                     const QString& server) {
    auto outcome = std::make_shared<Outcome>();
    std::thread([outcome, connectionString, timeouts] {
        QString error;
        try {
            dox::OdbcCatalogue probe(connectionString, timeouts);
            probe.schemas();
        } catch (const dox::Error& e) {
            error = e.message();
        } catch (const std::exception& e) {
            error = QString::fromLocal8Bit(e.what());
        }
        {
            const std::lock_guard<std::mutex> hold(outcome->lock);
            outcome->error = error;
        }
        outcome->done = true;
    }).detach();
    RunControl::Scope running(run);
    if (!run.waitFor([&] { return outcome->done.load(); },
                     QStringLiteral("Connecting to %1\u2026").arg(server)))
        return false;
    const std::lock_guard<std::mutex> hold(outcome->lock);
    if (!outcome->error.isEmpty())
        throw dox::Error(outcome->error);
    return true;
}
