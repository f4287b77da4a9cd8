// doxtera-cli document: the run of the Create button.

#include "Common.h"

#include "TextFile.h"
#include "db/Catalogue.h"
#include "db/Connection.h"
#include "docgen/Job.h"
#include "lint/Lint.h"
#include "publish/SiteFiles.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTextStream>

namespace cli {

namespace {

// The printer beside this program.
QString pdfTool() {
    // The path is built from the program's own folder, not from the working directory or PATH.
    // document() tests this same path before it starts, and printPdf runs it.
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("doxtera-pdf"));
}

// Prints the HTML file to PDF with doxtera-pdf from this program's folder
// (without a display it renders off screen).
void printPdf(const QString& html, const QString& pdf) {
    const QString tool = pdfTool();
    QProcess printer;
    // The two paths are passed as separate arguments with no shell between, so spaces in them need
    // no quoting.
    printer.start(tool, {html, pdf});
    if (!printer.waitForStarted())
        throw dox::Error(QStringLiteral("Cannot start \"%1\". %2").arg(tool, printer.errorString()));
    // -1 waits without limit. Qt's default of 30 seconds could give up while a long document is
    // still printing.
    printer.waitForFinished(-1);
    // Both tests are needed: the exit code means something only when the process ended normally,
    // so a crash has to be recognised by its exit status.
    if (printer.exitStatus() != QProcess::NormalExit || printer.exitCode() != 0) {
        // The tool's own message is its last line; the engine's notes come before.
        const QStringList said = QString::fromLocal8Bit(printer.readAllStandardError())
                                     .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Empty parts were skipped in the split, otherwise the newline at the end of the output
        // would make last() an empty string. A printer that said nothing is reported with
        // QProcess's own error text.
        throw dox::Error(QStringLiteral("Cannot write \"%1\". %2")
                             .arg(pdf, said.isEmpty() ? printer.errorString() : said.last()));
    }
}

} // namespace

// Work goes in two phases. First runJob is called for each schema, with its files held back in a
// JobOutputs; only when no schema has failed does the second loop commit them, add the .svg and
// print the PDF. An error in the first phase therefore leaves the older documents in place. A
// schema with nothing to document is passed over when there are several, but ends the command when
// it is the only one.
int document(const QStringList& args) {
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "Documents the objects of one schema as the Create button does and writes "
        "<database>.html, .ini, .pas and .sql into the output folder.  Without --all or "
        "--object, the objects the description file checks are documented.  With --all-schemas "
        "or --schema repeated, each schema's files go to a folder of its own in the output "
        "folder."));
    p.addHelpOption();
    addConnectionOptions(p);
    p.addOptions({
        {QStringLiteral("schema"),
         QStringLiteral("Schema to document (default dbo, else the first); may be repeated."),
         QStringLiteral("name")},
        {QStringLiteral("all-schemas"), QStringLiteral("Document every schema of the database.")},
        {QStringLiteral("desc-file"), QStringLiteral("Description file (.ini) to read."),
         QStringLiteral("file")},
        {QStringLiteral("css"), QStringLiteral("Style sheet for the HTML (default: the built-in one)."),
         QStringLiteral("file")},
        propertyOption(),
        {QStringLiteral("no-indices"), QStringLiteral("Leave the index tables out.")},
        {QStringLiteral("diagram"),
         QStringLiteral("Head the page with the relationship diagram of the documented tables and "
                        "views; also write it as <database>.svg.")},
        {QStringLiteral("details"),
         QStringLiteral("Add each object's triggers, constraints, index options, size, source "
                        "and the objects it uses and that use it.")},
        {QStringLiteral("findings"),
         QStringLiteral("List each object's findings (lint's rules, see --lint-config) under it.")},
        lintConfigOption(),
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

    // One set of options serves all runs. The database name is filled in after connecting, and the
    // loop changes nothing but the schema.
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
    const dox::LintConfig lintConfig = lintConfigOf(p);
    // The function is called during runJob and holds options and lintConfig by reference, so both
    // must stay alive until the last run. Without --findings it stays unset.
    if (p.isSet(QStringLiteral("findings")))
        options.findings = [&](dox::Catalogue& c, const QString& schema, const dox::DescFile* file) {
            return dox::findingRows(dox::lintCatalogueSchema(c, schema, options.property, file, lintConfig));
        };

    QTextStream err(stderr);
    const bool quiet = p.isSet(QStringLiteral("quiet"));
    // Also handed to runJob as its progress function, so --quiet silences the job's messages along
    // with this command's own. Errors are thrown and do not pass through here.
    const auto say = [&](const QString& text) {
        if (!quiet)
            err << "doxtera-cli: " << text << Qt::endl;
    };
    const QString printer = pdfTool();
    // Checked before connecting: otherwise a missing printer would show only after every schema
    // had been read and its files written.
    if (p.isSet(QStringLiteral("pdf")) && !QFileInfo(printer).isExecutable())
        throw dox::Error(QStringLiteral("--pdf needs \"%1\", which is not there; build or install "
                                        "every program (scripts/run.sh does).")
                             .arg(QDir::toNativeSeparators(printer)));
    QStringList schemas = p.values(QStringLiteral("schema"));
    const bool allSchemas = p.isSet(QStringLiteral("all-schemas"));
    if (allSchemas && !schemas.isEmpty())
        throw UsageError(QStringLiteral("--all-schemas and --schema exclude each other."));
    dox::Connection connection;
    say(openingText(p));
    openConnection(p, connection);
    // The name comes from the open connection and not from --database, which may hold the path of
    // a snapshot. It becomes the base name of the output files.
    options.database = connection.databaseName();
    // Has to be set before the loop, where runJob does its reading from this catalogue.
    if (p.isSet(QStringLiteral("per-object-reads")))
        connection.catalogue().setSetBased(false);
    if (allSchemas)
        schemas = connection.catalogue().schemas();
    // Decides the layout: one schema writes straight into the output folder, several get a folder
    // each. --all-schemas on a database with a single schema therefore writes no subfolder.
    const bool several = schemas.size() > 1;
    // With no schema named, value(0) gives a null string and the list gets one entry, so the loop
    // below still runs once.
    if (!several)
        schemas = QStringList{schemas.value(0)}; // the default schema when none is named
    const QString nothing = QStringLiteral("Nothing to do.");
    // Several schemas: each one's files in a folder named after it, in an
    // output folder that a run which writes nothing leaves as it found it.
    const QHash<QString, QString> folders = dox::siteFileStems(schemas);
    // Removes the output folder again when the run left nothing in it, also when an exception ends
    // the command. The path is set only if there are several schemas and the folder did not exist
    // before, so an empty folder of the user's stays. It is declared before runs, and locals are
    // destroyed in reverse order, so the outputs are gone before rmdir is tried.
    struct MadeFolder {
        QString path;
        ~MadeFolder() {
            if (!path.isEmpty())
                QDir().rmdir(path); // only when empty
        }
    } made{several && !QDir(p.value(QStringLiteral("output"))).exists() ? p.value(QStringLiteral("output"))
                                                                        : QString()};
    // A finished schema waiting to be committed: the files held back, and the panes runJob
    // returned, of which the diagram is still needed.
    struct Run {
        std::unique_ptr<dox::JobOutputs> outputs;
        dox::Panes rest;
    };
    std::vector<Run> runs;
    for (const QString& schema : schemas) {
        options.schema = schema;
        const QString folder = several ? QDir(p.value(QStringLiteral("output"))).filePath(folders.value(schema))
                                       : p.value(QStringLiteral("output"));
        // Each output is written as it is made, and replaces an older file
        // only once every run has succeeded.
        auto outputs = std::make_unique<dox::JobOutputs>(folder, options.database, options.descFile);
        try {
            if (several)
                say(QStringLiteral("Schema \"%1\"").arg(schema));
            // runJob passes the panes to outputs->take while it works, and what it returns at the
            // end is kept as rest.
            dox::Panes rest = dox::runJob(connection.catalogue(), options, say,
                                          [&](dox::Panes& panes) { outputs->take(panes); });
            // Reached only when the job succeeded. If runJob throws, outputs is destroyed at the
            // end of this round without a commit.
            runs.push_back({std::move(outputs), std::move(rest)});
        } catch (const dox::Error& e) {
            // Such a result is known only by how its message begins, so the text in nothing must
            // match runJob's wording. Any other error is thrown on, and the schemas already
            // finished are dropped uncommitted.
            if (!e.message().startsWith(nothing))
                throw;
            // This exact message gets advice on how to choose objects, but only for a single
            // schema; other messages beginning the same way are passed on unchanged below.
            if (!several && e.message() == QLatin1String("Nothing to do. No object checked."))
                throw dox::Error(e.message() + QStringLiteral(
                                                   "\nName objects with --object PATTERN, document every "
                                                   "object with --all, or tick them in the description "
                                                   "file given with --desc-file (_Checked=1)."));
            if (!several)
                throw;
            // With dbo and an empty schema named audit, audit is mentioned here and dbo is still
            // written.
            say(QStringLiteral("Nothing to document in schema \"%1\"").arg(schema));
        }
    }
    // Only several schemas lead here: a single one has either added its run or thrown inside the
    // loop.
    if (runs.empty())
        throw dox::Error(QStringLiteral("Nothing to do in any schema."));
    sayWarnings(connection.catalogue());
    for (Run& run : runs) {
        // The order of the returned paths matters below: the first is the page that is printed and
        // lends its name to the .svg and .pdf, the second is the file whose merged sections are
        // counted.
        QStringList paths = run.outputs->commit();
        if (!run.rest.Diagram.isEmpty()) {
            const QString svg = dox::withExtension(paths.first(), QStringLiteral(".svg"));
            // As a file of its own the drawing gets an XML declaration and a closing newline
            // around the text of the pane. For Sales.html it is written as Sales.svg.
            dox::writeFileWhole(svg, "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n" +
                                         run.rest.Diagram.toUtf8() + '\n');
            // Added at the end, so that the first two positions keep their meaning.
            paths << svg;
        }
        // A negative mergedSections() means nothing was merged, and the second file is then
        // reported as written like the others. 0 still counts as a merge and reads "Updated 0
        // section(s)".
        for (const QString& path : paths)
            say(path == paths.at(1) && run.outputs->mergedSections() >= 0
                    ? QStringLiteral("Updated %1 section(s) of %2")
                          .arg(run.outputs->mergedSections())
                          .arg(QDir::toNativeSeparators(path))
                    : QStringLiteral("Wrote %1").arg(QDir::toNativeSeparators(path)));
        // Printing needs the page at its final path, so it follows the commit. If the printer
        // fails, the files of this schema are already in place.
        if (p.isSet(QStringLiteral("pdf"))) {
            const QString pdf = dox::withExtension(paths.first(), QStringLiteral(".pdf"));
            say(QStringLiteral("Printing %1").arg(QDir::toNativeSeparators(pdf)));
            printPdf(paths.first(), pdf);
        }
    }
    return 0;
}

} // namespace cli
