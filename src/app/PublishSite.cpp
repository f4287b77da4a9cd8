/*
 * Asks for a place until one is usable, then publishes the catalogue there as a cancellable run.
 * The chosen file name supplies only the folder and, by its suffix, the format. Cancelling the
 * dialog returns before anything is created. The lock on the window begins after the questions are
 * settled and ends on every way out, by return or by exception.
 */
#include "PublishSite.h"

#include "Error.h"
#include "Prompter.h"
#include "RunControl.h"
#include "catalogue/DescriptionFile.h"
#include "publish/Publish.h"
#include "publish/SiteFiles.h"

#include <QDir>
#include <QFileInfo>

void publishFromWindow(const PublishContext& c) {
    dox::PublishOptions options;
    QString start = QDir(c.startFolder).filePath(QStringLiteral("index.html"));
    for (;;) { // until a place is chosen, or the choice is cancelled
        const QString index = c.prompter->askSaveFile(
            {QStringLiteral("HTML site|index.html|Markdown site|index.md|Data dictionary (CSV)|"
                            "data-dictionary.csv|Data dictionary (Excel)|data-dictionary.xlsx"),
             QStringLiteral("html")},
            start);
        if (index.isEmpty())
            return;
        const QFileInfo chosen(index);
        options.folder = chosen.absolutePath();
        const QString suffix = chosen.suffix().toLower();
        // The typed suffix decides, not the filter picked in the dialog. "docs/site.MD" is lowered
        // to "md" and gives Markdown in "docs"; an unknown or missing suffix falls through to
        // HTML.
        options.format = suffix == QLatin1String("md")    ? dox::SiteFormat::Markdown
                         : suffix == QLatin1String("csv")  ? dox::SiteFormat::Csv
                         : suffix == QLatin1String("xlsx") ? dox::SiteFormat::Xlsx
                                                           : dox::SiteFormat::Html;
        // A folder that does not exist yet cannot hold foreign files, so it is accepted without a
        // question.
        const QString foreign =
            QFileInfo(options.folder).isDir() ? dox::firstForeignFile(options.folder) : QString();
        if (foreign.isEmpty())
            break;
        if (c.prompter->askYesNo(QStringLiteral("The folder \"%1\" holds files that no publish wrote "
                                                "(\"%2\"). Publish beside them? They stay as they are.\n\n"
                                                "No chooses another place.")
                                     .arg(QDir::toNativeSeparators(options.folder), foreign))) {
            // Set only together with leaving the loop, so consent given for one folder never
            // carries over to another.
            options.force = true;
            break;
        }
        // The next dialog opens at the place just refused, not at the first start folder.
        start = index;
    }
    // A folder typed that is not there yet is made.
    if (!QDir().mkpath(options.folder))
        throw dox::Error(QStringLiteral("Cannot create folder \"%1\".").arg(QDir::toNativeSeparators(options.folder)));
    options.property = c.property;
    options.styleSheet = c.styleSheet;
    options.server = c.server;
    options.database = c.database;
    // Owns what options.descriptions points to, so it has to outlive the publishing below. A named
    // file that does not exist is passed over without an error.
    std::unique_ptr<dox::DescFile> descriptions;
    if (!c.descriptionFile.isEmpty() && QFileInfo::exists(c.descriptionFile)) {
        descriptions = dox::OpenDescFile(c.descriptionFile);
        options.descriptions = descriptions.get();
    }
    // run() does not lock the window or switch Cancel on by itself; this scope does, and must be
    // there before it.
    RunControl::Scope running(*c.run);
    dox::PublishResult result;
    const bool finished = c.run->run(
        [&](const RunControl::Progress& progress) {
            result = dox::publishSite(*c.catalogue, options, {}, progress);
        },
        QStringLiteral("Publishing page %1 of %2"));
    if (!finished) {
        c.run->reportCancelled();
        return;
    }
    c.run->showMessage(QStringLiteral("Published to %1: %2 files written, %3 unchanged, %4 removed.")
                           .arg(QDir::toNativeSeparators(options.folder))
                           .arg(result.written.size())
                           .arg(result.unchanged.size())
                           .arg(result.removed.size()));
}
