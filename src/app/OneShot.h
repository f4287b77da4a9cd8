#pragma once

#include <QFuture>
#include <chrono>
#include <functional>

class QObject;

// One-shot work off the window's thread (a snapshot's read, filling the
// editors, writing a page's files): a job on the window's pool, whose end
// the window hears (whenDone), never by polling with sleeps.

// Starts `job` on the window's pool.  The pool is never torn down, so that
// quitting does not wait for a job the user stopped waiting for (a sign-in
// can take the server's whole login timeout).
QFuture<void> startOneShot(std::function<void()> job);

// Does `then` on `context`'s thread once `job` has ended (from the event
// loop, also when it has ended already); not once `context` has gone.
void whenDone(const QFuture<void>& job, QObject* context, std::function<void()> then);

// Looks for `ready` for at most `span` before the caller sleeps on it
// (true once it is): when two threads hand each other work many times a
// second, waking a sleeping thread costs more than the answer takes.
template <class Ready> bool lookFor(std::chrono::microseconds span, const Ready& ready) {
    const auto until = std::chrono::steady_clock::now() + span;
    while (!ready())
        if (std::chrono::steady_clock::now() >= until)
            return false;
    return true;
}
