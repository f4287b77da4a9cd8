/*
 * Asks where a site is to go, gathers the publish options and runs dox::publishSite through
 * readBeside, which is given one function for the work and one for its end. Both share `result`:
 * the work fills it and the end reads it for the message. Errors met before the work starts are
 * thrown to the caller, later ones are shown through the prompter.
 */
#include "PublishSite.h"

#include "Error.h"
#include "Prompter.h"
#include "RunControl.h"
#include "ServerWorker.h"
#include "WidgetKit.h"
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
        // Only the folder and the suffix of the choice count, not the file's name: /site/other.MD
        // publishes Markdown into /site. A suffix that is none of the three tested, or none at
        // all, means HTML.
        options.folder = chosen.absolutePath();
        const QString suffix = chosen.suffix().toLower();
        options.format = suffix == QLatin1String("md")    ? dox::SiteFormat::Markdown
                         : suffix == QLatin1String("csv")  ? dox::SiteFormat::Csv
                         : suffix == QLatin1String("xlsx") ? dox::SiteFormat::Xlsx
                                                           : dox::SiteFormat::Html;
        // A folder that does not exist yet has no foreign files, so no question is asked and it is
        // made below.
        const QString foreign =
            QFileInfo(options.folder).isDir() ? dox::firstForeignFile(options.folder) : QString();
        if (foreign.isEmpty())
            break;
        if (c.prompter->askYesNo(QStringLiteral("The folder \"%1\" holds files that no publish wrote "
                                                "(\"%2\"). Publish beside them? They stay as they are.\n\n"
                                                "No chooses another place.")
                                     .arg(QDir::toNativeSeparators(options.folder), foreign))) {
            // Set only on a Yes, which also ends the loop, so the consent cannot carry over to
            // another folder.
            options.force = true;
            break;
        }
        // After a No the dialog opens again at the place just refused.
        start = index;
    }
    // A folder typed that is not there yet is made.
    if (!QDir().mkpath(options.folder))
        throw dox::Error(QStringLiteral("Cannot create folder \"%1\".").arg(QDir::toNativeSeparators(options.folder)));
    options.property = c.property;
    options.styleSheet = c.styleSheet;
    options.server = c.server;
    options.database = c.database;
    // The options hold a plain pointer to the descriptions. The work's lambda therefore captures
    // this shared pointer as well, which keeps them alive after this function has returned. A file
    // that is named but missing is passed over, and the publish goes on without descriptions.
    std::shared_ptr<const dox::DescFile> descriptions;
    if (!c.descriptionFile.isEmpty() && QFileInfo::exists(c.descriptionFile)) {
        descriptions = dox::OpenDescFile(c.descriptionFile);
        options.descriptions = descriptions.get();
    }
    // Published beside the catalogue, the window free meanwhile.
    auto result = std::make_shared<dox::PublishResult>();
    c.run->beginCounting();
    readBeside(
        *c.run, *c.catalogue, QStringLiteral("Publishing\u2026"),
        [options, descriptions, result](dox::Catalogue& catalogue, const ReadStep& step) {
            *result = dox::publishSite(catalogue, options, {}, [&](int done, int total) {
                step();
                step.tell(done, total, QStringLiteral("Publishing page %1 of %2"));
            });
        },
        [c, folder = options.folder, result](const BesideRead& outcome) {
            // The context is captured as a copy, since the caller's may be gone by now; what its
            // pointers name must still be there. A failure is looked at first, then a stop, and
            // the counts in `result` are read only when the work has finished.
            guarded(*c.prompter, [&] {
                if (outcome.failure)
                    std::rethrow_exception(outcome.failure);
                if (!outcome.finished) {
                    c.run->noteStopped();
                    return c.run->reportCancelled();
                }
                // What the reads could not do follows.
                const QStringList said =
                    QStringList{QStringLiteral("Published to %1: %2 files written, %3 unchanged, %4 removed.")
                                    .arg(QDir::toNativeSeparators(folder))
                                    .arg(result->written.size())
                                    .arg(result->unchanged.size())
                                    .arg(result->removed.size())} +
                    outcome.warnings;
                c.run->showMessage(said.join(QLatin1Char(' ')));
            });
        });
}
