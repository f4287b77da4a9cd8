#include "ChangeReport.h"

#include "Prompter.h"
#include "db/SnapshotCatalogue.h"
#include "diff/CatalogueDiff.h"

#include <QDir>

QString changeReportPage(Prompter& prompter, dox::Catalogue& connected, const QString& databaseName,
                         const QStringList& styleSheet) {
    const QString path = prompter.askOpenFile(
        {QStringLiteral("Catalogue snapshots|*.json|All files|*.*"), QStringLiteral("json")}, QString());
    if (path.isEmpty())
        return QString();
    dox::SnapshotCatalogue snapshot(path);
    const dox::DiffReport report = dox::compareCatalogues(
        {&snapshot, nullptr, QDir::toNativeSeparators(path)}, {&connected, nullptr, databaseName}, {});
    return dox::diffHtml(report, styleSheet);
}
