#pragma once

#include "db/Catalogue.h"
#include "lint/Lint.h"

#include <QStringList>
#include <functional>

namespace dox {

class Catalogue;
class DescFile;

enum class SiteFormat { Html, Markdown, Csv, Xlsx };

struct PublishOptions {
    QString folder;
    QStringList schemas;   // empty: every schema
    SiteFormat format = SiteFormat::Html;
    QString property = defaultDescriptionProperty();
    const DescFile* descriptions = nullptr; // may be none
    QStringList styleSheet; // the page's style lines
    QString server, database;
    bool force = false;     // publish beside files no publish wrote
    LintConfig lint;        // the rules of the findings pages
    // Keep the model published beside the files (.doxtera-published.json)
    // and add a Changes page: a report under changes/ for each publish that
    // finds the database changed since the one before.  It reads the
    // catalogue once more and holds its snapshot while writing it.
    bool history = true;
};

struct PublishResult {
    QStringList written, unchanged, removed; // paths relative to the folder
};

// Publishes the database as a folder of linked pages: index.html (or .md)
// with the database and its schemas, one page per schema with its objects
// by kind and its diagram, one page per object with the blocks the
// documentation page writes for it (details included), its neighbourhood
// diagram and links to what it references and what references it, across
// schemas too.  Markdown is the same tree as .md files in the flavour Git
// hosts render, diagrams as Mermaid blocks.  CSV is the data dictionary
// alone: data-dictionary.csv, a record per column and parameter of every
// object published (see DataDictionary).  Only files whose content
// changed are written.  `progress` hears what is being done; `objects`
// hears (object pages done, object pages) before each object's page and
// may throw to stop the publish, leaving the files written so far as they
// are.  Throws Error.
PublishResult publishSite(Catalogue& catalogue, const PublishOptions& options,
                          const std::function<void(const QString&)>& progress = {},
                          const std::function<void(int, int)>& objects = {});

} // namespace dox
