#pragma once

#include "catalogue/DescriptionFile.h"

#include <QString>
#include <QStringList>

namespace dox {

// State that outlives one operation, owned by the window or the
// command-line tool and handed to the operations that need it.
struct Session {
    QString CSS;     // full path of the style sheet in use
    QStringList sl;  // lines of that style sheet, as last loaded
    DescriptionCache dl; // descriptions read from the database
    bool FDA = false; // a connection has been opened in this run
};

} // namespace dox
