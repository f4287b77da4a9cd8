#pragma once

#include "db/Connection.h"

#include <QString>

class RunControl;

// Signs in to a server off the window's thread, on a connection of its own,
// and reads its schemas there: a server that is slow or silent keeps the
// window alive, with "Connecting to …" in the status bar and Cancel.
// Returns false when the user cancelled (the attempt is left to end on its
// own and its outcome dropped); throws Error with the server's message when
// the sign-in fails.  The window then opens its own connection to a server
// known to answer.
bool signInOffThread(RunControl& run, const QString& connectionString, dox::Timeouts timeouts,
                     const QString& server);

// Opens the connection Connect asks for, keeping the window alive: a server
// is signed in to off the window's thread first (signInOffThread), a
// snapshot is read there.  Returns false when the user cancelled (a read
// left running is dropped when it ends); throws Error when opening fails.
bool openOffThread(RunControl& run, dox::Connection& connection, const QString& server);
