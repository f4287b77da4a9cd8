/*
 * Reads a schema's objects one at a time and joins their catalogue facts with their resolved
 * descriptions. describeSchema drives the work through a callback, which assembles a ModelObject
 * and passes it to `take`; readSchemaModel supplies a `take` that stores the objects.
 */
#include "catalogue/SchemaModel.h"

#include "catalogue/ObjectTree.h"

namespace dox {

QList<DescribedObject> readSchemaObjects(Catalogue& catalogue, const QString& schema,
                                         const QString& property, const DescFile* descriptions,
                                         const std::function<void(ModelObject&)>& take) {
    return describeSchema(
        catalogue, schema, property, descriptions, nullptr,
        [&](const DescribedObject& o) {
            ModelObject x;
            static_cast<DocumentedObject&>(x) =
                readDocumentedObject(catalogue, schema, o.name, o.kind, property, true, descriptions);
            x.described = o;
            x.description = resolvedDescription(o.file, o.database);
            // This map must be filled before the details below look their names up in it. Case
            // folding makes "OrderId" and "OrderID" one key.
            for (const DescribedMember& m : o.members)
                x.memberDescriptions.insert(m.name.toCaseFolded(),
                                            resolvedDescription(m.file, m.database));
            if (x.details) {
                const auto resolve = [&](const QString& name, QString& description) {
                    // A name missing from the map keeps the description it already has.
                    description = x.memberDescriptions.value(name.toCaseFolded(), description);
                };
                for (TriggerDetail& t : x.details->triggers)
                    resolve(t.name, t.description);
                for (CheckDetail& ch : x.details->checks)
                    resolve(ch.name, ch.description);
                for (IndexDetail& i : x.details->indexes)
                    resolve(i.name, i.description);
            }
            // The object lives only for this call, so `take` must copy or move what it wants to
            // keep.
            take(x);
        },
        true);
}

SchemaModel readSchemaModel(Catalogue& catalogue, const QString& schema, const QString& property,
                            const DescFile* descriptions,
                            const std::function<void(ModelObject&)>& each) {
    SchemaModel model;
    model.name = schema;
    model.inventory =
        readSchemaObjects(catalogue, schema, property, descriptions, [&](ModelObject& o) {
            // This has to run before the move below, which may leave `o` without its contents.
            if (each)
                each(o);
            model.objects << std::move(o);
        });
    return model;
}

} // namespace dox
