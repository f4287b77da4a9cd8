// doxtera-cli: what the window does, without a window.

#include "Error.h"
#include "TextFile.h"
#include "Version.h"
#include "db/Catalogue.h"
#include "db/Connection.h"
#include "db/OdbcCatalogue.h"
#include "db/SnapshotCatalogue.h"
#include "catalogue/Coverage.h"
#include "catalogue/DescriptionFile.h"
#include "diff/CatalogueDiff.h"
#include "docgen/StyleSheet.h"
#include "docgen/Job.h"
#include "publish/Publish.h"
#include "sync/Sync.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTextStream>

#include <cstdio>

namespace {

const char* const kPasswordVariable = "DOXTERA_PASSWORD";

const char* const kUsage =
    "Usage: doxtera-cli COMMAND [options]\n"
    "\n"
    "Commands:\n"
    "  document   document a database's objects: <database>.html, .ini, .pas and .sql\n"
    "  snapshot   write a database's catalogue to a JSON snapshot file\n"
    "  coverage   how much of a schema is described\n"
    "  sync       compare the description file with the database; push, apply or pull\n"
    "  diff       report what changed between two catalogues (snapshots or live databases)\n"
    "  publish    write every schema as a site of linked pages (HTML or Markdown)\n"
    "\n"
    "Run 'doxtera-cli COMMAND --help' for a command's options.\n"
    "\n"
    "Exit codes: 0 done, 1 an error, 2 a usage error, 3 a check found something\n"
    "(coverage --fail-under, sync --check, diff --fail-on-change).\n";

// Says what the catalogue warned of while it was read (parts left out or
// read another way).
void sayWarnings(dox::Catalogue& catalogue) {
    QTextStream err(stderr);
    for (const QString& warning : catalogue.takeWarnings())
        err << "doxtera-cli: " << warning << Qt::endl;
}

// Qt's ODBC driver writes each statement the server refuses to standard
// error; what that means is said by the program itself.
QtMessageHandler driverMessages = nullptr;
void withoutDriverMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (!message.startsWith(QLatin1String("QODBC")) && driverMessages)
        driverMessages(type, context, message);
}

// --help was answered: nothing else to do.
struct HelpShown {};

// The command line asks for something that cannot be: exit code 2.
class UsageError : public dox::Error {
public:
    using Error::Error;
};

// Exit codes: 1 an error, 2 a usage error, 3 a check that found something.
constexpr int kUsageExit = 2, kFoundExit = 3;

// Reads the command's options; --help prints the command's own usage.  An
// unknown option, or an argument where the command takes none, is a usage
// error.
void parse(QCommandLineParser& p, const char* command, const QStringList& args,
           bool takesArguments = false) {
    const QString name = QStringLiteral("doxtera-cli %1").arg(QLatin1String(command));
    for (const QString& a : args)
        if (a == QLatin1String("--help") || a == QLatin1String("-h") || a == QLatin1String("-?")) {
            QString help = p.helpText();
            help.replace(0, help.indexOf(QLatin1Char('\n')),
                         QStringLiteral("Usage: %1 [options]").arg(name));
            QTextStream(stdout) << help;
            throw HelpShown();
        }
    if (!p.parse(QStringList{name} + args))
        throw UsageError(p.errorText());
    if (!takesArguments && !p.positionalArguments().isEmpty())
        throw UsageError(QStringLiteral("%1 takes no argument \"%2\"; options begin with \"-\".")
                             .arg(name, p.positionalArguments().first()));
}

// Read once: both sides of a diff sign in with it.
QString readPasswordFromStdin() {
    static const QString password = QTextStream(stdin).readLine();
    return password;
}

// Adds the connection options that mirror the window's fields.
// The sign-in options of every command that reaches a server.
QList<QCommandLineOption> signInOptions() {
    return {
        {{QStringLiteral("U"), QStringLiteral("user")}, QStringLiteral("SQL login name."),
         QStringLiteral("user")},
        {QStringLiteral("password-stdin"),
         QStringLiteral("Read the password from the first line of standard input "
                        "(otherwise from the environment variable %1).")
             .arg(QLatin1String(kPasswordVariable))},
        {QStringLiteral("os-auth"), QStringLiteral("Sign in with the Kerberos ticket.")},
        {QStringLiteral("odbc-driver"), QStringLiteral("ODBC driver name (default FreeTDS)."),
         QStringLiteral("name"), QStringLiteral("FreeTDS")},
        {QStringLiteral("login-timeout"),
         QStringLiteral("Seconds the server may take to answer the sign-in (default 15; 0 waits "
                        "forever)."),
         QStringLiteral("seconds"), QStringLiteral("15")},
        {QStringLiteral("query-timeout"),
         QStringLiteral("Seconds the server may take to answer one catalogue statement (default "
                        "120; 0 waits forever)."),
         QStringLiteral("seconds"), QStringLiteral("120")},
    };
}

void addConnectionOptions(QCommandLineParser& p) {
    p.addOptions({
        {{QStringLiteral("S"), QStringLiteral("server")},
         QStringLiteral("Server: host, host,port or host\\instance."), QStringLiteral("server")},
        {{QStringLiteral("d"), QStringLiteral("database")},
         QStringLiteral("Database name, or the path of a .json snapshot."),
         QStringLiteral("database")},
    });
    p.addOptions(signInOptions());
}

// Opens the connection; a failed Kerberos sign-in says how to get a ticket.
void openWithHint(dox::Connection& connection, bool osAuth) {
    try {
        connection.open();
    } catch (const dox::Error& e) {
        if (!osAuth)
            throw;
        throw dox::Error(e.message() + QStringLiteral("\n--os-auth signs in with your Kerberos "
                                                      "ticket: get one with kinit (klist lists "
                                                      "the tickets you have)."));
    }
}

// What a command is doing before its first result: reading a snapshot
// file, or connecting to a server.
QString openingText(const QCommandLineParser& p) {
    const QString database = p.value(QStringLiteral("database"));
    return database.endsWith(QLatin1String(".json"), Qt::CaseInsensitive)
               ? QStringLiteral("Reading snapshot %1").arg(QDir::toNativeSeparators(database))
               : QStringLiteral("Connecting to %1").arg(p.value(QStringLiteral("server")));
}

int seconds(const QCommandLineParser& p, const QString& option) {
    bool ok = false;
    const int n = p.value(option).toInt(&ok);
    if (!ok || n < 0)
        throw UsageError(QStringLiteral("--%1 takes a number of seconds.").arg(option));
    return n;
}

// Opens the connection to `database` on `server` (or the snapshot
// `database` names) with the sign-in options.
void openConnection(const QCommandLineParser& p, dox::Connection& connection, const QString& server,
                    const QString& database) {
    const bool snapshot = database.endsWith(QLatin1String(".json"), Qt::CaseInsensitive);
    const bool osAuth = p.isSet(QStringLiteral("os-auth"));
    if (!snapshot && !osAuth && p.value(QStringLiteral("user")).isEmpty())
        throw UsageError(QStringLiteral("No login: give -U with a SQL login, or --os-auth to sign in "
                                        "with your Kerberos ticket."));
    if (!snapshot && server.isEmpty())
        throw UsageError(QStringLiteral("No server: give -S host, host,port or host\\instance, or a "
                                        ".json snapshot as --database."));
    const QString password = snapshot || osAuth ? QString()
                             : p.isSet(QStringLiteral("password-stdin"))
                                 ? readPasswordFromStdin()
                                 : qEnvironmentVariable(kPasswordVariable);
    if (password.isEmpty() && !snapshot && !osAuth)
        throw UsageError(QStringLiteral("No password: set %1 or use --password-stdin")
                             .arg(QLatin1String(kPasswordVariable)));
    connection.setOdbcDriver(p.value(QStringLiteral("odbc-driver")));
    dox::Timeouts timeouts;
    timeouts.loginSeconds = seconds(p, QStringLiteral("login-timeout"));
    timeouts.querySeconds = seconds(p, QStringLiteral("query-timeout"));
    connection.setTimeouts(timeouts);
    connection.SetConnectionParams(server, database, p.value(QStringLiteral("user")), password, osAuth);
    openWithHint(connection, osAuth);
}

void openConnection(const QCommandLineParser& p, dox::Connection& connection) {
    openConnection(p, connection, p.value(QStringLiteral("server")), p.value(QStringLiteral("database")));
}

int snapshot(const QStringList& args) {
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Writes a database's catalogue, with the "
                                               "descriptions of the named extended properties, "
                                               "to a JSON snapshot file."));
    p.addHelpOption();
    addConnectionOptions(p);
    p.addOptions({
        {{QStringLiteral("p"), QStringLiteral("property")},
         QStringLiteral("Extended property holding descriptions; may be repeated "
                        "(default MS_Description)."),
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
    QStringList properties = p.values(QStringLiteral("property"));
    if (properties.isEmpty())
        properties << QStringLiteral("MS_Description");

    dox::Connection connection;
    openConnection(p, connection);
    QString database = p.value(QStringLiteral("database"));
    QString server = p.value(QStringLiteral("server"));
    if (auto* source = dynamic_cast<dox::SnapshotCatalogue*>(&connection.catalogue())) {
        database = source->database();
        server = source->server();
    }
    dox::writeSnapshot(connection.catalogue(), server, database, properties,
                       p.value(QStringLiteral("output")), !p.isSet(QStringLiteral("no-details")));
    sayWarnings(connection.catalogue());
    return 0;
}

// The printer beside this program.
QString pdfTool() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("doxtera-pdf"));
}

// Prints the HTML file to PDF with doxtera-pdf from this program's folder
// (without a display it renders off screen).
void printPdf(const QString& html, const QString& pdf) {
    const QString tool = pdfTool();
    QProcess printer;
    printer.start(tool, {html, pdf});
    if (!printer.waitForStarted())
        throw dox::Error(QStringLiteral("Cannot start \"%1\". %2").arg(tool, printer.errorString()));
    printer.waitForFinished(-1);
    if (printer.exitStatus() != QProcess::NormalExit || printer.exitCode() != 0) {
        // The tool's own message is its last line; the engine's notes come before.
        const QStringList said = QString::fromLocal8Bit(printer.readAllStandardError())
                                     .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        throw dox::Error(QStringLiteral("Cannot write \"%1\". %2")
                             .arg(pdf, said.isEmpty() ? printer.errorString() : said.last()));
    }
}

int document(const QStringList& args) {
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "Documents the objects of one schema as the Create button does and writes "
        "<database>.html, .ini, .pas and .sql into the output folder.  Without --all or "
        "--object, the objects the description file checks are documented."));
    p.addHelpOption();
    addConnectionOptions(p);
    p.addOptions({
        {QStringLiteral("schema"), QStringLiteral("Schema to document (default dbo, else the first)."),
         QStringLiteral("name")},
        {QStringLiteral("desc-file"), QStringLiteral("Description file (.ini) to read."),
         QStringLiteral("file")},
        {QStringLiteral("css"), QStringLiteral("Style sheet for the HTML (default: the built-in one)."),
         QStringLiteral("file")},
        {QStringLiteral("property"),
         QStringLiteral("Extended property holding descriptions (default MS_Description)."),
         QStringLiteral("name")},
        {QStringLiteral("no-indices"), QStringLiteral("Leave the index tables out.")},
        {QStringLiteral("diagram"),
         QStringLiteral("Head the page with the relationship diagram of the documented tables and "
                        "views; also write it as <database>.svg.")},
        {QStringLiteral("details"),
         QStringLiteral("Add each object's triggers, constraints, index options, size, source "
                        "and the objects it uses and that use it.")},
        {QStringLiteral("all"), QStringLiteral("Document every object of the schema.")},
        {QStringLiteral("object"),
         QStringLiteral("Document the objects whose names match this wildcard (* and ?, "
                        "case ignored); may be repeated."),
         QStringLiteral("pattern")},
        {{QStringLiteral("o"), QStringLiteral("output")}, QStringLiteral("Output folder."),
         QStringLiteral("folder")},
        {QStringLiteral("per-object-reads"),
         QStringLiteral("Ask a live server for each object's details separately instead of "
                        "reading the schema in a few statements (slower; for comparison).")},
        {QStringLiteral("pdf"), QStringLiteral("Also write <database>.pdf, printed with doxtera-pdf.")},
        {{QStringLiteral("q"), QStringLiteral("quiet")}, QStringLiteral("No progress messages.")},
    });
    parse(p, "document", args);
    if (!p.isSet(QStringLiteral("database")) || !p.isSet(QStringLiteral("output")))
        throw UsageError(QStringLiteral("document needs --database and --output."));
    if (p.isSet(QStringLiteral("all")) && p.isSet(QStringLiteral("object")))
        throw UsageError(QStringLiteral("--all and --object exclude each other."));

    dox::JobOptions options;
    options.schema = p.value(QStringLiteral("schema"));
    options.property = p.value(QStringLiteral("property"));
    options.includeIndices = !p.isSet(QStringLiteral("no-indices"));
    options.includeDiagram = p.isSet(QStringLiteral("diagram"));
    options.includeDetails = p.isSet(QStringLiteral("details"));
    options.descFile = p.value(QStringLiteral("desc-file"));
    options.css = p.value(QStringLiteral("css"));
    options.all = p.isSet(QStringLiteral("all"));
    options.patterns = p.values(QStringLiteral("object"));
    options.tickDocumented = true; // reusing the .ini ticks what was documented

    QTextStream err(stderr);
    const bool quiet = p.isSet(QStringLiteral("quiet"));
    const auto say = [&](const QString& text) {
        if (!quiet)
            err << "doxtera-cli: " << text << Qt::endl;
    };
    const QString printer = pdfTool();
    if (p.isSet(QStringLiteral("pdf")) && !QFileInfo(printer).isExecutable())
        throw dox::Error(QStringLiteral("--pdf needs \"%1\", which is not there; build or install "
                                        "every program (scripts/run.sh does).")
                             .arg(QDir::toNativeSeparators(printer)));
    dox::Connection connection;
    say(openingText(p));
    openConnection(p, connection);
    options.database = connection.databaseName();
    if (p.isSet(QStringLiteral("per-object-reads")))
        if (auto* live = dynamic_cast<dox::OdbcCatalogue*>(&connection.catalogue()))
            live->setSetBased(false);
    // Each output is written as it is made, and replaces an older file only
    // once the run has succeeded.
    dox::JobOutputs outputs(p.value(QStringLiteral("output")), options.database, options.descFile);
    const dox::Panes rest = [&] {
        try {
            return dox::runJob(connection.catalogue(), options, say,
                               [&](dox::Panes& panes) { outputs.take(panes); });
        } catch (const dox::Error& e) {
            if (e.message() != QLatin1String("Nothing to do. No object checked."))
                throw;
            throw dox::Error(e.message() + QStringLiteral(
                                               "\nName objects with --object PATTERN, document every "
                                               "object with --all, or tick them in the description "
                                               "file given with --desc-file (_Checked=1)."));
        }
    }();
    sayWarnings(connection.catalogue());
    QStringList paths = outputs.commit();
    if (!rest.Diagram.isEmpty()) {
        const QString svg = dox::withExtension(paths.first(), QStringLiteral(".svg"));
        dox::writeFileWhole(svg, "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n" +
                                     rest.Diagram.toUtf8() + '\n');
        paths << svg;
    }
    for (const QString& path : paths)
        say(path == paths.at(1) && outputs.mergedSections() >= 0
                ? QStringLiteral("Updated %1 section(s) of %2")
                      .arg(outputs.mergedSections())
                      .arg(QDir::toNativeSeparators(path))
                : QStringLiteral("Wrote %1").arg(QDir::toNativeSeparators(path)));
    if (p.isSet(QStringLiteral("pdf"))) {
        const QString pdf = dox::withExtension(paths.first(), QStringLiteral(".pdf"));
        say(QStringLiteral("Printing %1").arg(QDir::toNativeSeparators(pdf)));
        printPdf(paths.first(), pdf);
    }
    return 0;
}

// The options of the commands that read one schema's descriptions.
void addSchemaOptions(QCommandLineParser& p) {
    addConnectionOptions(p);
    p.addOptions({
        {QStringLiteral("schema"), QStringLiteral("Schema (default dbo, else the first)."),
         QStringLiteral("name")},
        {QStringLiteral("desc-file"), QStringLiteral("Description file (.ini)."),
         QStringLiteral("file")},
        {QStringLiteral("property"),
         QStringLiteral("Extended property holding descriptions (default MS_Description)."),
         QStringLiteral("name"), QStringLiteral("MS_Description")},
    });
}

// The schema's descriptions as the options name them.
struct SchemaDescriptions {
    dox::Connection connection;
    QString schema, property, descFile;
    QList<dox::DescribedObject> inventory;
    QList<dox::OrphanEntry> orphans; // of the description file
};

void readSchema(const QCommandLineParser& p, SchemaDescriptions& s, bool descFileMayBeMissing,
                bool details = false) {
    if (!p.isSet(QStringLiteral("database")))
        throw UsageError(QStringLiteral("--database is needed."));
    openConnection(p, s.connection);
    s.schema = dox::chooseSchema(s.connection.catalogue(), p.value(QStringLiteral("schema")));
    s.property = p.value(QStringLiteral("property"));
    s.descFile = p.value(QStringLiteral("desc-file"));
    std::unique_ptr<dox::DescFile> tmp;
    if (!s.descFile.isEmpty()) {
        tmp = dox::OpenDescFile(s.descFile);
        if (!tmp && !descFileMayBeMissing)
            throw dox::Error(QStringLiteral("Cannot open file \"%1\".").arg(s.descFile));
    }
    s.inventory = dox::describeSchema(s.connection.catalogue(), s.schema, s.property, tmp.get(),
                                      nullptr, {}, details);
    s.orphans = dox::findOrphans(tmp.get(), s.inventory);
    sayWarnings(s.connection.catalogue());
}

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
    readSchema(p, s, pull);
    QList<dox::SyncItem> items = dox::compareDescriptions(s.inventory, s.orphans);
    QTextStream err(stderr);
    const bool quiet = p.isSet(QStringLiteral("quiet"));
    if (auto* live = dynamic_cast<dox::OdbcCatalogue*>(&s.connection.catalogue());
        live && !p.isSet(QStringLiteral("no-skip-unsupported"))) {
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
    out.flush();
    // Made only for a push: a value too long for the server stops a push,
    // never a comparison or a pull.
    const bool pushing = p.isSet(QStringLiteral("push-script")) || p.isSet(QStringLiteral("apply"));
    const QStringList statements =
        pushing ? dox::pushStatements(items, s.schema, s.property, dropMissing) : QStringList();
    if (p.isSet(QStringLiteral("push-script")))
        dox::writeTextLines(p.value(QStringLiteral("push-script")), dox::pushScript(statements),
                            dox::FinalBreak::Yes);
    if (p.isSet(QStringLiteral("apply"))) {
        auto* live = dynamic_cast<dox::OdbcCatalogue*>(&s.connection.catalogue());
        if (!live)
            throw UsageError(QStringLiteral("--apply needs a live server, not a snapshot."));
        dox::applyStatements(*live, statements, [&](int done, int total) {
            if (!quiet && done < total)
                err << "doxtera-cli: statement " << done + 1 << " of " << total << Qt::endl;
        });
        if (!quiet)
            err << "doxtera-cli: applied " << statements.size() << " statements" << Qt::endl;
    }
    if (pull) {
        const bool overwrite = p.isSet(QStringLiteral("overwrite"));
        for (const QString& name : dox::unpullable(items, overwrite))
            err << "doxtera-cli: skipped \"" << name
                << "\": the description file cannot hold that name" << Qt::endl;
        const int filled = dox::pullIntoFile(s.descFile, items, overwrite);
        if (!quiet)
            err << "doxtera-cli: filled " << filled << " values of " << s.descFile << Qt::endl;
    }
    return p.isSet(QStringLiteral("check")) && dox::differs(items) ? kFoundExit : 0;
}

// One side of a diff: a snapshot named on the command line, or the server
// and database of the side's options.
struct DiffInput {
    dox::Connection connection;
    std::unique_ptr<dox::DescFile> descriptions;
    QString name;
};

void openDiffSide(const QCommandLineParser& p, const QString& side, const QString& snapshot,
                  DiffInput& in) {
    const QString server = p.value(side + QStringLiteral("-server"));
    const QString database = p.value(side + QStringLiteral("-database"));
    if (snapshot.isEmpty() == server.isEmpty())
        throw UsageError(QStringLiteral("The %1 side is a snapshot path or --%1-server with "
                                        "--%1-database, one of them.")
                             .arg(side));
    if (!snapshot.isEmpty()) {
        in.connection.SetConnectionParams(QString(), snapshot, QString(), QString(), false);
        in.connection.open();
        in.name = QDir::toNativeSeparators(snapshot);
    } else {
        if (database.isEmpty())
            throw UsageError(QStringLiteral("--%1-server needs --%1-database.").arg(side));
        openConnection(p, in.connection, server, database);
        in.name = server + QLatin1Char('/') + database;
    }
    const QString file = p.value(side + QStringLiteral("-desc-file"));
    if (!file.isEmpty()) {
        in.descriptions = dox::OpenDescFile(file);
        if (!in.descriptions)
            throw dox::Error(QStringLiteral("Cannot open file \"%1\".").arg(file));
    }
}

int publish(const QStringList& args) {
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "Publishes the database as a folder of linked pages: an index, a page per schema and a "
        "page per object, in HTML (default) or Markdown.  Only files whose content changed are "
        "written; files of objects that are gone are removed."));
    p.addHelpOption();
    addConnectionOptions(p);
    p.addOptions({
        {QStringLiteral("schema"), QStringLiteral("Publish this schema; may be repeated (default: all)."),
         QStringLiteral("name")},
        {QStringLiteral("format"), QStringLiteral("html (default) or markdown."), QStringLiteral("format"),
         QStringLiteral("html")},
        {QStringLiteral("desc-file"), QStringLiteral("Description file (.ini) to read."),
         QStringLiteral("file")},
        {QStringLiteral("css"), QStringLiteral("Style sheet for the pages (default: the built-in one)."),
         QStringLiteral("file")},
        {QStringLiteral("property"),
         QStringLiteral("Extended property holding descriptions (default MS_Description)."),
         QStringLiteral("name"), QStringLiteral("MS_Description")},
        {{QStringLiteral("o"), QStringLiteral("output")}, QStringLiteral("The site's folder."),
         QStringLiteral("folder")},
        {QStringLiteral("force"),
         QStringLiteral("Publish into a folder that also holds files no publish wrote (they are "
                        "left alone).")},
        {{QStringLiteral("q"), QStringLiteral("quiet")}, QStringLiteral("No progress messages.")},
    });
    parse(p, "publish", args);
    if (!p.isSet(QStringLiteral("database")) || !p.isSet(QStringLiteral("output")))
        throw UsageError(QStringLiteral("publish needs --database and --output."));
    const QString format = p.value(QStringLiteral("format"));
    if (format != QLatin1String("html") && format != QLatin1String("markdown"))
        throw UsageError(QStringLiteral("--format takes html or markdown."));
    QTextStream err(stderr);
    const bool quiet = p.isSet(QStringLiteral("quiet"));
    const auto say = [&](const QString& text) {
        if (!quiet)
            err << "doxtera-cli: " << text << Qt::endl;
    };
    dox::PublishOptions options;
    options.folder = p.value(QStringLiteral("output"));
    options.schemas = p.values(QStringLiteral("schema"));
    options.format = format == QLatin1String("markdown") ? dox::SiteFormat::Markdown : dox::SiteFormat::Html;
    options.property = p.value(QStringLiteral("property"));
    options.force = p.isSet(QStringLiteral("force"));
    options.styleSheet = dox::DefaultStyleSheetLines();
    const QString css = p.value(QStringLiteral("css"));
    if (!css.isEmpty() && !dox::LoadStyleSheet(css, options.styleSheet))
        throw dox::Error(QStringLiteral("Cannot open file \"%1\".").arg(css));
    std::unique_ptr<dox::DescFile> tmp;
    if (p.isSet(QStringLiteral("desc-file"))) {
        tmp = dox::OpenDescFile(p.value(QStringLiteral("desc-file")));
        if (!tmp)
            throw dox::Error(QStringLiteral("Cannot open file \"%1\".").arg(p.value(QStringLiteral("desc-file"))));
        options.descriptions = tmp.get();
    }
    dox::Connection connection;
    say(openingText(p));
    openConnection(p, connection);
    options.database = connection.databaseName();
    options.server = p.value(QStringLiteral("server"));
    if (auto* snapshot = dynamic_cast<dox::SnapshotCatalogue*>(&connection.catalogue())) {
        options.database = snapshot->database();
        options.server = snapshot->server();
    }
    const dox::PublishResult result = dox::publishSite(connection.catalogue(), options, say);
    sayWarnings(connection.catalogue());
    say(QStringLiteral("%1 files written, %2 unchanged, %3 removed")
            .arg(result.written.size())
            .arg(result.unchanged.size())
            .arg(result.removed.size()));
    return 0;
}

int diff(const QStringList& args) {
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "Reports what changed from OLD to NEW: objects, columns, keys, indexes, parameters and "
        "descriptions.  Each side is a snapshot path, or a live database named by "
        "--old-server/--old-database or --new-server/--new-database."));
    p.addHelpOption();
    p.addPositionalArgument(QStringLiteral("OLD"), QStringLiteral("The old snapshot (.json)."));
    p.addPositionalArgument(QStringLiteral("NEW"), QStringLiteral("The new snapshot (.json)."));
    for (const char* side : {"old", "new"}) {
        const QString s = QLatin1String(side);
        p.addOptions({
            {s + QStringLiteral("-server"), QStringLiteral("The %1 side's server.").arg(s), QStringLiteral("server")},
            {s + QStringLiteral("-database"), QStringLiteral("The %1 side's database.").arg(s),
             QStringLiteral("database")},
            {s + QStringLiteral("-desc-file"),
             QStringLiteral("A description file whose descriptions win on the %1 side.").arg(s),
             QStringLiteral("file")},
        });
    }
    p.addOptions(signInOptions());
    p.addOptions({
        {{QStringLiteral("q"), QStringLiteral("quiet")}, QStringLiteral("No progress messages.")},
        {QStringLiteral("schema"), QStringLiteral("Compare only this schema; may be repeated."),
         QStringLiteral("name")},
        {QStringLiteral("property"),
         QStringLiteral("Extended property holding descriptions (default MS_Description)."),
         QStringLiteral("name"), QStringLiteral("MS_Description")},
        {QStringLiteral("format"), QStringLiteral("text (default), markdown, html or json."),
         QStringLiteral("format"), QStringLiteral("text")},
        {QStringLiteral("no-descriptions"), QStringLiteral("Leave description changes out.")},
        {QStringLiteral("case-sensitive"), QStringLiteral("Compare names exactly.")},
        {QStringLiteral("fail-on-change"),
         QStringLiteral("Exit with code 3 when anything structural changed.")},
        {QStringLiteral("css"), QStringLiteral("Style sheet of the HTML report."), QStringLiteral("file")},
        {QStringLiteral("page"),
         QStringLiteral("The documentation page the HTML report links its objects to."),
         QStringLiteral("file")},
        {{QStringLiteral("o"), QStringLiteral("output")},
         QStringLiteral("Write the report to this file instead of standard output."),
         QStringLiteral("file")},
    });
    parse(p, "diff", args, true);
    const QString format = p.value(QStringLiteral("format"));
    if (!QStringList{"text", "markdown", "html", "json"}.contains(format))
        throw UsageError(QStringLiteral("--format takes text, markdown, html or json."));
    QStringList snapshots = p.positionalArguments();
    if (snapshots.size() > 2)
        throw UsageError(QStringLiteral("diff takes at most two snapshots."));
    // One snapshot stands for the side without a server.
    const bool oldLive = p.isSet(QStringLiteral("old-server"));
    QString oldSnapshot, newSnapshot;
    if (snapshots.size() == 2) {
        oldSnapshot = snapshots.at(0);
        newSnapshot = snapshots.at(1);
    } else if (snapshots.size() == 1) {
        (oldLive ? newSnapshot : oldSnapshot) = snapshots.at(0);
    }
    DiffInput before, after;
    const bool quiet = p.isSet(QStringLiteral("quiet"));
    const auto open = [&](const QString& side, const QString& snapshot, DiffInput& in) {
        if (!quiet)
            QTextStream(stderr) << "doxtera-cli: "
                                << (snapshot.isEmpty()
                                        ? QStringLiteral("Connecting to %1").arg(p.value(side + QStringLiteral("-server")))
                                        : QStringLiteral("Reading snapshot %1").arg(QDir::toNativeSeparators(snapshot)))
                                << Qt::endl;
        openDiffSide(p, side, snapshot, in);
    };
    open(QStringLiteral("old"), oldSnapshot, before);
    open(QStringLiteral("new"), newSnapshot, after);
    dox::DiffOptions options;
    options.schemas = p.values(QStringLiteral("schema"));
    options.caseSensitive = p.isSet(QStringLiteral("case-sensitive"));
    options.descriptions = !p.isSet(QStringLiteral("no-descriptions"));
    options.property = p.value(QStringLiteral("property"));
    const dox::DiffReport report = dox::compareCatalogues(
        {&before.connection.catalogue(), before.descriptions.get(), before.name},
        {&after.connection.catalogue(), after.descriptions.get(), after.name}, options);
    sayWarnings(before.connection.catalogue());
    sayWarnings(after.connection.catalogue());
    QString text;
    if (format == QLatin1String("json"))
        text = dox::diffJson(report);
    else if (format == QLatin1String("markdown"))
        text = dox::diffMarkdown(report);
    else if (format == QLatin1String("html")) {
        QStringList sheet = dox::DefaultStyleSheetLines();
        if (p.isSet(QStringLiteral("css")) && !dox::LoadStyleSheet(p.value(QStringLiteral("css")), sheet))
            throw dox::Error(QStringLiteral("Cannot open file \"%1\".").arg(p.value(QStringLiteral("css"))));
        text = dox::diffHtml(report, sheet, p.value(QStringLiteral("page")));
    } else
        text = dox::diffText(report);
    if (p.isSet(QStringLiteral("output")))
        dox::writeFileWhole(p.value(QStringLiteral("output")), text.toUtf8());
    else
        QTextStream(stdout) << text;
    return p.isSet(QStringLiteral("fail-on-change")) && report.structuralChanges() ? kFoundExit : 0;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    driverMessages = qInstallMessageHandler(withoutDriverMessages);
    QCoreApplication::setApplicationName(QStringLiteral("doxtera-cli"));
    QCoreApplication::setApplicationVersion(QLatin1String(dox::kVersion));

    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = app.arguments().mid(1);
    const QString command = args.value(0);
    try {
        if (command == QLatin1String("--version")) {
            out << "doxtera-cli " << dox::versionText() << '\n';
            return 0;
        }
        if (command == QLatin1String("--help") || command == QLatin1String("-h") ||
            command == QLatin1String("help")) {
            out << kUsage;
            return 0;
        }
        if (command == QLatin1String("snapshot"))
            return snapshot(args.mid(1));
        if (command == QLatin1String("document"))
            return document(args.mid(1));
        if (command == QLatin1String("coverage"))
            return coverage(args.mid(1));
        if (command == QLatin1String("sync"))
            return sync(args.mid(1));
        if (command == QLatin1String("diff"))
            return diff(args.mid(1));
        if (command == QLatin1String("publish"))
            return publish(args.mid(1));
        err << (command.isEmpty() ? QString()
                                  : QStringLiteral("doxtera-cli: unknown command \"%1\"\n").arg(command))
            << kUsage;
        return kUsageExit;
    } catch (const HelpShown&) {
        return 0;
    } catch (const UsageError& e) {
        err << "doxtera-cli: " << e.message() << '\n'
            << QStringLiteral("Run 'doxtera-cli %1 --help' for its options.\n").arg(command);
        return kUsageExit;
    } catch (const std::exception& e) {
        err << "doxtera-cli: " << dox::messageOf(e) << '\n';
        return 1;
    }
}
