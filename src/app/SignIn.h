#pragma once

#include "db/Connection.h"

#include <QString>

class RunControl;

// Opens the connection Connect asks for, keeping the window alive: a server
// is signed in to on a worker of its own, which runs every later call of the
// connection (signInOnWorker); a snapshot is read off the window's thread.
// Returns false when the user cancelled (a read or sign-in left running is
// dropped when it ends); throws Error when opening fails.
bool openOffThread(RunControl& run, dox::Connection& connection, const QString& server);
