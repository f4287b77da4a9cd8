#pragma once

#include <QFuture>
#include <chrono>
#include <functional>

// One-shot work off the window's thread (a sign-in, filling the editors,
// writing a page's files): a job on the window's pool, waited for with the
// window's events going on, never by polling with sleeps.

// Starts `job` on the window's pool.  The pool is never torn down, so that
// quitting does not wait for a job the user stopped waiting for (a sign-in
// can take the server's whole login timeout).
QFuture<void> startOneShot(std::function<void()> job);

// Waits until `job` has finished, the window alive meanwhile; `stop`, asked
// at once, every 50 ms and as the wait ends, ends the wait early.  Returns
// false when `stop` ended it (the job may still be running) or holds once
// the job has finished.
bool waitAlive(const QFuture<void>& job, const std::function<bool()>& stop = {});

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
