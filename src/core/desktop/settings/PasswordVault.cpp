#include "PasswordVault.h"

#include <QThread>
#include <future>
#include <qt6keychain/keychain.h>

namespace dox {

namespace {

const QString kEntry = QStringLiteral("MSSQL password");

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

// The keyring's jobs answer through their thread's event loop, so they run
// on a thread of the vault's own and the caller waits for the answer: the
// caller's own events (the window's clicks and timers) are not run inside a
// read or a write.
class KeyringVault : public PasswordVault {
public:
    explicit KeyringVault(QString service) : m_service(std::move(service)) {
        m_thread.setObjectName(QStringLiteral("keyring"));
        m_home.moveToThread(&m_thread);
        m_thread.start();
    }

    ~KeyringVault() override {
        m_thread.quit();
        m_thread.wait();
    }

    Status read(QString& password) override {
        return ask<QKeychain::ReadPasswordJob>([&](QKeychain::ReadPasswordJob& job, Status status) {
            if (status == Status::Ok)
                password = job.textData();
        });
    }

    Status write(const QString& password) override {
        if (password.isEmpty()) {
            const Status status = ask<QKeychain::DeletePasswordJob>();
            return status == Status::NotFound ? Status::Ok : status;
        }
        return ask<QKeychain::WritePasswordJob>(
            {}, [&](QKeychain::WritePasswordJob& job) { job.setTextData(password); });
    }

private:
    // Makes the job on the keyring's thread, starts it and waits for its end;
    // `answered` reads the job there before it goes.
    template <class Job>
    Status ask(const std::function<void(Job&, Status)>& answered = {},
               const std::function<void(Job&)>& prepare = {}) {
        std::promise<Status> done;
        QMetaObject::invokeMethod(&m_home, [&] {
            auto* job = new Job(m_service); // deletes itself once it has finished
            job->setKey(kEntry);
            job->setInsecureFallback(false); // never fall back to a plain file
            if (prepare)
                prepare(*job);
            QObject::connect(job, &QKeychain::Job::finished, job, [&, job] {
                const Status status = statusOf(*job);
                if (answered)
                    answered(*job, status);
                done.set_value(status);
            });
            job->start();
        });
        return done.get_future().get();
    }

    QString m_service;
    QThread m_thread;
    QObject m_home; // lives on m_thread: the jobs are made there
};

} // namespace

std::unique_ptr<PasswordVault> makeKeyringVault(const QString& service) {
    return std::make_unique<KeyringVault>(service);
}

} // namespace dox
