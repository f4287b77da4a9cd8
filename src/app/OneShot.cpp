#include "OneShot.h"

#include <QFutureWatcher>
#include <QThreadPool>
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

void whenDone(const QFuture<void>& job, QObject* context, std::function<void()> then) {
    auto* watcher = new QFutureWatcher<void>(context);
    QObject::connect(watcher, &QFutureWatcher<void>::finished, context, [watcher, then = std::move(then)] {
        watcher->deleteLater();
        then();
    });
    watcher->setFuture(job);
}
