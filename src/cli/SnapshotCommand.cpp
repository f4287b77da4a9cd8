// doxtera-cli snapshot: a database's catalogue as a JSON snapshot.

#include "Common.h"

#include "db/Catalogue.h"
#include "db/Connection.h"
#include "db/SnapshotCatalogue.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTextStream>

namespace cli {

// Returns 0 once the file is written; failures leave as exceptions and get their exit code in
// main.
int snapshot(const QStringList& args) {
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Writes a database's catalogue, with the "
                                               "descriptions of the named extended properties, "
                                               "to a JSON snapshot file."));
    p.addHelpOption();
    addConnectionOptions(p);
    p.addOptions({
        {{QStringLiteral("p"), QStringLiteral("property")},
         QStringLiteral("Extended property holding descriptions; may be repeated (default %1).")
             .arg(dox::defaultDescriptionProperty()),
         QStringLiteral("name")},
        {{QStringLiteral("o"), QStringLiteral("output")}, QStringLiteral("The snapshot file."),
         QStringLiteral("file")},
        {QStringLiteral("no-details"),
         QStringLiteral("Leave out triggers, constraints, index options, size, sources and "
                        "dependencies.")},
    });
    parse(p, "snapshot", args);
    if (!p.isSet(QStringLiteral("database")) || !p.isSet(QStringLiteral("output")))
        throw UsageError(QStringLiteral("snapshot needs --database and --output."));
    // The option has no default value in the parser, so the list is empty when --property is not
    // given and the default is put in here. Naming a property replaces the default rather than
    // adding to it.
    QStringList properties = p.values(QStringLiteral("property"));
    if (properties.isEmpty())
        properties << dox::defaultDescriptionProperty();

    dox::Connection connection;
    openConnection(p, connection);
    QString database = p.value(QStringLiteral("database"));
    QString server = p.value(QStringLiteral("server"));
    // The source may itself be a snapshot. Its recorded origin then takes the place of the command
    // line's names, so a snapshot made from a snapshot still names the first database and server.
    if (const auto origin = connection.catalogue().snapshotOrigin()) {
        database = origin->database;
        server = origin->server;
    }
    // The last argument asks for the details, so the option is negated: without --no-details they
    // are written.
    dox::writeSnapshot(connection.catalogue(), server, database, properties,
                       p.value(QStringLiteral("output")), !p.isSet(QStringLiteral("no-details")));
    sayWarnings(connection.catalogue());
    return 0;
}

} // namespace cli
