/*
 * Lists a schema's objects with their descriptions from the description file and from the
 * database, then finds the file's sections and keys that match nothing in that list.
 * describeSchema builds the inventory, findOrphans holds the file against it, and
 * keepOrphansOfEverySchema narrows the results of several schemas that share one file. An object's
 * otherKeys link the first two steps: they name things that are not members but still explain a
 * key. The file may be null, which gives empty file texts and no orphans.
 */
#include "catalogue/DescriptionInventory.h"

#include <algorithm>
#include <QHash>
#include <QSet>

#include "catalogue/DescriptionFile.h"
#include "catalogue/ObjectTree.h"
#include "catalogue/ExtendedProperty.h"
#include "catalogue/VirtualRelations.h"
#include "db/Catalogue.h"

namespace dox {

// Line-break marks become spaces before the trim, so the trim takes them away together with the
// real blanks.
bool isBlankDescription(const QString& text) {
    return unmarkLineBreaks(text, QStringLiteral(" "))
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
    // The batch is opened with the full list of names, so the objects are listed first and filled
    // in by a second pass.
    QStringList names;
    for (const DescribedObject& o : out)
        names << o.name;
    catalogue.readDetails(details);
    catalogue.beginBatch(schema, property, names);
    // Ends the batch and switches details off on every way out, also when a read or alsoRead
    // throws. It covers the second batch further down too, which has no end call of its own.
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
            // Details are asked for only when wanted; an empty answer simply adds no members.
            if (const auto more = details ? catalogue.details(schema, o.name) : std::nullopt) {
                const auto add = [&](const char* type, const QString& name, const QString& text) {
                    o.members.append({QLatin1String(type), name, fileValue(o.name, name), text});
                };
                for (const TriggerDetail& t : more->triggers)
                    add("trigger", t.name, t.description);
                for (const CheckDetail& c : more->checks)
                    add("constraint", c.name, c.description);
                // A plain index is passed over; only one that carries a unique constraint counts
                // as a member.
                for (const IndexDetail& x : more->indexes)
                    if (x.uniqueConstraint)
                        add("constraint", x.name, x.description);
            }
        } else {
            const QHash<int, QString> texts = catalogue.parameterDescriptions(schema, o.name, property);
            // The texts are keyed by PARAM_POSITION - 1, so the row at position 3 looks up key 2.
            // A result row is no member, but its name goes to otherKeys and so explains its key in
            // the file.
            for (const ArgumentRow& a : catalogue.arguments(schema, o.name))
                if (a.PARAM_TYPE != codes::ParamResult)
                    o.members.append({QStringLiteral("parameter"), a.PARAM_NAME,
                                      fileValue(o.name, a.PARAM_NAME),
                                      texts.value(a.PARAM_POSITION - 1)});
                else if (!a.PARAM_NAME.isEmpty()) // a run writes its line too
                    o.otherKeys << a.PARAM_NAME;
        }
        // Runs inside the batch with the object's members filled in, but before the second reading
        // and the sort. The listener therefore gets the objects in the order they were listed, and
        // otherKeys does not yet hold triggers or constraints.
        if (alsoRead)
            alsoRead(o);
    }
    // Keys that are not columns may name triggers or constraints: the
    // details of the objects whose sections hold such keys are read, at
    // once, so that those keys do not count as orphans.
    if (tmp && !details) {
        // Sections of the same name pool their keys. Keys that start with "_" are left out, so
        // they alone do not bring on the extra reading.
        QHash<QString, QSet<QString>> keysOf; // case-folded section -> case-folded keys
        for (const DescFile::Entries& e : tmp->sections())
            for (const auto& key : e.keys)
                if (!key.first.startsWith(QLatin1Char('_')))
                    keysOf[e.section.toCaseFolded()] << key.first.toCaseFolded();
        QStringList unknown;
        for (const DescribedObject& o : out) {
            if (o.kind != KindTable && o.kind != KindView)
                continue;
            // Works on a copy; what remains once the members are taken out is still unexplained.
            // With the keys id, note and trg_a and the columns Id and Note, trg_a remains and the
            // object is read again.
            QSet<QString> keys = keysOf.value(o.name.toCaseFolded());
            for (const DescribedMember& m : o.members)
                keys.remove(m.name.toCaseFolded());
            if (!keys.isEmpty())
                unknown << o.name;
        }
        // The second batch names just the objects with unexplained keys, and is skipped when there
        // are none.
        if (!unknown.isEmpty()) {
            catalogue.readDetails(true);
            catalogue.beginBatch(schema, property, unknown);
            for (DescribedObject& o : out) {
                if (!unknown.contains(o.name))
                    continue;
                // The names go to otherKeys and not to members: they explain keys in the file, but
                // the caller did not ask to have them listed.
                if (const auto more = catalogue.details(schema, o.name)) {
                    for (const TriggerDetail& t : more->triggers)
                        o.otherKeys << t.name;
                    for (const CheckDetail& c : more->checks)
                        o.otherKeys << c.name;
                    for (const IndexDetail& x : more->indexes)
                        if (x.uniqueConstraint)
                            o.otherKeys << x.name;
                }
            }
        }
    }
    // By kind, then name: the same list whatever order the server gives.
    std::stable_sort(out.begin(), out.end(), [](const DescribedObject& a, const DescribedObject& b) {
        // Kinds are ordered by their numeric value. Names that differ only in case compare equal
        // and keep the order they were read in, as the sort is stable.
        if (a.kind != b.kind)
            return a.kind < b.kind;
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    return out;
}

} // namespace dox

namespace dox {

namespace {

// How many single-character edits make one name the other, case ignored.
int editDistance(const QString& a, const QString& b) {
    const QString x = a.toCaseFolded(), y = b.toCaseFolded();
    // Levenshtein distance kept in a single row: row[j] is the cost of turning the part of x
    // handled so far into the first j characters of y. It starts with x empty, where the cost is j
    // insertions.
    QList<int> row(y.size() + 1);
    for (int j = 0; j <= y.size(); ++j)
        row[j] = j;
    for (int i = 1; i <= x.size(); ++i) {
        // Holds the previous row's value at j - 1, which the write to row[j - 1] has already
        // replaced.
        int diagonal = row[0];
        row[0] = i;
        for (int j = 1; j <= y.size(); ++j) {
            const int above = row[j];
            // The cheapest of dropping a character of x, adding one of y, or replacing one by the
            // other, which is free when they are equal. "note" and "Notes" end at 1.
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (x[i - 1] == y[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[y.size()];
}

// A key a program writes itself in every section, or a relation (lint
// checks those against the schema).
bool ownKey(const QString& key) {
    // Written in lower case because the key is folded before the look-up; an entry with a capital
    // would not be found.
    static const QSet<QString> keys{QStringLiteral("_description"), QStringLiteral("_note"),
                                    QStringLiteral("_scope"), QStringLiteral("_footnote"),
                                    QStringLiteral("_checked")};
    return keys.contains(key.toCaseFolded()) || isRelationKey(key);
}

} // namespace

QList<OrphanEntry> findOrphans(const DescFile* tmp, const QList<DescribedObject>& inventory) {
    QList<OrphanEntry> out;
    if (!tmp)
        return out;
    QHash<QString, const DescribedObject*> objects;
    for (const DescribedObject& o : inventory)
        objects.insert(o.name.toCaseFolded(), &o);
    for (const DescFile::Entries& e : tmp->sections()) {
        const DescribedObject* o = objects.value(e.section.toCaseFolded());
        // An unknown section gives one entry with an empty key, and its keys are not reported one
        // by one. If it holds _Description twice, the later value is shown.
        if (!o) {
            QString description;
            for (const auto& [key, value] : e.keys)
                if (key.compare(QLatin1String("_Description"), Qt::CaseInsensitive) == 0)
                    description = value;
            out.append({e.section, QString(), description, QStringLiteral("object"), QString()});
            continue;
        }
        QSet<QString> known;
        QStringList undescribed; // members the file holds no key for
        QSet<QString> inFile;
        for (const auto& key : e.keys)
            inFile << key.first.toCaseFolded();
        for (const DescribedMember& m : o->members) {
            known << m.name.toCaseFolded();
            // Triggers and constraints explain a key but are not offered as its new name; only
            // columns and parameters are.
            if (!inFile.contains(m.name.toCaseFolded()) &&
                (m.type == QLatin1String("column") || m.type == QLatin1String("parameter")))
                undescribed << m.name;
        }
        for (const QString& name : o->otherKeys)
            known << name.toCaseFolded();
        const bool routine = o->kind == KindProcedure || o->kind == KindFunction;
        // Where this section's entries begin in `out`, so the rename search leaves those of
        // earlier sections alone.
        const qsizetype first = out.size();
        for (const auto& [key, value] : e.keys) {
            if (ownKey(key) || known.contains(key.toCaseFolded()))
                continue;
            out.append({e.section, key, value,
                        key.startsWith(QLatin1Char('_')) ? QStringLiteral("key")
                        : routine                        ? QStringLiteral("parameter")
                                                         : QStringLiteral("column"),
                        QString()});
        }
        // A renamed member: the one new member without a description
        // beside the one orphan, or the nearest name.
        QList<OrphanEntry*> keys;
        // Pointers are taken only once the section's entries are all appended, since a later
        // append could move them in memory. Entries of type "key" are left out, as they are not
        // taken for a member's old name.
        for (qsizetype i = first; i < out.size(); ++i)
            if (out[i].missing != QLatin1String("key"))
                keys << &out[i];
        // With one orphan and one member lacking a key, the two are paired however different their
        // names are.
        if (keys.size() == 1 && undescribed.size() == 1) {
            keys.first()->renamedTo = undescribed.first();
            continue;
        }
        for (OrphanEntry* orphan : keys) {
            // The bound grows with the key's length: 9 characters give max(1, 3) + 1 = 4, so up to
            // 3 edits are accepted, while 2 characters give 2, so only 1 is.
            qsizetype nearest = std::max<qsizetype>(1, orphan->key.size() / 3) + 1;
            for (const QString& candidate : undescribed)
                if (const int d = editDistance(orphan->key, candidate); d < nearest) {
                    // Lowering the bound means a later candidate must be strictly nearer, so on a
                    // tie the earlier member stays.
                    nearest = d;
                    orphan->renamedTo = candidate;
                }
        }
    }
    return out;
}

void keepOrphansOfEverySchema(const QList<QList<OrphanEntry>*>& schemas) {
    // The line break keeps pairs such as "ab", "c" and "a", "bc" from giving the same text.
    const auto place = [](const QString& section, const QString& key) {
        return section.toCaseFolded() + QLatin1Char('\n') + key.toCaseFolded();
    };
    // Fixed before any list is cut. If schema A lacks the object and B lacks just the member, A's
    // section entry is removed, yet it must still count when B's key entry is checked.
    QList<QSet<QString>> listed; // each schema's entries
    for (const QList<OrphanEntry>* list : schemas) {
        QSet<QString> entries;
        for (const OrphanEntry& e : *list)
            entries.insert(place(e.section, e.key));
        listed << entries;
    }
    const auto orphanEverywhere = [&](const OrphanEntry& e) {
        // A schema agrees when it lists the same entry or, for a key, the whole section. An entry
        // is found in its own schema's set, so a single schema keeps its whole list.
        return std::all_of(listed.cbegin(), listed.cend(), [&](const QSet<QString>& entries) {
            return entries.contains(place(e.section, e.key)) ||
                   (!e.key.isEmpty() && entries.contains(place(e.section, QString())));
        });
    };
    for (QList<OrphanEntry>* list : schemas)
        list->removeIf([&](const OrphanEntry& e) { return !orphanEverywhere(e); });
}

QString orphanStateName(const QString& missing) {
    return QStringLiteral("in file, no such ") + missing;
}

} // namespace dox
