/*
 * Runs one documentation job from options to finished texts and writes those texts to files.
 * runJob settles the style, description file and schema, builds and checks the object tree, then
 * lets the documenter fill the panes, handing them to the drain between objects. JobOutputs::take
 * has the shape of such a drain: it moves the lines to four files, which commit completes after
 * the last take. Problems with the input are thrown as Error.
 */
#include "docgen/Job.h"

#include "Error.h"
#include "Session.h"
#include "TextFile.h"
#include "catalogue/DescriptionFile.h"
#include "catalogue/DescriptionFileEdit.h"
#include "db/Catalogue.h"
#include "docgen/StyleSheet.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace dox {

// The comparison is case-sensitive: "DBO" is refused when the catalogue lists "dbo".
QString chooseSchema(Catalogue& catalogue, const QString& wanted) {
    const QStringList schemas = catalogue.schemas();
    if (wanted.isEmpty()) {
        if (schemas.contains(QStringLiteral("dbo")))
            return QStringLiteral("dbo");
        if (schemas.isEmpty())
            throw Error(QStringLiteral("The database holds no schema."));
        return schemas.first();
    }
    if (!schemas.contains(wanted))
        throw Error(QStringLiteral("The database has no schema \"%1\".").arg(wanted));
    return wanted;
}

namespace {

// Checks the objects whose names match one of the wildcards (ASCII case
// ignored) and no other; every pattern must match something.
void checkMatching(ObjectTree& tree, const QStringList& patterns, const QString& schema) {
    QList<QRegularExpression> expressions;
    // The converted wildcard is anchored to the whole name: "Cust*" matches "Customers" but not
    // "OldCustomers".
    for (const QString& p : patterns)
        expressions << QRegularExpression::fromWildcard(p, Qt::CaseInsensitive);
    QList<bool> used(patterns.size(), false);
    tree.checkObjects([&](const TreeObject& o) {
        bool wanted = false;
        // The loop goes on after a hit so that each matching pattern is marked as used. With
        // "Cust*" and "*mers", stopping at "Customers" for the first would report the second as
        // matching nothing.
        for (int i = 0; i < expressions.size(); ++i)
            if (expressions.at(i).match(o.caption).hasMatch())
                wanted = used[i] = true;
        return wanted;
    });
    for (int i = 0; i < patterns.size(); ++i)
        if (!used.at(i))
            throw Error(QStringLiteral("No object of schema \"%1\" matches \"%2\".")
                            .arg(schema, patterns.at(i)));
}

// The order is that of the panes Memo, Template, Code and SQL. JobOutputs pairs paths and texts by
// index and expects the .ini at index 1.
QStringList jobOutputPaths(const QString& folder, const QString& database) {
    const QString base = QDir(folder).filePath(databaseTitle(database));
    return {base + QStringLiteral(".html"), base + QStringLiteral(".ini"),
            base + QStringLiteral(".pas"), base + QStringLiteral(".sql")};
}

} // namespace

Panes runJob(Catalogue& catalogue, const JobOptions& options, const JobProgress& progress,
             const PaneDrain& drain) {
    Session session;
    session.FDA = true;
    session.sl = DefaultStyleSheetLines();
    if (!options.css.isEmpty()) {
        session.CSS = options.css;
        if (!LoadStyleSheet(session.CSS, session.sl))
            throw Error(QStringLiteral("Cannot open file \"%1\".").arg(options.css));
    }
    // Owned here and lent as a plain pointer to the tree source, the findings callback and the
    // documenter, so it must live until the run ends.
    std::unique_ptr<DescFile> tmp;
    if (!options.descFile.isEmpty()) {
        tmp = OpenDescFile(options.descFile);
        if (!tmp)
            throw Error(QStringLiteral("Cannot open file \"%1\".").arg(options.descFile));
    }

    TreeSource source;
    source.schema = chooseSchema(catalogue, options.schema);
    source.property = descriptionPropertyOr(options.property);
    source.tmp = tmp.get();
    source.FDA = session.FDA;
    if (progress)
        progress(QStringLiteral("Reading the objects of schema \"%1\"").arg(source.schema));
    ObjectTree tree;
    buildObjectTree(catalogue, source, session.dl, tree);

    // The all option wins over patterns. With neither, the checks set while the tree was built
    // stand.
    if (options.all)
        tree.checkObjects([](const TreeObject&) { return true; });
    else if (!options.patterns.isEmpty())
        checkMatching(tree, options.patterns, source.schema);

    // Stops before the findings are asked for and before a pane is written.
    switch (checkRun(tree)) {
    case RunOutcome::NothingInTree:
        throw Error(QStringLiteral("Nothing to do. Schema \"%1\" holds no object.").arg(source.schema));
    case RunOutcome::NothingChecked:
        throw Error(QStringLiteral("Nothing to do. No object checked."));
    case RunOutcome::Done:
        break;
    }

    RunSettings settings;
    settings.schema = source.schema;
    settings.property = source.property;
    settings.includeIndices = options.includeIndices;
    settings.includeDiagram = options.includeDiagram;
    settings.includeDetails = options.includeDetails;
    settings.database = options.database;
    settings.tickDocumented = options.tickDocumented;
    if (options.findings)
        settings.findings = options.findings(catalogue, source.schema, tmp.get());
    Panes panes;
    Documenter documenter(catalogue, session, tmp.get(), settings, panes);
    // For three objects this is called with done 0, 1, 2 and 3. The drain runs each time, while
    // the messages stop at "object 3 of 3", as the last call has no object to announce.
    runGeneration(tree, documenter, session, panes, [&](int done, int total) {
        if (drain)
            drain(panes); // what the objects before this one wrote is finished
        if (progress && done < total)
            progress(QStringLiteral("Documenting object %1 of %2").arg(done + 1).arg(total));
    });
    if (drain)
        drain(panes); // the page's closing line
    return panes;
}

JobOutputs::JobOutputs(const QString& folder, const QString& database, const QString& descFile) {
    if (!QDir(folder).exists()) {
        if (!QDir().mkpath(folder))
            throw Error(QStringLiteral("Cannot create folder \"%1\".").arg(folder));
        m_madeFolder = folder;
    }
    m_paths = jobOutputPaths(folder, database);
    for (const QString& path : m_paths) {
        // An .ini that is the job's own description file gets no writer. The null entry keeps the
        // indexes of m_files in step with m_paths and the texts.
        const bool merged = path == m_paths.at(1) && QFileInfo(path).isFile() && sameFile(path, descFile);
        m_files.push_back(merged ? nullptr : std::make_unique<LineFileWriter>(path));
    }
}

void JobOutputs::take(Panes& panes) {
    QStringList* const texts[] = {&panes.Memo, &panes.Template, &panes.Code, &panes.SQL};
    for (size_t i = 0; i < m_files.size(); ++i) {
        // Lines for a merged .ini are collected across calls, because the merge on commit takes
        // the whole pane at once.
        if (m_files[i])
            m_files[i]->append(*texts[i]);
        else
            m_descriptionLines += *texts[i];
        // Emptied so that the next call does not write the same lines again. The diagram and the
        // Pascal names stay in the panes.
        texts[i]->clear();
    }
}

JobOutputs::~JobOutputs() {
    // Members are destroyed after this body, so without the explicit clear the writers would still
    // exist when the folder is removed.
    m_files.clear(); // the uncommitted files are gone first
    if (!m_committed && !m_madeFolder.isEmpty())
        QDir().rmdir(m_madeFolder); // only when empty
}

QStringList JobOutputs::commit() {
    // From here on the destructor leaves a folder made for these outputs in place.
    m_committed = true;
    for (size_t i = 0; i < m_files.size(); ++i)
        if (m_files[i])
            m_files[i]->commit();
        else
            m_mergedSections = mergeDescriptionPane(m_paths.at(int(i)), m_descriptionLines);
    return m_paths;
}

} // namespace dox
