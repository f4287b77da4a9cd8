#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class Prompter;
class RunControl;
namespace dox {
class Catalogue;
}

// Compare…: asks for a snapshot and compares the connected database with
// it (the snapshot the old side, the database the new) beside the
// catalogue (readBeside), the window free meanwhile, with Cancel ("Compare
// cancelled."); `show` hears the change report page once it is made.
// Nothing when the user picks no snapshot; a failure is shown.
void compareWithSnapshot(Prompter& prompter, RunControl& run, dox::Catalogue& connected,
                         const QString& databaseName, const QStringList& styleSheet,
                         std::function<void(const QString& page)> show);
