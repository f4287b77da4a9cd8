#pragma once

#include "docgen/Generation.h"

#include <QStringList>
#include <functional>

namespace dox {

class Catalogue;

// One documentation run without a window: what the window's fields and the
// tree's check marks give the "Create" button.
struct JobOptions {
    QString database;       // the database field: a name or a snapshot's path
    QString schema;         // empty: "dbo" when the database has it, else the first
    QString property;       // extended property of descriptions ("" = MS_Description)
    bool includeIndices = true;
    QString descFile;       // the description file; empty: none
    QString css;            // the style sheet; empty: the default one
    bool all = false;       // every object of the schema
    QStringList patterns;   // objects whose names match one of these wildcards
    // Neither `all` nor patterns: the objects the description file checks.
};

// Progress of a job: what it is doing, for a person to read.
using JobProgress = std::function<void(const QString&)>;

// Builds the tree, checks the objects the options choose and documents
// them.  Throws Error when there is nothing to document, a schema or a
// pattern matches nothing, or the catalogue fails.
Panes runJob(Catalogue& catalogue, const JobOptions& options, const JobProgress& progress = {});

// Writes the four outputs into `folder` as <title>.html, .ini, .pas and
// .sql, as the save buttons write them, each file whole or not at all;
// returns their paths.
QStringList writeJobOutputs(const Panes& panes, const QString& folder, const QString& database);

} // namespace dox
