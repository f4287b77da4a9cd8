#pragma once

#include "Session.h"
#include "TextFile.h"
#include "catalogue/DocumentedObject.h"
#include "catalogue/ObjectTree.h"
#include "catalogue/SchemaModel.h"
#include "codegen/RoutineCode.h"
#include "codegen/TableCode.h"
#include "db/Catalogue.h"
#include "db/SqlTypes.h"
#include "diagram/LargeDiagram.h"
#include "docgen/Links.h"

#include <QHash>
#include <QSet>

#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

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
    // The lines of each text so far as an editor counts them.
    std::array<qsizetype, 4> editorLines() const {
        return {Memo.lineEnds() + 1, Template.lineEnds() + 1, Code.lineEnds() + 1, SQL.lineEnds() + 1};
    }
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

// An object as a run writes it: the model's object, its descriptions
// resolved, with what the run's outputs make of it.
struct RunObject {
    const ModelObject& object;
    QString kindCaption; // "Table", "View", "Stored Procedure", …
    QString levelType;   // the extended property's level-1 type
    QString note, scope, footNote;        // the description file's
    const ObjectDetails* details = nullptr; // when the run wants them
    QStringList indexEntries;             // a table's indexes, "<P|U|N><name>=<columns>"
    TableStatements statements;           // a table's, for the Pascal constants and the SQL
};

// One output of a run: it writes each object's part of its pane, walking
// the object on its own.
class RunWriter {
public:
    virtual ~RunWriter() = default;
    virtual void table(const RunObject& object) = 0;   // a table, view or synonym
    virtual void routine(const RunObject& object) = 0; // a stored procedure or function
};

// Documents objects into the panes: each object is read, its descriptions
// resolved once (or taken from the schema's model as read), and each
// pane's writer writes its part.  Catalogue failures propagate; what was
// appended stays.
class Documenter {
public:
    Documenter(Catalogue& catalogue, Session& session, const DescFile* tmp, RunSettings settings,
               Panes& panes);
    ~Documenter();

    // A table or synonym (kind 0) or a view (kind 1), read from the
    // catalogue with the run's descriptions, or as the model holds it.
    void DocumentTable(const QString& name, int kind);
    void DocumentTable(const ModelObject& object);
    // A stored procedure (kind 2) or a function (kind 3).
    void DocumentRoutine(const QString& name, int kind);
    void DocumentRoutine(const ModelObject& object);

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
    // The object read with the run's descriptions.
    ModelObject read(const QString& name, int kind);
    // The object's kind and notes as the run gives them.
    RunObject resolve(const ModelObject& object) const;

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
    // The page, the descriptions, the Pascal unit and the SQL, in turn.
    std::vector<std::unique_ptr<RunWriter>> m_writers;
};

enum class RunOutcome { NothingInTree, NothingChecked, Done };

// Whether a run has anything to do: a tree of more than the four categories
// with at least one checked node (Done), or why not.
RunOutcome checkRun(const ObjectTree& tree);
// The checked objects' captions, in tree order.
QStringList checkedObjects(const ObjectTree& tree);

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
