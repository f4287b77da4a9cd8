#include "catalogue/SchemaModel.h"

#include "catalogue/ObjectTree.h"

namespace dox {

SchemaModel readSchemaModel(Catalogue& catalogue, const QString& schema, const QString& property,
                            const DescFile* descriptions,
                            const std::function<void(const ModelObject&)>& each) {
    SchemaModel model;
    model.name = schema;
    model.inventory = describeSchema(
        catalogue, schema, property, descriptions, nullptr,
        [&](const DescribedObject& o) {
            ModelObject x;
            static_cast<DocumentedObject&>(x) =
                readDocumentedObject(catalogue, schema, o.name, o.kind, property, true);
            // The database's member descriptions while the schema's batch is open.
            if (o.kind == KindTable || o.kind == KindView)
                x.columnDescriptions();
            else
                x.parameterDescriptions();
            x.described = o;
            x.description = resolvedDescription(o.file, o.database);
            for (const DescribedMember& m : o.members)
                x.memberDescriptions.insert(m.name.toCaseFolded(),
                                            resolvedDescription(m.file, m.database));
            if (x.details) {
                const auto resolve = [&](const QString& name, QString& description) {
                    description = x.memberDescriptions.value(name.toCaseFolded(), description);
                };
                for (TriggerDetail& t : x.details->triggers)
                    resolve(t.name, t.description);
                for (CheckDetail& ch : x.details->checks)
                    resolve(ch.name, ch.description);
                for (IndexDetail& i : x.details->indexes)
                    resolve(i.name, i.description);
            }
            if (each)
                each(x);
            model.objects << std::move(x);
        },
        true);
    return model;
}

} // namespace dox
