#pragma once

#include "TextFile.h"
#include "docgen/Generation.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace dox {

class Catalogue;

// One documentation run without a window: what the window's fields and the
// tree's check marks give the "Create" button.
struct JobOptions {
    QString database;       // the database field: a name or a snapshot's path
    QString schema;         // empty: "dbo" when the database has it, else the first
    QString property;       // extended property of descriptions ("" = MS_Description)
    bool includeIndices = true;
    bool includeDiagram = false; // the relationship diagram heads the page
    bool includeDetails = false; // triggers, constraints, source, dependencies
    QString descFile;       // the description file; empty: none
    QString css;            // the style sheet; empty: the default one
    bool all = false;       // every object of the schema
    QStringList patterns;   // objects whose names match one of these wildcards
    bool tickDocumented = false; // the .ini ticks what was documented (_Checked=1)
    // When set: the findings to list under each object, asked once the
    // schema and the description file are known.
    std::function<FindingRows(Catalogue&, const QString& schema, const DescFile*)> findings;
    // Neither `all` nor patterns: the objects the description file checks.
};

// The schema named (Error when the database has none of that name), or
// without a name "dbo" when the database has it, else the first.
QString chooseSchema(Catalogue& catalogue, const QString& wanted);

// Progress of a job: what it is doing, for a person to read.
using JobProgress = std::function<void(const QString&)>;

// Takes the lines the run has written so far; what it leaves in the panes
// is returned at the end.
using PaneDrain = std::function<void(Panes&)>;

// Builds the tree, checks the objects the options choose and documents
// them.  Throws Error when there is nothing to document, a schema or a
// pattern matches nothing, or the catalogue fails.  With `drain`, the
// finished lines go to it between objects and at the end.
Panes runJob(Catalogue& catalogue, const JobOptions& options, const JobProgress& progress = {},
             const PaneDrain& drain = {});

// The four outputs in `folder` as <title>.html, .ini, .pas and .sql,
// written as the save buttons write them, piece by piece; each file
// replaces an older one only on commit, whole.  When the .ini is the run's
// own description file `descFile` (however its path is spelt), the run's
// sections are merged into it on commit, as saving the description pane
// over its file does: its comments, other sections, order, line ends and
// byte-order mark stay.
class JobOutputs {
public:
    JobOutputs(const QString& folder, const QString& database,
               const QString& descFile = QString()); // throws Error
    // A folder made for outputs never committed goes again when empty.
    ~JobOutputs();
    JobOutputs(const JobOutputs&) = delete;
    JobOutputs& operator=(const JobOutputs&) = delete;
    // Writes the panes' lines and empties the panes.
    void take(Panes& panes);
    // Completes the four files; returns their paths.
    QStringList commit();
    // How many sections the commit merged into the description file; -1
    // when the .ini was written whole.
    int mergedSections() const { return m_mergedSections; }

private:
    QStringList m_paths;
    std::vector<std::unique_ptr<LineFileWriter>> m_files; // null for a merged .ini
    QStringList m_descriptionLines;                      // the .ini's lines when merged
    int m_mergedSections = -1;
    QString m_madeFolder; // the folder when it was made for these outputs
    bool m_committed = false;
};


} // namespace dox
