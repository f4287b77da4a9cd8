#include "ChangeReport.h"

#include "Prompter.h"
#include "db/SnapshotCatalogue.h"
#include "diff/CatalogueDiff.h"

#include <QDir>

#include <optional>

QString changeReportPage(Prompter& prompter, dox::Catalogue& connected, const QString& databaseName,
                         const QStringList& styleSheet) {
    const QString path = prompter.askOpenFile(
        {QStringLiteral("Catalogue snapshots|*.json|All files|*.*"), QStringLiteral("json")}, QString());
    if (path.isEmpty())
        return QString();
    std::optional<dox::SnapshotCatalogue> snapshot(std::in_place, path);
    dox::DiffSide before{&*snapshot, nullptr, QDir::toNativeSeparators(path)};
    before.close = [&] { snapshot.reset(); }; // read: not held while the database is
    const dox::DiffReport report = dox::compareCatalogues(before, {&connected, nullptr, databaseName}, {});
    return dox::diffHtml(report, styleSheet);
}
