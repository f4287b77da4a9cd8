/*
 * Joins an object's facts from the catalogue with its resolved descriptions, by two paths. A run
 * passes facts it has already read to runModelObject, which resolves them against the description
 * file and the session's cache. A whole schema goes through describeSchema, whose callback in
 * readSchemaObjects builds each object and hands it on; readSchemaModel keeps what comes out. Both
 * paths fill memberDescriptions by position, one entry for each column and then each argument, and
 * finish with resolveDetails for triggers and constraints.
 */
#include "catalogue/SchemaModel.h"

#include "catalogue/ObjectTree.h"

namespace dox {

namespace {

// Resolves the descriptions of the object's triggers and constraints:
// `resolve(type, name, own)` gives each one's from its own text.
void resolveDetails(ModelObject& x,
                    const std::function<QString(const QString& type, const QString& name,
                                                const QString& own)>& resolve) {
    // Details are optional: an object read without them has no triggers or constraints to resolve.
    if (!x.details)
        return;
    const QString trigger = QStringLiteral("trigger"), constraint = QStringLiteral("constraint");
    for (TriggerDetail& t : x.details->triggers)
        t.description = resolve(trigger, t.name, t.description);
    for (CheckDetail& ch : x.details->checks)
        ch.description = resolve(constraint, ch.name, ch.description);
    // A plain index keeps the description it came with; just those that stand for a unique
    // constraint are resolved.
    for (IndexDetail& i : x.details->indexes)
        if (i.uniqueConstraint)
            i.description = resolve(constraint, i.name, i.description);
}

} // namespace

ModelObject runModelObject(DocumentedObject facts, const DescFile* descriptions,
                           DescriptionCache& cache, bool FDA) {
    ModelObject x;
    // Assigns the base part alone, so `described` stays empty here. `facts` is moved from, and
    // everything below has to read `x`.
    static_cast<DocumentedObject&>(x) = std::move(facts);
    x.description = objectDescription(descriptions, cache, x.name);
    // The database's text is passed as a function, so its descriptions are not read unless
    // memberDescription asks for them.
    const auto member = [&](const QString& name, const std::function<QString()>& fromDatabase) {
        x.memberDescriptions << memberDescription(descriptions, cache, FDA, x.name, name, fromDatabase);
    };
    for (const ColumnRow& c : x.columns)
        member(c.COLUMN_NAME, [&] { return x.columnDescriptions().value(c.COLUMN_NAME); });
    // The map counts from 0: an argument with PARAM_POSITION 1 is looked up under key 0.
    for (const ArgumentRow& a : x.arguments)
        member(a.PARAM_NAME, [&] { return x.parameterDescriptions().value(a.PARAM_POSITION - 1); });
    // Not through the cache, whose entries are the columns' and parameters'.
    resolveDetails(x, [&](const QString&, const QString& name, const QString& own) {
        // Without FDA the fallback is empty, so a text that came with the details is replaced even
        // when the file has none.
        return resolvedDescription(ReadDesc(descriptions, x.name, name), FDA ? own : QString());
    });
    return x;
}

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
            // The columns and parameters come in the catalogue's order, as
            // the object's; the details by type and name (a trigger or
            // constraint may be named as a column).
            QList<const DescribedMember*> members;
            // The type is part of the key, so a trigger and a constraint with the same name keep
            // separate entries.
            QHash<QString, QString> details; // "type:folded name" -> resolved
            for (const DescribedMember& m : o.members)
                if (m.type == QLatin1String("column") || m.type == QLatin1String("parameter"))
                    members << &m;
                else
                    details.insert(m.type + QLatin1Char(':') + m.name.toCaseFolded(),
                                   resolvedDescription(m.file, m.database));
            // Moves on with every lookup, found or not. With columns A, B, C and members A, C, B
            // meets C, is not found by name and gets an empty text; C then runs past the end,
            // where value() gives null, and is found by name.
            qsizetype next = 0;
            const auto member = [&](const QString& name) {
                const DescribedMember* m = members.value(next++); // in step with the object's list
                const auto find = [&](Qt::CaseSensitivity cs) {
                    for (const DescribedMember* each : members)
                        if (each->name.compare(name, cs) == 0)
                            return each;
                    return static_cast<const DescribedMember*>(nullptr);
                };
                if (!m || m->name != name) // out of step: by name, spelt alike first
                    if (!(m = find(Qt::CaseSensitive)))
                        m = find(Qt::CaseInsensitive);
                return m ? resolvedDescription(m->file, m->database) : QString();
            };
            for (const ColumnRow& c : x.columns)
                x.memberDescriptions << member(c.COLUMN_NAME);
            for (const ArgumentRow& a : x.arguments)
                x.memberDescriptions
                    << (a.PARAM_TYPE == codes::ParamResult // not a member: its line of the file, as a run's
                            ? resolvedDescription(ReadDesc(descriptions, x.name, a.PARAM_NAME), [&] {
                                  return x.parameterDescriptions().value(a.PARAM_POSITION - 1);
                              })
                            : member(a.PARAM_NAME));
            resolveDetails(x, [&](const QString& type, const QString& name, const QString& own) {
                // The object's own text serves only when the inventory has no such entry; an entry
                // that resolved to an empty text still wins.
                return details.value(type + QLatin1Char(':') + name.toCaseFolded(), own);
            });
            // `x` is a local of this callback, so `take` may move from it but must not keep a
            // reference.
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
            // Has to come before the move below: what `each` adds to the object is then kept in
            // the model.
            if (each)
                each(o);
            model.objects << std::move(o);
        });
    return model;
}

} // namespace dox
