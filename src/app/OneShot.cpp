#include "OneShot.h"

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
