#pragma once

#include "Session.h"
#include "TextFile.h"
#include "catalogue/DocumentedObject.h"
#include "catalogue/ObjectTree.h"
#include "db/Catalogue.h"
#include "db/SqlTypes.h"
#include "codegen/TableCode.h"
#include "diagram/LargeDiagram.h"
#include "docgen/Links.h"

#include <QHash>
#include <QSet>

#include <QStringList>
#include <array>
#include <functional>
#include <optional>

namespace dox {

class Catalogue;
class DescFile;
struct ColumnRow;
struct ArgumentRow;

// The four output texts of a run, as line lists.
struct Panes {
    QStringList Memo;     // HTML source
    QStringList Template; // descriptions
    QStringList Code;     // Pascal
    QStringList SQL;
    QString Diagram; // the relationship diagram as SVG, when the run drew one
    PascalUnit pascal; // the names the code pane declares
};

// The panes' texts as UTF-8, taken from the panes' lines as a run finishes
// each object (the lines written before each progress call are final).
struct PaneTexts {
    Utf8Lines Memo, Template, Code, SQL;
    void take(Panes& panes);
    // The line each pane's next text begins at.
    std::array<qsizetype, 4> nextLines() const {
        return {Memo.lines(), Template.lines(), Code.lines(), SQL.lines()};
    }
    // The texts so far, in the order of Panes: Memo, Template, Code, SQL.
    QList<QByteArray> release();
};

// What a run reads from the window's fields.
// The findings of a review, plain text rows (member, severity, rule,
// finding), by case-folded object name.
using FindingRows = QHash<QString, QList<QStringList>>;

struct RunSettings {
    QString schema;
    QString property = defaultDescriptionProperty(); // "" counts as the default
    bool includeIndices = true;
    bool includeDiagram = false; // the relationship diagram heads the page
    // Triggers, constraints, index options, size, source and dependencies
    // under each section; their descriptions in the description pane.
    bool includeDetails = false;
    QString database; // the database field: a name or a snapshot's path
    bool tickDocumented = false; // the description pane ticks every documented object
    FindingRows findings; // listed under each object that has some
};

// The database name the code comments carry: the field without its folder
// and extension.
QString databaseTitle(const QString& databaseField);
// The name a save dialog offers: the title with `extension` (with its dot);
// empty for an empty field.
QString presetFileName(const QString& databaseField, const QString& extension);

// Documents objects into the panes.  Catalogue failures propagate; what was
// appended stays.
class Documenter {
public:
    Documenter(Catalogue& catalogue, Session& session, const DescFile* tmp, RunSettings settings,
               Panes& panes);

    // A table or synonym (kind 0) or a view (kind 1), read from the
    // catalogue, or as read already.
    void DocumentTable(const QString& name, int kind);
    void DocumentTable(const DocumentedObject& object);
    // A stored procedure (kind 2) or a function (kind 3).
    void DocumentRoutine(const QString& name, int kind);
    void DocumentRoutine(const DocumentedObject& object);

    // The relationship diagram of these documented tables and views, under
    // the heading "Diagram", when the settings ask for it; above a few
    // hundred objects an overview of their connected groups, and each
    // section then draws its object's neighbourhood.
    void WriteDiagram(const QStringList& tables, const QStringList& views);

    // Where the names the page writes lead: by default to the sections of
    // the run's objects; a published site leads to its pages.  The policy
    // outlives the documenter.
    void setLinks(const LinkPolicy& links) { m_links = &links; }

    // Lets the catalogue read the details of these objects at once, until
    // the batch ends.
    void beginBatch(const QStringList& objects);
    void endBatch();

private:
    DocumentedObject read(const QString& name, int kind);
    // The object's details with the descriptions of its triggers and
    // constraints resolved (file, cache, database), when the run wants
    // details and the catalogue knows them.
    std::optional<ObjectDetails> resolvedDetails(const DocumentedObject& object);
    // Their description lines and scripts.
    void describeDetails(const QString& name, const ObjectDetails& details,
                         const QString& levelType, QStringList& scripts);
    // A referenced object, named with its schema, linked by the policy.
    QString referenceHtml(const ObjectRef& ref) const;
    // A description on the page, its marks linked by the policy.
    QString descriptionHtml(const QString& text) const;
    // A run too large for one diagram draws each table's neighbourhood.
    void WriteNeighbourhood(const QString& name);
    void WriteFindings(const QString& name);

    Catalogue& m_catalogue;
    Session& m_session;
    const DescFile* m_tmp;
    RunSettings m_settings;
    Panes& m_panes;
    QHash<QString, Neighbourhood> m_neighbourhoods; // by folded name, in large runs
    QSet<QString> m_documented;                      // folded names of tables and views
    PageLinks m_pageLinks;                           // the single page's sections
    const LinkPolicy* m_links = &m_pageLinks;
    DiagramColours m_colours;
};

enum class RunOutcome { NothingInTree, NothingChecked, Done };

// Whether a run has anything to do: a tree of more than the four categories
// with at least one checked node (Done), or why not.
RunOutcome checkRun(const ObjectTree& tree);

// The documentation run over the checked objects of the tree: tables, views,
// stored procedures, functions, each in tree order.  Reloads the style sheet
// when its file exists, writes the page head and the closing line.
// `progress` hears (objects done, objects checked) before each object and
// at the end.
RunOutcome runGeneration(const ObjectTree& tree, Documenter& documenter, Session& session,
                         Panes& panes, const std::function<void(int, int)>& progress = {});
// The same; `starting` hears each object right before its text is written
// (after `progress`), so a caller can note where each object begins.
RunOutcome runGeneration(const ObjectTree& tree, Documenter& documenter, Session& session,
                         Panes& panes, const std::function<void(int, int)>& progress,
                         const std::function<void(const TreeObject&)>& starting);

} // namespace dox
