#include "ChangeReport.h"

#include "Prompter.h"
#include "db/SnapshotCatalogue.h"
#include "diff/CatalogueDiff.h"

#include <QDir>

#include <optional>

QString askChangeReportSnapshot(Prompter& prompter) {
    return prompter.askOpenFile(
        {QStringLiteral("Catalogue snapshots|*.json|All files|*.*"), QStringLiteral("json")}, QString());
}

QString changeReportPage(const QString& path, dox::Catalogue& connected, const QString& databaseName,
                         const QStringList& styleSheet) {
    std::optional<dox::SnapshotCatalogue> snapshot(std::in_place, path);
    dox::DiffSide before{&*snapshot, nullptr, QDir::toNativeSeparators(path)};
    before.close = [&] { snapshot.reset(); }; // read: not held while the database is
    return dox::diffHtml(dox::compareCatalogues(before, {&connected, nullptr, databaseName}, {}),
                         styleSheet);
}
