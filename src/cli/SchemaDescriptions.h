#pragma once

// The schema's descriptions as coverage and sync read them.

#include "db/Connection.h"
#include "catalogue/DescriptionInventory.h"

#include <QCommandLineParser>

namespace cli {

// The options of the commands that read one schema's descriptions.
void addSchemaOptions(QCommandLineParser& p);

// The schema's descriptions as the options name them.
struct SchemaDescriptions {
    dox::Connection connection;
    QString schema, property, descFile;
    QList<dox::DescribedObject> inventory;
    QList<dox::OrphanEntry> orphans; // of the description file
};

// Reads them as the options name them (`schema`, when given, in place of
// --schema); a connection already open is used again.
void readSchema(const QCommandLineParser& p, SchemaDescriptions& s, bool descFileMayBeMissing,
                bool details = false, const QString& schema = QString());

} // namespace cli
