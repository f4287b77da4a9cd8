#pragma once

#include "RunControl.h"

#include <QString>
#include <QStringList>

class Prompter;
namespace dox {
class Catalogue;
}

// Compare…: the connected database against a snapshot the user picks, as
// a change report page (the snapshot the old side, the database the new).
// Empty when the user picks none or `reading`, which runs the comparison,
// says it was cancelled.
QString changeReportPage(Prompter& prompter, dox::Catalogue& connected, const QString& databaseName,
                         const QStringList& styleSheet, const RunControl::Reading& reading = {});
