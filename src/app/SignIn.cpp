/*
 * Closes the connection, gets a catalogue by server sign-in or snapshot read, and hands it to the
 * connection before telling the caller; both ways end in the same `open` step.
 */
#include "SignIn.h"

#include "ServerWorker.h"

#include <memory>

void openBeside(RunControl& run, dox::Connection& connection, const QString& server,
                std::function<void(const BesideRead&)> then) {
    connection.close();
    const auto open = [&connection, then = std::move(then)](std::unique_ptr<dox::Catalogue> catalogue,
                                                            const BesideRead& outcome) {
        if (catalogue)
            connection.open(std::move(catalogue));
        then(outcome);
    };
    if (!connection.namesSnapshot())
        return signInBeside(run, server, connection.signIn(), open);
    const QString path = connection.snapshotFile();
    // Shared by both steps: the read fills it, and the ending moves the catalogue out, only after
    // a finished read.
    auto read = std::make_shared<std::unique_ptr<dox::Catalogue>>();
    readApart(
        run, QStringLiteral("Reading %1\u2026").arg(path),
        [read, path](const ReadStep&) { *read = dox::openSnapshot(path); },
        [read, open](const BesideRead& outcome) {
            open(outcome.finished ? std::move(*read) : nullptr, outcome);
        });
}
