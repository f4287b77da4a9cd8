// doxtera-cli lint: what a reviewer of a schema would point at.

#include "Common.h"

#include "catalogue/DescriptionFile.h"
#include "catalogue/SchemaModel.h"
#include "db/Catalogue.h"
#include "db/Connection.h"
#include "docgen/Job.h"
#include "lint/Lint.h"

#include <QCommandLineParser>
#include <QTextStream>

namespace cli {

// Each schema is read into a model, which is checked by the rules and compared with the
// description file for orphans. The orphans become findings only after the last schema, since
// whether a section is one depends on all of them. All findings then go out as one list in the
// chosen format, and the same list decides the exit code.
int lint(const QStringList& args) {
    QCommandLineParser p;
    QStringList rules;
    // The help text is built from the rule table itself, so a rule added there appears in --help
    // without a change here.
    for (const dox::LintRule& r : dox::lintRules())
        rules << QStringLiteral("  %1 (%2): %3").arg(r.id, dox::severityName(r.severity), r.reason);
    p.setApplicationDescription(
        QStringLiteral("Reports what a reviewer of the schemas would point at, one finding per object "
                       "or member, each naming its rule.  The rules and their default severities:\n") +
        rules.join(QLatin1Char('\n')));
    p.addHelpOption();
    addConnectionOptions(p);
    p.addOptions({
        {QStringLiteral("schema"), QStringLiteral("Lint this schema; may be repeated (default: all)."),
         QStringLiteral("name")},
        {QStringLiteral("desc-file"), QStringLiteral("Description file (.ini)."), QStringLiteral("file")},
        propertyOption(),
        lintConfigOption(QStringLiteral("config")),
        {QStringLiteral("format"),
         QStringLiteral("text (default), json, sarif, or ini: the implied relations as lines of the "
                        "description file, to accept as the team's own."),
         QStringLiteral("format"), QStringLiteral("text")},
        {QStringLiteral("fail-on"),
         QStringLiteral("Exit with code 3 when a finding of this severity or above remains: note, "
                        "warning or error."),
         QStringLiteral("severity")},
    });
    parse(p, "lint", args);
    const QString format = p.value(QStringLiteral("format"));
    if (!QStringList{QStringLiteral("text"), QStringLiteral("json"), QStringLiteral("sarif"), QStringLiteral("ini")}
             .contains(format))
        throw UsageError(QStringLiteral("--format takes text, json, sarif or ini."));
    // Off doubles as "no --fail-on given". To keep that meaning unambiguous, the check below
    // refuses Off as a value from the command line.
    dox::Severity failOn = dox::Severity::Off;
    if (p.isSet(QStringLiteral("fail-on"))) {
        bool ok = false;
        failOn = dox::severityFromName(p.value(QStringLiteral("fail-on")), &ok);
        if (!ok || failOn == dox::Severity::Off)
            throw UsageError(QStringLiteral("--fail-on takes note, warning or error."));
    }
    // The rules are read before connecting, along with the other options.
    const dox::LintConfig config = lintConfigOf(p, QStringLiteral("config"));
    if (!p.isSet(QStringLiteral("database")))
        throw UsageError(QStringLiteral("--database is needed."));
    dox::Connection connection;
    openConnection(p, connection);
    dox::Catalogue& catalogue = connection.catalogue();
    QStringList schemas;
    // Names go through chooseSchema, and its result, not the text typed, is used from here on.
    for (const QString& name : p.values(QStringLiteral("schema")))
        schemas << dox::chooseSchema(catalogue, name);
    if (schemas.isEmpty())
        schemas = catalogue.schemas();
    // Stays null without --desc-file, and the null pointer is passed on as it is to
    // readSchemaModel and findOrphans. One opened file serves all schemas.
    std::unique_ptr<dox::DescFile> descriptions;
    if (p.isSet(QStringLiteral("desc-file"))) {
        descriptions = dox::OpenDescFile(p.value(QStringLiteral("desc-file")));
        if (!descriptions)
            throw dox::Error(
                QStringLiteral("Cannot open file \"%1\".").arg(p.value(QStringLiteral("desc-file"))));
    }
    QList<dox::Finding> findings;
    // Runs parallel to schemas: entry i holds the orphans of schemas.at(i), so each round of the
    // loop must add exactly one list, even an empty one.
    QList<QList<dox::OrphanEntry>> orphans; // per schema
    for (const QString& schema : schemas) {
        // The model lives for one round only; the findings and the orphans are what is kept of it.
        const dox::SchemaModel model =
            dox::readSchemaModel(catalogue, schema, p.value(QStringLiteral("property")), descriptions.get());
        findings += dox::lintSchema(schema, model.objects, config);
        orphans << dox::findOrphans(descriptions.get(), model.inventory);
    }
    // A section of one schema's object is no orphan of another schema.
    QList<QList<dox::OrphanEntry>*> each;
    // The loop variable must be a reference, or the pointers would lead to copies that are already
    // gone. A section for sales.Customer is an orphan to dbo but not to sales, so it is taken out
    // of dbo's list. No list may be added to orphans once these pointers exist.
    for (QList<dox::OrphanEntry>& list : orphans)
        each << &list;
    dox::keepOrphansOfEverySchema(each);
    // Orphan findings follow those of all schemas, so one schema's findings may stand in two
    // places in the list.
    for (qsizetype i = 0; i < schemas.size(); ++i)
        findings += dox::lintOrphans(schemas.at(i), orphans.at(i), config);
    // Said once the catalogue has been read for every schema, and before the report.
    sayWarnings(catalogue);
    QTextStream out(stdout);
    out << (format == QLatin1String("json")    ? dox::lintJson(findings)
            : format == QLatin1String("sarif") ? dox::lintSarif(findings)
            : format == QLatin1String("ini")   ? dox::lintIni(findings)
                                               : dox::lintText(findings));
    out.flush();
    // Relies on the severities rising from note through warning to error. With --fail-on warning,
    // a note and an error give 3, notes alone give 0. The test for Off keeps a run without
    // --fail-on from failing whatever was found.
    const bool failed = failOn != dox::Severity::Off &&
                        std::any_of(findings.cbegin(), findings.cend(),
                                    [&](const dox::Finding& f) { return f.severity >= failOn; });
    return failed ? kFoundExit : 0;
}

} // namespace cli
