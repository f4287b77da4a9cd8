#pragma once

#include "RunControl.h"

#include <QSignalSpy>
#include <QWidget>

// Waits, in an event loop, until the run that is on in `widget`'s window
// (Create, a read beside the catalogue) has ended, however it ends;
// whether it has.
inline bool waitForRunIn(const QWidget* widget) {
    RunControl* run = widget->window()->findChild<RunControl*>();
    if (!run || !run->running())
        return true;
    QSignalSpy ended(run, &RunControl::ended);
    return ended.wait(300000);
}
