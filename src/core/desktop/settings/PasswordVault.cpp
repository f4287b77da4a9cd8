#include "PasswordVault.h"

#include <QEventLoop>
#include <qt6keychain/keychain.h>

namespace dox {

namespace {

const QString kService = QStringLiteral("Doxtera");
const QString kEntry = QStringLiteral("MSSQL password");

// Runs a keychain job to its end; the jobs are asynchronous by design, and
// the loop keeps the window painting while the keyring's own prompt is up.
void runJob(QKeychain::Job& job) {
    job.setAutoDelete(false);
    job.setInsecureFallback(false); // never fall back to a plain file
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec();
}

PasswordVault::Status statusOf(const QKeychain::Job& job) {
    switch (job.error()) {
    case QKeychain::NoError:
        return PasswordVault::Status::Ok;
    case QKeychain::EntryNotFound:
        return PasswordVault::Status::NotFound;
    case QKeychain::AccessDeniedByUser:
    case QKeychain::AccessDenied:
        return PasswordVault::Status::Refused;
    default:
        return PasswordVault::Status::Unavailable;
    }
}

class KeyringVault : public PasswordVault {
public:
    Status read(QString& password) override {
        QKeychain::ReadPasswordJob job(kService);
        job.setKey(kEntry);
        runJob(job);
        const Status status = statusOf(job);
        if (status == Status::Ok)
            password = job.textData();
        return status;
    }

    Status write(const QString& password) override {
        if (password.isEmpty()) {
            QKeychain::DeletePasswordJob job(kService);
            job.setKey(kEntry);
            runJob(job);
            const Status status = statusOf(job);
            return status == Status::NotFound ? Status::Ok : status;
        }
        QKeychain::WritePasswordJob job(kService);
        job.setKey(kEntry);
        job.setTextData(password);
        runJob(job);
        return statusOf(job);
    }
};

} // namespace

std::unique_ptr<PasswordVault> makeKeyringVault() { return std::make_unique<KeyringVault>(); }

} // namespace dox
