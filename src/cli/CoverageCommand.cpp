// doxtera-cli coverage: how much of a schema is described.

#include "Common.h"
#include "SchemaDescriptions.h"

#include "coverage/Coverage.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTextStream>

namespace cli {

// Usage mistakes are caught first, before readSchema is called. One schema is then read and
// measured, the others follow through the same SchemaDescriptions, and only once all reports are
// gathered are their orphans narrowed and the output written. The threshold comes last, so a run
// that ends with kFoundExit has still printed its full report.
int coverage(const QStringList& args) {
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "Reports how much of a schema is described: per object, whether it has a description "
        "(from the description file, else the database) and how many of its columns or "
        "parameters have one; totals per kind and for the schema last.  With --all-schemas or "
        "--schema repeated, each schema in turn and the total of them all."));
    p.addHelpOption();
    addSchemaOptions(p);
    p.addOptions({
        {QStringLiteral("format"), QStringLiteral("text (default) or json."), QStringLiteral("format"),
         QStringLiteral("text")},
        {QStringLiteral("fail-under"),
         QStringLiteral("Exit with code 3 when the schema's members are described below this "
                        "percentage."),
         QStringLiteral("percent")},
        {QStringLiteral("all-schemas"), QStringLiteral("Every schema of the database.")},
        {QStringLiteral("details"),
         QStringLiteral("Count the triggers and the check and unique constraints of tables and "
                        "views as members too.")},
    });
    parse(p, "coverage", args);
    const QString format = p.value(QStringLiteral("format"));
    if (format != QLatin1String("text") && format != QLatin1String("json"))
        throw UsageError(QStringLiteral("--format takes text or json."));
    // -1 stands for "no threshold". It cannot be 0, because --fail-under 0 is accepted, and the
    // test near the end tells the two apart with failUnder >= 0.
    double failUnder = -1;
    if (p.isSet(QStringLiteral("fail-under"))) {
        bool ok = false;
        failUnder = p.value(QStringLiteral("fail-under")).toDouble(&ok);
        if (!ok || failUnder < 0 || failUnder > 100)
            throw UsageError(QStringLiteral("--fail-under takes a percentage from 0 to 100."));
    }
    const bool all = p.isSet(QStringLiteral("all-schemas"));
    QStringList names = p.values(QStringLiteral("schema"));
    if (all && !names.isEmpty())
        throw UsageError(QStringLiteral("--all-schemas and --schema exclude each other."));
    SchemaDescriptions s;
    const bool details = p.isSet(QStringLiteral("details"));
    // Without --schema, names.value(0) is a null string rather than an out-of-range access, and
    // s.schema afterwards gives the name the report is filed under.
    readSchema(p, s, false, details, names.value(0));
    dox::SchemaCoverage schemas{{s.schema, dox::measureCoverage(s.inventory, s.orphans)}};
    // The catalogue comes from the connection held in s, so the list of schemas is asked for only
    // after the first readSchema.
    if (all)
        names = s.connection.catalogue().schemas();
    for (const QString& name : names) {
        // With --all-schemas the schema read first turns up again in this list. Measuring it twice
        // would count its members twice in the total.
        if (name.compare(schemas.first().first, Qt::CaseInsensitive) == 0)
            continue; // read first
        // Each call reuses s, so schema, inventory and orphans describe the latest schema only and
        // must be measured before the next round.
        readSchema(p, s, false, details, name);
        schemas.append({s.schema, dox::measureCoverage(s.inventory, s.orphans)});
    }
    // If dbo was read first and the database lists audit, dbo, sales, the reports stand as dbo,
    // audit, sales; their positions 1, 0, 2 in names put them back in order. Schemas named with
    // --schema keep the order in which they were read.
    if (all) // in the database's order
        std::sort(schemas.begin(), schemas.end(), [&](const auto& a, const auto& b) {
            return names.indexOf(a.first) < names.indexOf(b.first);
        });
    // A section of one schema's object is no orphan of another schema.
    QList<QList<dox::OrphanEntry>*> orphans;
    // The binding is by reference, so the pointers lead to the lists inside schemas and the
    // narrowing below changes the reports themselves. Appending to schemas or sorting it after
    // this would leave the pointers astray.
    for (auto& [name, report] : schemas)
        orphans << &report.orphans;
    dox::keepOrphansOfEverySchema(orphans);
    QTextStream out(stdout);
    // With a single report no other schema was read after it, so s.schema still names the right
    // one.
    const bool one = schemas.size() == 1;
    if (format == QLatin1String("json"))
        out << (one ? dox::coverageJson(schemas.first().second, s.schema) : dox::coverageJson(schemas));
    else
        out << (one ? dox::coverageTable(schemas.first().second, s.schema) : dox::coverageTables(schemas))
                   .join(QLatin1Char('\n'))
            << '\n';
    out.flush();
    // The threshold is held against the total of all schemas, not against each. The comparison
    // uses the unrounded value: 89.96 with --fail-under 90 fails, although the message shows it as
    // 90.0.
    const double covered = dox::coverageTotal(schemas).memberPercent();
    if (failUnder >= 0 && covered < failUnder) {
        QTextStream(stderr) << QStringLiteral("Coverage %1 % is below %2 %\n").arg(covered, 0, 'f', 1).arg(failUnder);
        return kFoundExit;
    }
    return 0;
}

} // namespace cli
