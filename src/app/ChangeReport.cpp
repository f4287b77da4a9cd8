/*
 * Builds an HTML report of what changed between a snapshot file and the connected database.
 * compareWithSnapshot picks the file and starts the read; changeReportPage does the comparing
 * inside that read, and the finished page passes to the ending handler through a shared string.
 * That handler alone calls `show`.
 */
#include "ChangeReport.h"

#include "Prompter.h"
#include "RunControl.h"
#include "ServerWorker.h"
#include "WidgetKit.h"
#include "db/SnapshotCatalogue.h"
#include "diff/CatalogueDiff.h"

#include <QDir>

#include <memory>
#include <optional>

namespace {

// The change report page of `connected` against the snapshot at `path`, on
// any thread (the snapshot is not held while the database is read).
QString changeReportPage(const QString& path, dox::Catalogue& connected, const QString& databaseName,
                         const QStringList& styleSheet) {
    // Held in an optional so that reset() can destroy the catalogue before this function returns.
    std::optional<dox::SnapshotCatalogue> snapshot(std::in_place, path);
    dox::DiffSide before{&*snapshot, nullptr, QDir::toNativeSeparators(path)};
    // Once this has run, the catalogue pointer in `before` dangles, so it may be called only when
    // nothing more is needed of the snapshot. It refers to a local and must not outlive this
    // function.
    before.close = [&] { snapshot.reset(); }; // read: not held while the database is
    return dox::diffHtml(dox::compareCatalogues(before, {&connected, nullptr, databaseName}, {}),
                         styleSheet);
}

} // namespace

void compareWithSnapshot(Prompter& prompter, RunControl& run, dox::Catalogue& connected,
                         const QString& databaseName, const QStringList& styleSheet,
                         std::function<void(const QString& page)> show) {
    const QString path = prompter.askOpenFile(
        {QStringLiteral("Catalogue snapshots|*.json|All files|*.*"), QStringLiteral("json")}, QString());
    if (path.isEmpty())
        return;
    // Shared by both lambdas, as this function's locals are gone by the time they run; for the
    // same reason the path, name and style sheet are captured by value.
    auto page = std::make_shared<QString>();
    readBeside(
        run, connected, QStringLiteral("Comparing the database with the snapshot\u2026"),
        [page, path, databaseName, styleSheet](dox::Catalogue& catalogue, const ReadStep&) {
            *page = changeReportPage(path, catalogue, databaseName, styleSheet);
        },
        [&prompter, &run, page, show](const BesideRead& outcome) {
            guarded(prompter, [&] {
                // A page left empty is not shown, even when the read ended well.
                if (readEnded(run, outcome, QStringLiteral("Compare cancelled.")) && !page->isEmpty())
                    show(*page);
            });
        });
}
