#pragma once

#include "RunControl.h"

#include <QSignalSpy>
#include <QWidget>

// Waits, in an event loop, until the run that is on in `widget`'s window
// (Create, a read beside the catalogue) has ended, however it ends, and
// with it any run that follows it at once (Connect: the sign-in, then the
// tree's read); whether they have.
inline bool waitForRunIn(const QWidget* widget) {
    RunControl* run = widget->window()->findChild<RunControl*>();
    while (run && run->running()) {
        QSignalSpy ended(run, &RunControl::ended);
        if (!ended.wait(300000))
            return false;
    }
    return true;
}
