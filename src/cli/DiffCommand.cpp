// doxtera-cli diff: what changed between two catalogues.

#include "Common.h"

#include "TextFile.h"
#include "db/Connection.h"
#include "catalogue/DescriptionFile.h"
#include "diff/CatalogueDiff.h"
#include "docgen/StyleSheet.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTextStream>

namespace cli {

namespace {

// One side of a diff: a snapshot named on the command line, or the server
// and database of the side's options.
struct DiffInput {
    // After prepareDiffSide exactly one of snapshot and server is filled, and openDiffSide chooses
    // its way by whether snapshot is empty.
    QString snapshot, server, database; // the snapshot, or the server and database
    // Owns the catalogue that openDiffSide hands out by reference, so the DiffInput has to outlive
    // the comparison.
    dox::Connection connection;
    // Null when the side has no -desc-file option. The DiffSide gets only the raw pointer;
    // ownership stays here.
    std::unique_ptr<dox::DescFile> descriptions;
    // The side's label in the report, and in the progress message of a snapshot.
    QString name;
};

// Checks the side's options and reads its description file; the side's
// catalogue is opened only when the comparison comes to it.
void prepareDiffSide(const QCommandLineParser& p, const QString& side, const QString& snapshot,
                     DiffInput& in) {
    in.snapshot = snapshot;
    in.server = p.value(side + QStringLiteral("-server"));
    in.database = p.value(side + QStringLiteral("-database"));
    // Comparing the two tests refuses both wrong cases at once: neither given is true == true,
    // both given is false == false. Only one filled and one empty gets past.
    if (snapshot.isEmpty() == in.server.isEmpty())
        throw UsageError(QStringLiteral("The %1 side is a snapshot path or --%1-server with "
                                        "--%1-database, one of them.")
                             .arg(side));
    if (snapshot.isEmpty() && in.database.isEmpty())
        throw UsageError(QStringLiteral("--%1-server needs --%1-database.").arg(side));
    // A live side reads like "srv1/Sales"; a snapshot shows its path with the platform's
    // separators.
    in.name = snapshot.isEmpty() ? in.server + QLatin1Char('/') + in.database
                                 : QDir::toNativeSeparators(snapshot);
    const QString file = p.value(side + QStringLiteral("-desc-file"));
    if (!file.isEmpty()) {
        // Opening the file here means that a wrong path ends the command before either catalogue
        // is opened.
        in.descriptions = dox::OpenDescFile(file);
        if (!in.descriptions)
            throw dox::Error(QStringLiteral("Cannot open file \"%1\".").arg(file));
    }
}

// Runs when the comparison calls the side's open function. The reference it returns points into
// in.connection and is good until the side's close function runs. Progress goes to standard error,
// which keeps a report on standard output free of it.
dox::Catalogue& openDiffSide(const QCommandLineParser& p, DiffInput& in, bool quiet) {
    if (!quiet)
        QTextStream(stderr) << "doxtera-cli: "
                            << (in.snapshot.isEmpty() ? QStringLiteral("Connecting to %1").arg(in.server)
                                                      : QStringLiteral("Reading snapshot %1").arg(in.name))
                            << Qt::endl;
    if (in.snapshot.isEmpty()) {
        // Both sides share one set of sign-in options; only server and database differ, which is
        // why they are passed explicitly.
        openConnection(p, in.connection, in.server, in.database);
    } else {
        // A snapshot goes past openConnection and with it the sign-in options: its path is all
        // that is handed over.
        in.connection.SetConnectionParams(QString(), in.snapshot, QString(), QString(), false);
        in.connection.open();
    }
    return in.connection.catalogue();
}

// The comparison's view of a side: opened when it is reached, its
// warnings said and the catalogue let go once it has been read.
dox::DiffSide diffSide(const QCommandLineParser& p, DiffInput& in, bool quiet) {
    dox::DiffSide side;
    // p and in are captured by reference and must live until the comparison is over; diff() keeps
    // both as locals for that reason. Nothing is opened while the DiffSide is being built.
    side.open = [&p, &in, quiet]() -> dox::Catalogue& { return openDiffSide(p, in, quiet); };
    // The warnings have to be said before the connection is closed, since they are asked of the
    // catalogue it provides.
    side.close = [&in] {
        sayWarnings(in.connection.catalogue());
        in.connection.close();
    };
    side.descriptions = in.descriptions.get();
    side.name = in.name;
    return side;
}

} // namespace

// Options are parsed and both sides checked before any catalogue is opened. compareCatalogues then
// opens and closes the sides through the functions from diffSide and returns a report, which is
// turned into one text in the chosen format and written in one go. The exit code is decided only
// after the report is out.
int diff(const QStringList& args) {
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "Reports what changed from OLD to NEW: objects, columns, keys, indexes, parameters and "
        "descriptions.  Each side is a snapshot path, or a live database named by "
        "--old-server/--old-database or --new-server/--new-database."));
    p.addHelpOption();
    p.addPositionalArgument(QStringLiteral("OLD"), QStringLiteral("The old snapshot (.json)."));
    p.addPositionalArgument(QStringLiteral("NEW"), QStringLiteral("The new snapshot (.json)."));
    // Gives each side the same three options. prepareDiffSide builds the names again from "old" or
    // "new" plus the suffix, so a suffix changed here must be changed there too.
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
        propertyOption(),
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
    // The last argument allows positional arguments; without it OLD and NEW would be refused as a
    // usage error.
    parse(p, "diff", args, true);
    const QString format = p.value(QStringLiteral("format"));
    if (!QStringList{"text", "markdown", "html", "json"}.contains(format))
        throw UsageError(QStringLiteral("--format takes text, markdown, html or json."));
    QStringList snapshots = p.positionalArguments();
    if (snapshots.size() > 2)
        throw UsageError(QStringLiteral("diff takes at most two snapshots."));
    // One snapshot stands for the side without a server.
    const bool oldLive = p.isSet(QStringLiteral("old-server"));
    // With "--old-server srv1 --old-database Sales new.json" the one snapshot becomes the new
    // side. Without --old-server it becomes the old side, and the new one then has to name a
    // server. A side left empty here is live, or prepareDiffSide refuses it.
    QString oldSnapshot, newSnapshot;
    if (snapshots.size() == 2) {
        oldSnapshot = snapshots.at(0);
        newSnapshot = snapshots.at(1);
    } else if (snapshots.size() == 1) {
        (oldLive ? newSnapshot : oldSnapshot) = snapshots.at(0);
    }
    DiffInput before, after;
    const bool quiet = p.isSet(QStringLiteral("quiet"));
    // Both sides are checked before the first is opened, so a mistake in the --new options shows
    // at once and not after the old side has been read.
    prepareDiffSide(p, QStringLiteral("old"), oldSnapshot, before);
    prepareDiffSide(p, QStringLiteral("new"), newSnapshot, after);
    dox::DiffOptions options;
    options.schemas = p.values(QStringLiteral("schema"));
    options.caseSensitive = p.isSet(QStringLiteral("case-sensitive"));
    options.descriptions = !p.isSet(QStringLiteral("no-descriptions"));
    options.property = p.value(QStringLiteral("property"));
    // C++ leaves open which diffSide call is evaluated first. That has no effect here, because
    // each only packs up functions and pointers, and compareCatalogues decides when a side is
    // opened.
    const dox::DiffReport report =
        dox::compareCatalogues(diffSide(p, before, quiet), diffSide(p, after, quiet), options);
    QString text;
    if (format == QLatin1String("json"))
        text = dox::diffJson(report);
    else if (format == QLatin1String("markdown"))
        text = dox::diffMarkdown(report);
    else if (format == QLatin1String("html")) {
        // Starts from the built-in sheet and lets --css put its own lines in. Like --page, --css
        // is looked at only for html; the other formats ignore it.
        QStringList sheet = dox::DefaultStyleSheetLines();
        if (p.isSet(QStringLiteral("css")) && !dox::LoadStyleSheet(p.value(QStringLiteral("css")), sheet))
            throw dox::Error(QStringLiteral("Cannot open file \"%1\".").arg(p.value(QStringLiteral("css"))));
        text = dox::diffHtml(report, sheet, p.value(QStringLiteral("page")));
    } else
        text = dox::diffText(report);
    // The text is complete by now, so an error such as a style sheet that cannot be opened leaves
    // an existing output file untouched.
    if (p.isSet(QStringLiteral("output")))
        dox::writeFileWhole(p.value(QStringLiteral("output")), text.toUtf8());
    else
        QTextStream(stdout) << text;
    // && binds tighter than ?:, so 3 is returned only when the option is set and something
    // structural changed. A run in which only descriptions changed returns 0.
    return p.isSet(QStringLiteral("fail-on-change")) && report.structuralChanges() ? kFoundExit : 0;
}

} // namespace cli
