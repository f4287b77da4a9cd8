#include "SignIn.h"

#include "Error.h"
#include "OneShot.h"
#include "RunControl.h"
#include "db/OdbcCatalogue.h"

#include <functional>
#include <memory>
#include <mutex>

namespace {

// What the sign-in or reading thread leaves for the window; shared, so that
// a thread the user stopped waiting for still has somewhere to put its
// outcome.
struct Outcome {
    std::mutex lock;
    QString error;
    std::unique_ptr<dox::Catalogue> catalogue;
};

// Runs `work` off the window's thread and waits for it with the window alive;
// false when the user cancelled.  Throws the work's Error.
bool offThread(RunControl& run, const QString& status,
               const std::function<std::unique_ptr<dox::Catalogue>()>& work,
               std::unique_ptr<dox::Catalogue>* result = nullptr) {
    auto outcome = std::make_shared<Outcome>();
    const QFuture<void> job = startOneShot([outcome, work] {
        QString error;
        std::unique_ptr<dox::Catalogue> catalogue;
        try {
            catalogue = work();
        } catch (const dox::Error& e) {
            error = e.message();
        } catch (const std::exception& e) {
            error = QString::fromLocal8Bit(e.what());
        }
        {
            const std::lock_guard<std::mutex> hold(outcome->lock);
            outcome->error = error;
            outcome->catalogue = std::move(catalogue);
        }
    });
    RunControl::Scope running(run);
    const RunControl::Status saying(run, status); // until the wait ends
    if (!run.waitFor(job, status))
        return false;
    const std::lock_guard<std::mutex> hold(outcome->lock);
    if (!outcome->error.isEmpty())
        throw dox::Error(outcome->error);
    if (result)
        *result = std::move(outcome->catalogue);
    return true;
}

} // namespace

bool signInOffThread(RunControl& run, const QString& connectionString, dox::Timeouts timeouts,
                     const QString& server) {
    return offThread(run, QStringLiteral("Connecting to %1\u2026").arg(server),
                     [connectionString, timeouts]() -> std::unique_ptr<dox::Catalogue> {
                         dox::OdbcCatalogue probe(connectionString, timeouts);
                         probe.schemas();
                         return nullptr;
                     });
}

bool openOffThread(RunControl& run, dox::Connection& connection, const QString& server) {
    connection.close();
    if (!connection.namesSnapshot()) {
        if (!signInOffThread(run, connection.connectionString(), connection.timeouts(), server))
            return false;
        const RunControl::Status connecting(run, QStringLiteral("Connecting\u2026"));
        connection.open();
        return true;
    }
    const QString path = connection.snapshotFile();
    std::unique_ptr<dox::Catalogue> snapshot;
    if (!offThread(run, QStringLiteral("Reading %1\u2026").arg(path),
                   [path] { return dox::openSnapshot(path); }, &snapshot))
        return false;
    connection.open(std::move(snapshot));
    return true;
}
