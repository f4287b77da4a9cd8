#pragma once

#include <QString>
#include <QStringList>

class Prompter;
namespace dox {
class Catalogue;
}

// Compare…: the connected database against a snapshot the user picks, as
// a change report page (the snapshot the old side, the database the new).
// The snapshot's path, asked for; empty when the user picks none.
QString askChangeReportSnapshot(Prompter& prompter);
// The change report page of `connected` against the snapshot at `path`, on
// any thread (the snapshot is not held while the database is read).
QString changeReportPage(const QString& path, dox::Catalogue& connected, const QString& databaseName,
                         const QStringList& styleSheet);
