/*
 * Lists a schema's objects with their columns, parameters, triggers and constraints, and sets the
 * text from the description file beside the one from the database for each. describeSchema first
 * collects the object names, then opens a batch on the catalogue for exactly those names and fills
 * in each object while the batch is open. The batch and the details switch are state of the
 * catalogue, so both are put back when the function is left. The list is sorted only at the end,
 * after the callback has seen the objects in reading order.
 */
#include "catalogue/DescriptionInventory.h"

#include <algorithm>

#include "catalogue/DescriptionFile.h"
#include "catalogue/ObjectTree.h"
#include "codegen/DescriptionScripts.h"
#include "db/Catalogue.h"

namespace dox {

// Line-break marks, a backslash followed by n in either case, count as white space: a text made of
// two marks and a blank is blank. The work is done on a copy.
bool isBlankDescription(const QString& text) {
    return QString(text).replace(QStringLiteral("\\n"), QStringLiteral(" "), Qt::CaseInsensitive)
        .trimmed()
        .isEmpty();
}

QList<DescribedObject> describeSchema(Catalogue& catalogue, const QString& schema,
                                      const QString& property, const DescFile* tmp,
                                      const ObjectTree* tree,
                                      const std::function<void(const DescribedObject&)>& alsoRead,
                                      bool details) {
    QList<DescribedObject> out;
    const auto add = [&](const QString& name, int kind) {
        DescribedObject o;
        o.name = name;
        o.kind = kind;
        out << o;
    };
    // A given tree decides alone which objects are described, and the catalogue is not asked for
    // names. Without one, tables and synonyms share KindTable and are told apart later by their
    // kind text.
    if (tree) {
        for (const TreeCategory& c : tree->categories)
            for (const TreeObject& o : c.children)
                add(o.caption, o.kind);
    } else {
        for (const QString& t : catalogue.objectNames(schema, ObjectKind::TablesAndSynonyms))
            add(t, KindTable);
        for (const QString& v : catalogue.objectNames(schema, ObjectKind::Views))
            add(v, KindView);
        for (const RoutineRow& r : catalogue.routines(schema))
            add(r.SPECIFIC_NAME,
                r.ROUTINE_TYPE.compare(QLatin1String("FUNCTION"), Qt::CaseInsensitive) == 0
                    ? KindFunction
                    : KindProcedure);
    }
    QStringList names;
    for (const DescribedObject& o : out)
        names << o.name;
    // Set before the batch begins, so that the catalogue knows whether details are wanted when it
    // is given the names.
    catalogue.readDetails(details);
    catalogue.beginBatch(schema, property, names);
    // Ends the batch and switches details off on a normal return and on an exception alike, so a
    // failed read does not leave the catalogue in batch mode for its next user.
    struct EndBatch {
        Catalogue& c;
        ~EndBatch() {
            c.endBatch();
            c.readDetails(false);
        }
    } endBatch{catalogue};

    const DescriptionMap objectTexts = catalogue.objectDescriptions(schema, property);
    const auto fileValue = [&](const QString& section, const QString& key) {
        return tmp ? tmp->value(section, key) : QString();
    };
    for (DescribedObject& o : out) {
        o.levelType = propertyLevelType(o.kind, catalogue.kindText(schema, o.name));
        o.file = fileValue(o.name, QStringLiteral("_Description"));
        o.database = objectTexts.value(o.name);
        if (o.kind == KindTable || o.kind == KindView) {
            const DescriptionMap texts = catalogue.columnDescriptions(schema, o.name, property);
            for (const ColumnRow& c : catalogue.columns(schema, o.name))
                o.members.append({QStringLiteral("column"), c.COLUMN_NAME,
                                  fileValue(o.name, c.COLUMN_NAME), texts.value(c.COLUMN_NAME)});
            if (const auto more = details ? catalogue.details(schema, o.name) : std::nullopt) {
                const auto add = [&](const char* type, const QString& name, const QString& text) {
                    o.members.append({QLatin1String(type), name, fileValue(o.name, name), text});
                };
                for (const TriggerDetail& t : more->triggers)
                    add("trigger", t.name, t.description);
                for (const CheckDetail& c : more->checks)
                    add("constraint", c.name, c.description);
                // Plain indexes are left out; only those that stand for a unique constraint become
                // members, listed as constraints like the checks.
                for (const IndexDetail& x : more->indexes)
                    if (x.uniqueConstraint)
                        add("constraint", x.name, x.description);
            }
        } else {
            const QHash<int, QString> texts = catalogue.parameterDescriptions(schema, o.name, property);
            for (const ArgumentRow& a : catalogue.arguments(schema, o.name))
                if (a.PARAM_TYPE != codes::ParamResult)
                    o.members.append({QStringLiteral("parameter"), a.PARAM_NAME,
                                      fileValue(o.name, a.PARAM_NAME),
                                      texts.value(a.PARAM_POSITION - 1)});
        }
        // Runs while the batch is still open, so the callback can read more about the object from
        // the catalogue.
        if (alsoRead)
            alsoRead(o);
    }
    // By kind, then name: the same list whatever order the server gives.
    std::stable_sort(out.begin(), out.end(), [](const DescribedObject& a, const DescribedObject& b) {
        if (a.kind != b.kind)
            return a.kind < b.kind;
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    return out;
}

} // namespace dox
