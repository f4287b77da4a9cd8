// The schema's descriptions as coverage and sync read them.

#include "SchemaDescriptions.h"
#include "Common.h"

#include "catalogue/DescriptionFile.h"
#include "docgen/Job.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTextStream>

namespace cli {

// The options of the commands that read one schema's descriptions.
void addSchemaOptions(QCommandLineParser& p) {
    addConnectionOptions(p);
    p.addOptions({
        {QStringLiteral("schema"), QStringLiteral("Schema (default dbo, else the first)."),
         QStringLiteral("name")},
        {QStringLiteral("desc-file"), QStringLiteral("Description file (.ini)."),
         QStringLiteral("file")},
        propertyOption(),
    });
}

// Fills every field of s anew, apart from the connection, which is opened only when it is not open
// yet. That lets a caller read several schemas in turn with one SchemaDescriptions.
void readSchema(const QCommandLineParser& p, SchemaDescriptions& s, bool descFileMayBeMissing,
                bool details, const QString& schema) {
    if (!p.isSet(QStringLiteral("database")))
        throw UsageError(QStringLiteral("--database is needed."));
    if (!s.connection.isOpen())
        openConnection(p, s.connection);
    s.schema = dox::chooseSchema(s.connection.catalogue(),
                                 schema.isEmpty() ? p.value(QStringLiteral("schema")) : schema);
    s.property = p.value(QStringLiteral("property"));
    s.descFile = p.value(QStringLiteral("desc-file"));
    std::unique_ptr<dox::DescFile> tmp;
    // tmp stays null without --desc-file, and also when the file cannot be opened and the caller
    // allows that. describeSchema then leaves the file side of each description empty.
    if (!s.descFile.isEmpty()) {
        tmp = dox::OpenDescFile(s.descFile);
        if (!tmp && !descFileMayBeMissing)
            throw dox::Error(QStringLiteral("Cannot open file \"%1\".").arg(s.descFile));
    }
    // The null tree makes describeSchema list the objects from the catalogue itself, and no
    // callback is passed.
    s.inventory = dox::describeSchema(s.connection.catalogue(), s.schema, s.property, tmp.get(),
                                      nullptr, {}, details);
    // Has to follow describeSchema, since the file's entries are held against the inventory just
    // made.
    s.orphans = dox::findOrphans(tmp.get(), s.inventory);
    sayWarnings(s.connection.catalogue());
}

} // namespace cli
