// doxtera-cli publish: the whole database as a site of pages or Markdown.

#include "Common.h"

#include "db/Connection.h"
#include "catalogue/DescriptionFile.h"
#include "docgen/StyleSheet.h"
#include "publish/Publish.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTextStream>

namespace cli {

// Options are checked first, then the local files are read and only then is the database opened,
// so a wrong option or an unreadable style sheet ends the run before a connection is made.
// Failures leave as exceptions: UsageError for a wrong call, dox::Error for a style sheet or
// description file that cannot be opened. 0 is returned only when publishSite has finished.
int publish(const QStringList& args) {
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "Publishes the database as a folder of linked pages: an index, a page per schema and a "
        "page per object, in HTML (default) or Markdown; or the data dictionary alone as CSV.  "
        "Only files whose content changed are written; files of objects that are gone are "
        "removed."));
    p.addHelpOption();
    addConnectionOptions(p);
    p.addOptions({
        {QStringLiteral("schema"), QStringLiteral("Publish this schema; may be repeated (default: all)."),
         QStringLiteral("name")},
        {QStringLiteral("format"), QStringLiteral("html (default), markdown, or the data dictionary alone: csv or xlsx (a "
                                                       "sheet per schema and an overview)."), QStringLiteral("format"),
         QStringLiteral("html")},
        {QStringLiteral("desc-file"), QStringLiteral("Description file (.ini) to read."),
         QStringLiteral("file")},
        {QStringLiteral("css"), QStringLiteral("Style sheet for the pages (default: the built-in one)."),
         QStringLiteral("file")},
        propertyOption(),
        lintConfigOption(),
        {QStringLiteral("no-history"),
         QStringLiteral("Keep no published model and write no Changes page (a large database "
                        "publishes in less memory).")},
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
    // Names are matched exactly, so HTML in capitals is refused. Without --format the parser
    // supplies html, which is a key here, so the lookup below never falls back to a default-made
    // value.
    const QHash<QString, dox::SiteFormat> formats{{QStringLiteral("html"), dox::SiteFormat::Html},
                                                  {QStringLiteral("markdown"), dox::SiteFormat::Markdown},
                                                  {QStringLiteral("csv"), dox::SiteFormat::Csv},
                                                  {QStringLiteral("xlsx"), dox::SiteFormat::Xlsx}};
    if (!formats.contains(format))
        throw UsageError(QStringLiteral("--format takes html, markdown, csv or xlsx."));
    QTextStream err(stderr);
    const bool quiet = p.isSet(QStringLiteral("quiet"));
    // Writes to standard error. The lambda holds err and quiet by reference and is also handed to
    // publishSite, so both have to stay alive until that call returns.
    const auto say = [&](const QString& text) {
        if (!quiet)
            err << "doxtera-cli: " << text << Qt::endl;
    };
    dox::PublishOptions options;
    options.folder = p.value(QStringLiteral("output"));
    options.schemas = p.values(QStringLiteral("schema"));
    options.format = formats.value(format);
    options.property = p.value(QStringLiteral("property"));
    options.force = p.isSet(QStringLiteral("force"));
    options.lint = lintConfigOf(p);
    options.history = !p.isSet(QStringLiteral("no-history"));
    // The built-in lines are set first and LoadStyleSheet is then given the same list. An empty
    // --css counts as not given and leaves the built-in lines in place.
    options.styleSheet = dox::DefaultStyleSheetLines();
    const QString css = p.value(QStringLiteral("css"));
    if (!css.isEmpty() && !dox::LoadStyleSheet(css, options.styleSheet))
        throw dox::Error(QStringLiteral("Cannot open file \"%1\".").arg(css));
    // Owns the description file, while options.descriptions only borrows it. It is declared
    // outside the if block because the pointer must stay valid until publishSite is done.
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
    // For a snapshot, the database and server recorded in it replace the names just set, so the
    // options carry the names of the database the snapshot was taken from.
    if (const auto origin = connection.catalogue().snapshotOrigin()) {
        options.database = origin->database;
        options.server = origin->server;
    }
    const dox::PublishResult result = dox::publishSite(connection.catalogue(), options, say);
    // Comes after publishSite, which does the reading of the catalogue. The quiet flag is not
    // passed on: --quiet silences say and nothing else here.
    sayWarnings(connection.catalogue());
    say(QStringLiteral("%1 files written, %2 unchanged, %3 removed")
            .arg(result.written.size())
            .arg(result.unchanged.size())
            .arg(result.removed.size()));
    return 0;
}

} // namespace cli
