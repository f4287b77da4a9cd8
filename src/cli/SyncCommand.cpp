// doxtera-cli sync: the description file and the database in step.

#include "Common.h"
#include "SchemaDescriptions.h"

#include "TextFile.h"
#include "db/Catalogue.h"
#include "db/Connection.h"
#include "sync/Sync.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTextStream>

namespace cli {

// The comparison is made and printed on each run, whatever else is asked for; pushing and pulling
// then work from the same item list. The two directions exclude each other, while --push-script
// and --apply may be combined and use the same statements.
int sync(const QStringList& args) {
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "Compares the description file with the database's extended property and lists the "
        "differences; writes the T-SQL that brings the database in step (--push-script), runs "
        "it in one transaction (--apply), or fills the file from the database (--pull)."));
    p.addHelpOption();
    addSchemaOptions(p);
    p.addOptions({
        {QStringLiteral("push-script"), QStringLiteral("Write the push script to this file."),
         QStringLiteral("file")},
        {QStringLiteral("apply"), QStringLiteral("Run the push on the server, all or nothing.")},
        {QStringLiteral("drop-missing"),
         QStringLiteral("Pushing also drops properties that only the database holds.")},
        {QStringLiteral("pull"), QStringLiteral("Fill the description file from the database.")},
        {QStringLiteral("overwrite"),
         QStringLiteral("Pulling also replaces values of the file that differ.")},
        {QStringLiteral("check"),
         QStringLiteral("Exit with code 3 when the file and the database differ, 0 when they "
                        "agree.")},
        {QStringLiteral("format"), QStringLiteral("text (default) or json."), QStringLiteral("format"),
         QStringLiteral("text")},
        {QStringLiteral("skip-unsupported"),
         QStringLiteral("Leave out what the server cannot store, such as properties of "
                        "parameters on some servers (the default).")},
        {QStringLiteral("no-skip-unsupported"),
         QStringLiteral("Push what the server cannot store all the same (it then fails).")},
        {{QStringLiteral("q"), QStringLiteral("quiet")}, QStringLiteral("No progress messages.")},
    });
    parse(p, "sync", args);
    const bool pull = p.isSet(QStringLiteral("pull"));
    if (!p.isSet(QStringLiteral("desc-file")))
        throw UsageError(QStringLiteral("sync needs --desc-file."));
    if (pull && (p.isSet(QStringLiteral("apply")) || p.isSet(QStringLiteral("push-script"))))
        throw UsageError(QStringLiteral("--pull goes the other way than --apply and --push-script."));
    const QString format = p.value(QStringLiteral("format"));
    if (format != QLatin1String("text") && format != QLatin1String("json"))
        throw UsageError(QStringLiteral("--format takes text or json."));
    SchemaDescriptions s;
    // Only a pull accepts a description file that cannot be opened; its values then count as
    // empty. In the other cases readSchema throws.
    readSchema(p, s, pull);
    QList<dox::SyncItem> items = dox::compareDescriptions(s.inventory, s.orphans);
    QTextStream err(stderr);
    const bool quiet = p.isSet(QStringLiteral("quiet"));
    // A snapshot has no description store, so nothing is marked for one. --skip-unsupported itself
    // is never read, being the default; when both options are given, --no-skip-unsupported wins.
    if (auto* live = s.connection.catalogue().descriptionStore();
        live && !p.isSet(QStringLiteral("no-skip-unsupported"))) {
        // Has to come before the listing, the statements and the final check, because all three
        // take their view of the differences from items.
        const int skipped = dox::markUnsupported(items, *live, s.schema);
        if (skipped > 0)
            err << "doxtera-cli: skipped " << skipped
                << " parameter descriptions: the server cannot store properties of parameters"
                << Qt::endl;
    }
    const bool dropMissing = p.isSet(QStringLiteral("drop-missing"));
    QTextStream out(stdout);
    if (format == QLatin1String("json"))
        out << dox::syncJson(items, s.schema, dropMissing);
    else
        out << dox::syncTable(items, dropMissing).join(QLatin1Char('\n')) << '\n';
    // Puts the listing out before the messages of the later steps go to standard error, and before
    // one of those steps can throw.
    out.flush();
    // Made only for a push: a value too long for the server stops a push,
    // never a comparison or a pull.
    const bool pushing = p.isSet(QStringLiteral("push-script")) || p.isSet(QStringLiteral("apply"));
    // The statements are complete before the script file is opened for writing, so a push stopped
    // by a value that is too long leaves an existing script as it was.
    const QStringList statements =
        pushing ? dox::pushStatements(items, s.schema, s.property, dropMissing) : QStringList();
    if (p.isSet(QStringLiteral("push-script")))
        dox::writeTextLines(p.value(QStringLiteral("push-script")), dox::pushScript(statements),
                            dox::FinalBreak::Yes);
    if (p.isSet(QStringLiteral("apply"))) {
        auto* live = s.connection.catalogue().descriptionStore();
        // By now the listing is printed and a requested script is written; only the run on the
        // server is refused.
        if (!live)
            throw UsageError(QStringLiteral("--apply needs a live server, not a snapshot."));
        dox::applyStatements(*live, statements, [&](int done, int total) {
            // The count passed in starts at 0, hence the + 1. The test on total keeps a call with
            // done equal to total from printing, for 3 statements, "statement 4 of 3".
            if (!quiet && done < total)
                err << "doxtera-cli: statement " << done + 1 << " of " << total << Qt::endl;
        });
        if (!quiet)
            err << "doxtera-cli: applied " << statements.size() << " statements" << Qt::endl;
    }
    if (pull) {
        const bool overwrite = p.isSet(QStringLiteral("overwrite"));
        // Names that cannot be pulled are reported even with --quiet, since their values do not
        // reach the file.
        for (const QString& name : dox::unpullable(items, overwrite))
            err << "doxtera-cli: skipped \"" << name
                << "\": the description file cannot hold that name" << Qt::endl;
        const int filled = dox::pullIntoFile(s.descFile, items, overwrite);
        if (!quiet)
            err << "doxtera-cli: filled " << filled << " values of " << s.descFile << Qt::endl;
    }
    // Without --check, differences still give 0. The answer comes from the item list compared
    // above, not from a second reading of the file or the database.
    return p.isSet(QStringLiteral("check")) && dox::differs(items) ? kFoundExit : 0;
}

} // namespace cli
