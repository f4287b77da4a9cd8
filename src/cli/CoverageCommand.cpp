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

int coverage(const QStringList& args) {
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "Reports how much of a schema is described: per object, whether it has a description "
        "(from the description file, else the database) and how many of its columns or "
        "parameters have one; totals per kind and for the schema last."));
    p.addHelpOption();
    addSchemaOptions(p);
    p.addOptions({
        {QStringLiteral("format"), QStringLiteral("text (default) or json."), QStringLiteral("format"),
         QStringLiteral("text")},
        {QStringLiteral("fail-under"),
         QStringLiteral("Exit with code 3 when the schema's members are described below this "
                        "percentage."),
         QStringLiteral("percent")},
        {QStringLiteral("details"),
         QStringLiteral("Count the triggers and the check and unique constraints of tables and "
                        "views as members too.")},
    });
    parse(p, "coverage", args);
    const QString format = p.value(QStringLiteral("format"));
    if (format != QLatin1String("text") && format != QLatin1String("json"))
        throw UsageError(QStringLiteral("--format takes text or json."));
    double failUnder = -1;
    if (p.isSet(QStringLiteral("fail-under"))) {
        bool ok = false;
        failUnder = p.value(QStringLiteral("fail-under")).toDouble(&ok);
        if (!ok || failUnder < 0 || failUnder > 100)
            throw UsageError(QStringLiteral("--fail-under takes a percentage from 0 to 100."));
    }
    SchemaDescriptions s;
    readSchema(p, s, false, p.isSet(QStringLiteral("details")));
    const dox::CoverageReport report = dox::measureCoverage(s.inventory, s.orphans);
    QTextStream out(stdout);
    if (format == QLatin1String("json"))
        out << dox::coverageJson(report, s.schema);
    else
        out << dox::coverageTable(report, s.schema).join(QLatin1Char('\n')) << '\n';
    out.flush();
    if (failUnder >= 0 && report.schema.memberPercent() < failUnder) {
        QTextStream(stderr) << QStringLiteral("Coverage %1 % is below %2 %\n")
                                   .arg(report.schema.memberPercent(), 0, 'f', 1)
                                   .arg(failUnder);
        return kFoundExit;
    }
    return 0;
}

} // namespace cli
