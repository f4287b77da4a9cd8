#pragma once

#include "catalogue/DescriptionFile.h"
#include "catalogue/DescriptionInventory.h"
#include "catalogue/DocumentedObject.h"

#include <QHash>
#include <QList>
#include <functional>

namespace dox {

class DescFile;

// One object of a documented schema: its facts from the catalogue, with
// its details, and its descriptions where they came from and resolved.
struct ModelObject : DocumentedObject {
    // The file's and the database's descriptions, where the schema was read
    // whole (a run's object has only the resolved ones).
    DescribedObject described;
    QString description;         // resolved
    // The resolved descriptions of its columns (a table or view) or of its
    // arguments (a routine: the result row first), in their order; those
    // of its triggers and constraints are in its details.
    QStringList memberDescriptions;
};

// One schema read for the reports and the site: every object's
// descriptions (the inventory coverage, orphans and sync read) and its
// model, in the inventory's order (kind, then name).
struct SchemaModel {
    QString name;
    QList<DescribedObject> inventory;
    QList<ModelObject> objects;
};

// The object as a run documents it beside the tree: its descriptions
// resolved as the run resolves them - the description file's, else the
// session's cache (the objects' as the tree was read, then each member's as
// first read), else, once a connection has been opened (`FDA`), the
// database's, which then join the cache; its triggers' and constraints'
// the file's, else their own.
ModelObject runModelObject(DocumentedObject facts, const DescFile* descriptions,
                           DescriptionCache& cache, bool FDA);

// Reads the schema in one batch: every object with its details, the
// descriptions of its triggers and constraints resolved as its members'
// are.  Each object goes to `take` as it is read, while the batch
// is open, and is not kept; returns the inventory.
QList<DescribedObject> readSchemaObjects(Catalogue& catalogue, const QString& schema,
                                         const QString& property, const DescFile* descriptions,
                                         const std::function<void(ModelObject&)>& take);
// The same, kept: `each`, when given, hears each object while the batch is
// open, to read more of it.
SchemaModel readSchemaModel(Catalogue& catalogue, const QString& schema, const QString& property,
                            const DescFile* descriptions,
                            const std::function<void(ModelObject&)>& each = {});

} // namespace dox
