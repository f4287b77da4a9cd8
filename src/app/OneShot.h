#pragma once

#include <QFuture>
#include <chrono>
#include <functional>

// One-shot work off the window's thread (a snapshot's read, filling the
// editors, writing a page's files): a job on the window's pool, whose end
// the window hears (a QFutureWatcher), never by polling with sleeps.

// Starts `job` on the window's pool.  The pool is never torn down, so that
// quitting does not wait for a job the user stopped waiting for (a sign-in
// can take the server's whole login timeout).
QFuture<void> startOneShot(std::function<void()> job);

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
