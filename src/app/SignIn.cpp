#include "SignIn.h"

#include "Error.h"
#include "OneShot.h"
#include "RunControl.h"
#include "ServerWorker.h"

#include <memory>
#include <mutex>

namespace {

// What the reading thread leaves for the window; shared, so that a thread
// the user stopped waiting for still has somewhere to put its outcome.
struct Outcome {
    std::mutex lock;
    QString error;
    std::unique_ptr<dox::Catalogue> catalogue;
};

// Reads a snapshot off the window's thread and waits for it with the window
// alive; none when the user cancelled.  Throws the read's Error.
std::unique_ptr<dox::Catalogue> readOffThread(RunControl& run, const QString& path) {
    auto outcome = std::make_shared<Outcome>();
    const QFuture<void> job = startOneShot([outcome, path] {
        QString error;
        std::unique_ptr<dox::Catalogue> catalogue;
        try {
            catalogue = dox::openSnapshot(path);
        } catch (const dox::Error& e) {
            error = e.message();
        } catch (const std::exception& e) {
            error = QString::fromLocal8Bit(e.what());
        }
        const std::lock_guard<std::mutex> hold(outcome->lock);
        outcome->error = error;
        outcome->catalogue = std::move(catalogue);
    });
    RunControl::Scope running(run);
    const QString status = QStringLiteral("Reading %1\u2026").arg(path);
    const RunControl::Status saying(run, status); // until the wait ends
    if (!run.waitFor(job, status))
        return nullptr;
    const std::lock_guard<std::mutex> hold(outcome->lock);
    if (!outcome->error.isEmpty())
        throw dox::Error(outcome->error);
    return std::move(outcome->catalogue);
}

} // namespace

bool openOffThread(RunControl& run, dox::Connection& connection, const QString& server) {
    connection.close();
    std::unique_ptr<dox::Catalogue> catalogue =
        connection.namesSnapshot() ? readOffThread(run, connection.snapshotFile())
                                   : signInOnWorker(run, server, connection.signIn());
    if (!catalogue)
        return false;
    connection.open(std::move(catalogue));
    return true;
}
