#pragma once

#include "db/Connection.h"

#include <QString>
#include <functional>

class RunControl;
struct BesideRead;

// Opens the connection Connect asks for as a run of its own, the window
// free meanwhile: a server is signed in to on a worker of its own, which
// runs every later call of the connection (signInBeside); a snapshot is
// read off the window's thread.  `then` hears once the run has ended, as a
// read beside the catalogue tells it (readBeside); the connection is open
// when it ran to its end.  Cancel ends the run at once (a read or sign-in
// left running is dropped when it ends).
void openBeside(RunControl& run, dox::Connection& connection, const QString& server,
                std::function<void(const BesideRead&)> then);
