/*
 * Asks for a snapshot file, compares it with the connected database and renders the differences as
 * HTML, with reading, comparing and rendering all inside one readThrough call.
 */
#include "ChangeReport.h"

#include "Prompter.h"
#include "db/SnapshotCatalogue.h"
#include "diff/CatalogueDiff.h"

#include <QDir>

#include <optional>

QString changeReportPage(Prompter& prompter, dox::Catalogue& connected, const QString& databaseName,
                         const QStringList& styleSheet, const RunControl::Reading& reading) {
    const QString path = prompter.askOpenFile(
        {QStringLiteral("Catalogue snapshots|*.json|All files|*.*"), QStringLiteral("json")}, QString());
    if (path.isEmpty())
        return QString();
    QString page;
    readThrough(reading, [&] {
        std::optional<dox::SnapshotCatalogue> snapshot(std::in_place, path);
        dox::DiffSide before{&*snapshot, nullptr, QDir::toNativeSeparators(path)};
        // Once this has run, the pointer in `before` dangles, so nothing may use the old side's
        // catalogue after it.
        before.close = [&] { snapshot.reset(); }; // read: not held while the database is
        page = dox::diffHtml(
            dox::compareCatalogues(before, {&connected, nullptr, databaseName}, {}), styleSheet);
    });
    return page;
}
