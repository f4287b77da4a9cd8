#include "OneShot.h"

#include <QEventLoop>
#include <QFutureWatcher>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

QFuture<void> startOneShot(std::function<void()> job) {
    // A few jobs may run at once: a sign-in the user stopped waiting for
    // must not hold up the next one.
    static QThreadPool* const pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(8);
        return p;
    }();
    return QtConcurrent::run(pool, std::move(job));
}

bool waitAlive(const QFuture<void>& job, const std::function<bool()>& stop) {
    bool stopped = stop && stop();
    if (stopped || job.isFinished())
        return !stopped;
    QEventLoop loop;
    QFutureWatcher<void> watcher;
    QObject::connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
    QTimer asking;
    if (stop) {
        QObject::connect(&asking, &QTimer::timeout, &loop, [&] {
            stopped = stop();
            if (stopped)
                loop.quit();
        });
        asking.start(50);
    }
    watcher.setFuture(job);
    loop.exec();
    // A stop asked for between two askings counts, though the job ended
    // meanwhile: the user pressed Cancel before the wait was over.
    return !(stopped || (stop && stop()));
}
