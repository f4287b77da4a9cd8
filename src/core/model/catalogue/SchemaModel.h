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
    DescribedObject described;   // the file's and the database's descriptions
    QString description;         // resolved
    // Each member's resolved description (columns or parameters, and with
    // details triggers and constraints) by case-folded name.
    QHash<QString, QString> memberDescriptions;
};

// One schema read for the reports and the site: every object's
// descriptions (the inventory coverage, orphans and sync read) and its
// model, in the inventory's order (kind, then name).
struct SchemaModel {
    QString name;
    QList<DescribedObject> inventory;
    QList<ModelObject> objects;
};

// Reads the schema in one batch: every object with its details, the
// descriptions of its triggers, constraints and indexes resolved as its
// members' are.  Each object goes to `take` as it is read, while the batch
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
