#pragma once

#include "catalogue/VirtualRelations.h"
#include "db/Catalogue.h"

#include <functional>
#include <optional>

namespace dox {

// One object as a run documents it: its facts from the catalogue, read
// once, for every writer (the page, the site, the Markdown, the change
// report).  Descriptions stay where they are resolved (the description
// file, the cache, the database); the database's member descriptions are
// read the first time they are asked for, and kept.
struct DocumentedObject {
    QString name;
    int kind = 0;     // the tree's object kind
    QString typeDesc; // the server's type_desc; empty when unknown
    // Tables and views.
    QStringList keyColumns;
    QList<IndexRow> indexes;
    QList<ForeignKeyRow> foreignKeys; // declared, then the description file's relations
    QList<RelationFault> relationFaults; // the file's relations that cannot stand
    QList<ColumnRow> columns;
    DescriptionMap defaults;
    // Routines: the result row first, then the parameters.
    QList<ArgumentRow> arguments;
    // Where the run asks for them and the catalogue knows them.
    std::optional<ObjectDetails> details;
    // The database's descriptions: of columns by name, of parameters by
    // number (PARAM_POSITION - 1).
    std::function<DescriptionMap()> columnDescriptions;
    std::function<QHash<int, QString>()> parameterDescriptions;
};

// What the page calls the object's kind: the server's type_desc without
// "SQL_" and with blanks for underscores ("USER TABLE", "STORED
// PROCEDURE"), else by its tree kind ("TABLE", "VIEW", …).
QString kindCaption(const DocumentedObject& object);

// Reads the object from the catalogue; inside a batch the catalogue answers
// from what it read for the whole schema.  `relations`: the description
// file whose relations join the foreign keys.
DocumentedObject readDocumentedObject(Catalogue& catalogue, const QString& schema,
                                      const QString& name, int kind, const QString& property,
                                      bool details, const DescFile* relations = nullptr);

} // namespace dox
