/*
 * Compares two catalogues schema by schema and turns the differences into one flat list of
 * changes, which the writers below render as text, Markdown, HTML or JSON. The old side is read
 * first and each object reduced to packed facts under its folded name; the new side is then
 * streamed, and each object unpacks its old counterpart and is compared with it member by member.
 * Old objects that met no counterpart are added as removed. Names and most texts go through the
 * same folding, so case matters only when the options say so. Changed sources carry a line diff
 * instead of before and after texts.
 */
#include "diff/CatalogueDiff.h"

#include "catalogue/DescriptionInventory.h"
#include "catalogue/DocumentedObject.h"
#include "catalogue/ObjectTree.h"
#include "catalogue/SchemaModel.h"
#include "db/Catalogue.h"
#include "db/SqlTypes.h"
#include "docgen/HtmlBlocks.h"
#include "docgen/MarkdownText.h"

#include <QDataStream>
#include <QIODevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QSet>
#include <algorithm>
#include <functional>
#include <tuple>
#include <type_traits>

namespace dox {

// The catalogue's rows and details in a stream, field by field as each
// type ties them: the old side of a comparison is kept packed.
template <class T, class = decltype(T::tied(std::declval<const T&>()))>
QDataStream& operator<<(QDataStream& out, const T& row) {
    // The comma fold writes the fields from left to right in the order of the tie. Nothing marks
    // where a field begins, so the reader depends on this order alone.
    std::apply([&](const auto&... field) { ((out << field), ...); }, T::tied(row));
    return out;
}
// Takes part only for types with a static tied(), as the writer does. Both walk the same tie, so a
// field added there is written and read without a change here; a field left out of it comes back
// from the packed form with its default value.
template <class T, class = decltype(T::tied(std::declval<const T&>()))>
QDataStream& operator>>(QDataStream& in, T& row) {
    // The row itself is not const: its fields may be written through the tie.
    std::apply([&](const auto&... field) { ((in >> const_cast<std::decay_t<decltype(field)>&>(field)), ...); },
               T::tied(row));
    return in;
}

namespace {

// What one object holds, as far as a comparison looks.
struct Facts {
    // The kind is the level type's text. Two objects of one name are compared member by member
    // only when their kinds are equal.
    QString name, kind;
    QList<ColumnRow> columns;
    // Looked up by the column's name as its own side spells it, not by the folded name.
    DescriptionMap defaults;
    // In key order, which counts: (A, B) and (B, A) are different keys.
    QStringList keyColumns;
    QList<IndexRow> indexes;
    QList<ForeignKeyRow> keys;
    QList<ArgumentRow> arguments; // without the result row
    QString result;               // a function's result type
    QString description;
    QHash<QString, QString> memberDescriptions; // of columns or parameters, by folded name
    QHash<QString, QString> detailDescriptions; // of triggers and constraints: "trigger <folded name>"
    std::optional<ObjectDetails> details;       // where the catalogue knows them
};

// An object's facts packed: the old side of a comparison is held whole
// while the new side is read, and packed it takes about half the memory.
QByteArray packed(const Facts& f) {
    // The bytes live only within one comparison and are read back by unpacked(), so they carry no
    // version or check of their own.
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The order must match unpacked() field for field. The flag at the end tells the reader
    // whether details follow, since an empty optional writes nothing more.
    out << f.name << f.kind << f.columns << f.defaults << f.keyColumns << f.indexes << f.keys << f.arguments
        << f.result << f.description << f.memberDescriptions << f.detailDescriptions << f.details.has_value();
    if (f.details)
        out << *f.details;
    return bytes;
}

// The mirror of packed(): a field added to Facts has to be put in both, at the same place, or
// every field after it is read from the wrong bytes.
Facts unpacked(const QByteArray& bytes) {
    Facts f;
    QDataStream in(bytes);
    bool details = false;
    in >> f.name >> f.kind >> f.columns >> f.defaults >> f.keyColumns >> f.indexes >> f.keys >> f.arguments >>
        f.result >> f.description >> f.memberDescriptions >> f.detailDescriptions >> details;
    // The details are made only when the flag was set, so an object without them comes back with
    // an empty optional, and compareObjects() still skips its triggers, checks and source.
    if (details)
        in >> f.details.emplace();
    return f;
}

// The one rule for when two names are equal, used for keys and for comparing texts. Without case
// sensitivity "Orders" and "ORDERS" both become "orders"; with it they stay two names. Both sides
// must be folded by the same object, or their keys do not meet.
class Folding {
public:
    explicit Folding(bool caseSensitive) : m_caseSensitive(caseSensitive) {}
    QString operator()(const QString& name) const {
        return m_caseSensitive ? name : name.toCaseFolded();
    }

private:
    bool m_caseSensitive;
};

// What the comparison looks at of an object.
Facts factsOf(const ModelObject& o, const Folding& fold) {
    // Takes what is compared out of the model object by value, so the facts outlive the callback
    // that hands the object over.
    Facts f;
    f.name = o.name;
    f.kind = o.described.levelType;
    f.description = o.description;
    // The descriptions as the model resolved them; a trigger or constraint
    // may be named as a column.
    for (qsizetype i = 0; i < o.columns.size(); ++i)
        f.memberDescriptions.insert(fold(o.columns.at(i).COLUMN_NAME), o.memberDescriptions.value(i));
    // The index runs over all arguments, the result row included, because the descriptions stand
    // at the same places as the arguments. Skipping the row without counting it would shift each
    // later description by one.
    for (qsizetype i = 0; i < o.arguments.size(); ++i)
        if (o.arguments.at(i).PARAM_TYPE != codes::ParamResult)
            f.memberDescriptions.insert(fold(o.arguments.at(i).PARAM_NAME), o.memberDescriptions.value(i));
    if (o.details) {
        // The type before the name keeps a trigger and a constraint of the same name apart, as
        // "trigger x" and "constraint x".
        const auto detail = [&](const char* type, const QString& name, const QString& description) {
            f.detailDescriptions.insert(QLatin1String(type) + QLatin1Char(' ') + fold(name), description);
        };
        for (const TriggerDetail& t : o.details->triggers)
            detail("trigger", t.name, t.description);
        for (const CheckDetail& c : o.details->checks)
            detail("constraint", c.name, c.description);
        // A unique constraint is found among the indexes, not among the checks. Plain indexes are
        // passed over, so their descriptions are not compared.
        for (const IndexDetail& x : o.details->indexes)
            if (x.uniqueConstraint)
                detail("constraint", x.name, x.description);
    }
    f.columns = o.columns;
    f.defaults = o.defaults;
    f.keyColumns = o.keyColumns;
    f.indexes = o.indexes;
    f.keys = o.foreignKeys;
    // The result row is split off, so that a new result type is reported as "return type" and not
    // as a changed parameter.
    for (const ArgumentRow& a : o.arguments) {
        if (a.PARAM_TYPE == codes::ParamResult)
            f.result = argumentTypeText(a);
        else
            f.arguments << a;
    }
    f.details = o.details;
    return f;
}

// Every object of the schema, by folded name, packed, read with its
// descriptions in one reading of the schema.
QMap<QString, QByteArray> readSchema(Catalogue& catalogue, const DiffSide& side, const QString& schema,
                                     const DiffOptions& options, const Folding& fold) {
    // A map insert replaces an earlier entry, so of two objects whose names fold alike the last
    // one read stays. The new side follows the same rule in compareCatalogues().
    QMap<QString, QByteArray> out;
    readSchemaObjects(catalogue, schema, options.property, side.descriptions,
                      [&](const ModelObject& o) { out.insert(fold(o.name), packed(factsOf(o, fold))); });
    return out;
}

// A column as the report describes it.
QString columnText(const ColumnRow& c, const QString& definition) {
    // This text is also what is compared: a property that adds nothing to it is not seen as a
    // change. A column of type int that takes no nulls and has the default 0 reads "int, not null,
    // default 0".
    QStringList parts{columnTypeText(c)};
    parts << ((c.COLUMN_ATTRIBUTES & codes::AttrAllowsNull) ? QStringLiteral("null")
                                                             : QStringLiteral("not null"));
    if (c.COLUMN_ATTRIBUTES & codes::AttrAutoInc)
        parts << QStringLiteral("identity");
    if (c.COLUMN_ATTRIBUTES & codes::AttrCalculated)
        parts << QStringLiteral("computed");
    if (!definition.isEmpty())
        parts << QStringLiteral("default ") + definition;
    return parts.join(QStringLiteral(", "));
}

QString parameterText(const ArgumentRow& a) {
    // A parameter type without a direction text gives "?", so the place of the direction in the
    // text is never empty.
    const QString direction = directionText(a.PARAM_TYPE).toLower();
    QStringList parts{argumentTypeText(a), direction.isEmpty() ? QStringLiteral("?") : direction};
    if (a.PARAM_ATTRIBUTES & codes::AttrHasDefault)
        parts << QStringLiteral("has default");
    return parts.join(QStringLiteral(", "));
}

// The name is not part of the text, as indexes are matched by it. A renamed index is therefore
// reported as one removed and one added. The fields keep their order, so (A, B) turned into (B, A)
// is a change.
QString indexText(const IndexRow& i) {
    const QString type = i.INDEX_TYPE == codes::IndexPrimaryKey ? QStringLiteral("primary key")
                         : i.INDEX_TYPE == codes::IndexUnique   ? QStringLiteral("unique")
                                                                : QStringLiteral("index");
    return QStringLiteral("%1 (%2)").arg(type, i.fields.join(QStringLiteral(", ")));
}

QString keyText(const ForeignKeyRow& k) {
    // Both lists are filled in one pass, so the first column on the left belongs to the first on
    // the right, as in "(A, B) -> T (X, Y)".
    QStringList from, to;
    for (const ForeignKeyField& f : k.fields) {
        from << f.COLUMN_NAME;
        to << f.PKEY_COLUMN_NAME;
    }
    return relationName(QStringLiteral("(%1) -> %2 (%3)")
                            .arg(from.join(QStringLiteral(", ")), k.referencedTable(), to.join(QStringLiteral(", "))),
                        k.declared);
}

// Holds when the trigger fires and whether it is disabled, for example "AFTER INSERT, UPDATE,
// disabled". Its source is left out, because compareObjects() reports that on its own with a diff.
QString triggerText(const TriggerDetail& t) {
    return QStringLiteral("%1 %2%3")
        .arg(t.insteadOf ? QStringLiteral("INSTEAD OF") : QStringLiteral("AFTER"),
             t.events.join(QStringLiteral(", ")),
             t.disabled ? QStringLiteral(", disabled") : QString());
}

QString checkText(const CheckDetail& c) {
    return c.expression + (c.disabled ? QStringLiteral(", disabled") : QString());
}

using Report = std::function<void(const QString& name, const QString& change,
                                  const QString& before, const QString& after)>;

// Members compared by folded name: added, removed, and changed where their
// texts differ (folded too: a server that reports names in another case
// changes nothing).
template <class T, class Name, class OldText, class NewText>
void compareMembers(const QList<T>& before, const QList<T>& after, Name name, OldText oldText,
                    NewText newText, const Folding& fold, const Report& report) {
    // The hashes point into the two lists, which must stay unchanged until the function returns.
    // Where two members of one list fold to the same name, the hash holds the later one.
    QHash<QString, const T*> old, now;
    for (const T& m : before)
        old.insert(fold(name(m)), &m);
    for (const T& m : after)
        now.insert(fold(name(m)), &m);
    // Removed members come first, in the old order; the added and changed ones follow in the new
    // order. So the report does not depend on the order of a hash.
    for (const T& m : before)
        if (!now.contains(fold(name(m))))
            report(name(m), QStringLiteral("removed"), oldText(m), QString());
    for (const T& m : after) {
        // The old and the new text have functions of their own because they may need data of their
        // side, as the columns need its defaults. The report gets the texts unfolded, though they
        // are compared folded.
        const auto it = old.constFind(fold(name(m)));
        if (it == old.constEnd())
            report(name(m), QStringLiteral("added"), QString(), newText(m));
        else if (fold(oldText(**it)) != fold(newText(m)))
            report(name(m), QStringLiteral("changed"), oldText(**it), newText(m));
    }
}

// A source's lines, whatever its line ends.
QStringList sourceLines(const QString& source) {
    // The pair of carriage return and line feed is replaced first; the other way round it would
    // become two line ends and add an empty line. Empty source gives one empty line, not an empty
    // list.
    return QString(source).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'))
        .split(QLatin1Char('\n'));
}

// Appends to out what differs between two objects of the same name and kind, where a is the old
// side and b the new. Structural changes come first, then the descriptions if the options ask for
// them.
void compareObjects(const QString& schema, const Facts& a, const Facts& b, const Folding& fold,
                    const DiffOptions& options, QList<Change>& out) {
    // Each change is filed under the new side's spelling of the object's name. Changes are
    // structural unless the caller says otherwise, which only the description comparisons do.
    const auto add = [&](const QString& part, const QString& name, const QString& change,
                         const QString& before, const QString& after, bool structural = true) {
        out.append({schema, b.name, b.kind, part, name, change, before, after, structural});
    };
    // Makes the report function for one part. The part is captured by value, since it is a
    // parameter of this lambda and is gone when the returned function runs.
    const auto as = [&](const char* part) {
        return [&, part](const QString& n, const QString& ch, const QString& x, const QString& y) {
            add(QLatin1String(part), n, ch, x, y);
        };
    };
    compareMembers(
        a.columns, b.columns, [](const ColumnRow& c) { return c.COLUMN_NAME; },
        [&](const ColumnRow& c) { return columnText(c, a.defaults.value(c.COLUMN_NAME)); },
        [&](const ColumnRow& c) { return columnText(c, b.defaults.value(c.COLUMN_NAME)); }, fold,
        as("column"));
    // The order of the columns both sides hold.
    QSet<QString> inOld, inNew;
    for (const ColumnRow& c : a.columns)
        inOld.insert(fold(c.COLUMN_NAME));
    for (const ColumnRow& c : b.columns)
        inNew.insert(fold(c.COLUMN_NAME));
    // Only shared columns are looked at, so an added or removed column is not reported as a new
    // order too. From A, B, C to A, X, C, B the lists are A, B, C and A, C, B: a change. From A, B
    // to A, X, B they are equal.
    const QSet<QString> both = inOld & inNew;
    // Two lists for each side: the folded names decide, the names as spelled go into the report.
    QStringList oldOrder, newOrder, oldFolded, newFolded;
    for (const ColumnRow& c : a.columns)
        if (both.contains(fold(c.COLUMN_NAME))) {
            oldOrder << c.COLUMN_NAME;
            oldFolded << fold(c.COLUMN_NAME);
        }
    for (const ColumnRow& c : b.columns)
        if (both.contains(fold(c.COLUMN_NAME))) {
            newOrder << c.COLUMN_NAME;
            newFolded << fold(c.COLUMN_NAME);
        }
    if (oldFolded != newFolded)
        add(QStringLiteral("column order"), QString(), QStringLiteral("changed"),
            oldOrder.join(QStringLiteral(", ")), newOrder.join(QStringLiteral(", ")));
    QStringList oldKey, newKey;
    for (const QString& k : a.keyColumns)
        oldKey << fold(k);
    for (const QString& k : b.keyColumns)
        newKey << fold(k);
    // At most one side can be empty here, since two empty keys are equal. An empty old key means
    // the key was added, an empty new one that it was removed.
    if (oldKey != newKey)
        add(QStringLiteral("primary key"), QString(),
            a.keyColumns.isEmpty() ? QStringLiteral("added")
            : b.keyColumns.isEmpty() ? QStringLiteral("removed")
                                     : QStringLiteral("changed"),
            a.keyColumns.join(QStringLiteral(", ")), b.keyColumns.join(QStringLiteral(", ")));
    compareMembers(a.indexes, b.indexes, [](const IndexRow& i) { return i.INDEX_NAME; }, indexText,
                   indexText, fold, as("index"));
    compareMembers(a.keys, b.keys, [](const ForeignKeyRow& k) { return k.FKEY_NAME; }, keyText,
                   keyText, fold, as("foreign key"));
    compareMembers(a.arguments, b.arguments, [](const ArgumentRow& p) { return p.PARAM_NAME; },
                   parameterText, parameterText, fold, as("parameter"));
    if (fold(a.result) != fold(b.result))
        add(QStringLiteral("return type"), QString(), QStringLiteral("changed"), a.result, b.result);
    // Triggers, check constraints and sources, where both sides know them.
    if (a.details && b.details) {
        compareMembers(a.details->triggers, b.details->triggers,
                       [](const TriggerDetail& t) { return t.name; }, triggerText, triggerText, fold,
                       as("trigger"));
        compareMembers(a.details->checks, b.details->checks,
                       [](const CheckDetail& c) { return c.name; }, checkText, checkText, fold,
                       as("check constraint"));
        // A changed source is shown as the lines that changed.
        const auto sourceChanged = [&](const QString& part, const QString& name, const QString& was,
                                       const QString& is) {
            // Before and after stay empty, as whole sources would swamp a table cell; the writers
            // show the diff. The diff goes to the change that add() has just appended, so nothing
            // may be appended between the two lines.
            add(part, name, QStringLiteral("changed"), QString(), QString());
            out.last().diff = unifiedDiff(sourceLines(was), sourceLines(is));
        };
        // Only triggers on both sides get here with a match; the others are already reported as
        // added or removed. Sources are compared with their case, but blank space at either end
        // does not count.
        for (const TriggerDetail& t : b.details->triggers)
            for (const TriggerDetail& old : a.details->triggers)
                if (fold(old.name) == fold(t.name) && old.source.trimmed() != t.source.trimmed())
                    sourceChanged(QStringLiteral("trigger source"), t.name, old.source, t.source);
        if (a.details->source.trimmed() != b.details->source.trimmed())
            sourceChanged(QStringLiteral("source"), QString(), a.details->source, b.details->source);
    }
    // All that follows is about descriptions and is marked as not structural, so nothing
    // structural may be put below this return.
    if (!options.descriptions)
        return;
    if (a.description.trimmed() != b.description.trimmed())
        add(QStringLiteral("description"), QString(), QStringLiteral("changed"), a.description,
            b.description, false);
    // In the object's order, the same in every run: its columns or
    // parameters as the new side has them (by their names there), then its
    // triggers' and constraints' by name.
    QHash<QString, QString> names; // folded -> as the new side spells it
    QStringList order;
    const auto member = [&](const QString& name) {
        // The order is kept in folded names, the form of the description keys. The hash leads back
        // to the spelling for the report.
        order << fold(name);
        names.insert(order.last(), name);
    };
    for (const ColumnRow& c : b.columns)
        member(c.COLUMN_NAME);
    for (const ArgumentRow& p : b.arguments)
        member(p.PARAM_NAME);
    // The keys of a hash come in no fixed order, hence the sort. They are put behind the object's
    // own order, and removing duplicates keeps the first place of each, so the members stay in
    // that order.
    QStringList rest = b.memberDescriptions.keys();
    rest.sort();
    order += rest;
    order.removeDuplicates();
    const auto compare = [&](const QHash<QString, QString>& before, const QHash<QString, QString>& now,
                             const QStringList& keys, const auto& nameOf) {
        for (const QString& key : keys) {
            const auto old = before.constFind(key), it = now.constFind(key);
            // A key must be on both sides. A member on one side only is reported as added or
            // removed, and its description is not reported again.
            if (old != before.constEnd() && it != now.constEnd() && old->trimmed() != it->trimmed())
                add(QStringLiteral("description"), nameOf(key), QStringLiteral("changed"), *old, *it, false);
        }
    };
    compare(a.memberDescriptions, b.memberDescriptions, order,
            [&](const QString& key) { return names.value(key, key); });
    QStringList details = b.detailDescriptions.keys();
    details.sort();
    // Cuts off the type and its blank but keeps blanks within the name: "constraint ck total"
    // gives "ck total". The name shown is the folded one.
    compare(a.detailDescriptions, b.detailDescriptions, details,
            [](const QString& key) { return key.section(QLatin1Char(' '), 1); });
}

} // namespace

// Description changes alone do not count, and an empty report gives false.
bool DiffReport::structuralChanges() const {
    return std::any_of(changes.cbegin(), changes.cend(), [](const Change& c) { return c.structural; });
}

// Each side brings a catalogue or an open() to get one; a close that is set is called when the
// side has been read, also for a catalogue that was passed in.
DiffReport compareCatalogues(const DiffSide& before, const DiffSide& after, const DiffOptions& options) {
    const Folding fold(options.caseSensitive);
    DiffReport report{before.name, after.name, {}};
    // The old side is read whole and let go before the new side is opened;
    // the new side's objects are then compared as they are read, so that
    // at no time are both catalogues held.
    Catalogue& old = before.catalogue ? *before.catalogue : before.open();
    const QStringList beforeSchemas = old.schemas();
    QHash<QString, QMap<QString, QByteArray>> oldFacts;
    for (const QString& schema : beforeSchemas)
        if (options.schemas.isEmpty() || options.schemas.contains(schema))
            oldFacts.insert(schema, readSchema(old, before, schema, options, fold));
    if (before.close)
        before.close();
    Catalogue& now = after.catalogue ? *after.catalogue : after.open();
    const QStringList afterSchemas = now.schemas();
    // Without named schemas both sides' schemas are taken, so that a schema found only on the new
    // side is reported with its objects as added.
    QStringList schemas = options.schemas;
    if (schemas.isEmpty()) {
        schemas = beforeSchemas;
        for (const QString& s : afterSchemas)
            if (!schemas.contains(s, Qt::CaseInsensitive))
                schemas << s;
    }
    // Sorted also when the schemas were named, so the report's order does not depend on the order
    // in which they were asked for.
    std::sort(schemas.begin(), schemas.end(),
              [](const QString& x, const QString& y) { return x.compare(y, Qt::CaseInsensitive) < 0; });
    for (const QString& schema : schemas) {
        // A schema one side lacks holds nothing there.
        const QMap<QString, QByteArray> a = oldFacts.take(schema);
        // Each object's changes by its folded name, so that the report
        // goes in the order of the names; a name the new side gives twice
        // is compared as its last object.
        QMap<QString, QList<Change>> changes;
        if (afterSchemas.contains(schema))
            readSchemaObjects(now, schema, options.property, after.descriptions, [&](const ModelObject& o) {
                const QString key = fold(o.name);
                const Facts b = factsOf(o, fold);
                // The entry is made here even if no change follows. That marks the old object as
                // met: the loop for removed objects below looks for keys, not for changes, and
                // would otherwise report each unchanged object as removed.
                QList<Change>& into = changes[key];
                into.clear();
                const auto old = a.constFind(key);
                if (old == a.constEnd()) {
                    into.append({schema, b.name, b.kind, QStringLiteral("object"), QString(),
                                 QStringLiteral("added"), QString(), b.kind});
                    // Leaves only the callback; the reading goes on with the next object.
                    return;
                }
                const Facts was = unpacked(*old);
                // An object that became another kind gets this one change. Its members are not
                // compared, as those of a table and a procedure have no counterparts in each
                // other.
                if (was.kind != b.kind)
                    into.append({schema, b.name, b.kind, QStringLiteral("object"), QString(),
                                 QStringLiteral("changed"), was.kind, b.kind});
                else
                    compareObjects(schema, was, b, fold, options, into);
            });
        // What is left of the old side after the new one was read. The changes go into the same
        // map, so removed objects stand among the others by name and not at the end.
        for (auto old = a.cbegin(); old != a.cend(); ++old)
            if (!changes.contains(old.key())) {
                const Facts was = unpacked(*old);
                changes[old.key()].append({schema, was.name, was.kind, QStringLiteral("object"), QString(),
                                           QStringLiteral("removed"), was.kind, QString()});
            }
        for (const QList<Change>& c : std::as_const(changes))
            report.changes.append(c);
    }
    if (after.close)
        after.close();
    return report;
}

namespace {

// Parts that an object has once, such as its primary key or its source, carry no name and stand
// alone; others read like "column Price".
QString subject(const Change& c) {
    return c.name.isEmpty() ? c.part : QStringLiteral("%1 %2").arg(c.part, c.name);
}

QString summary(const DiffReport& r) {
    // Each change is either structural or a description, so the second number is the rest. Of five
    // changes with four structural ones this gives "4 structural changes, 1 description change."
    int structural = 0;
    for (const Change& c : r.changes)
        structural += c.structural;
    return QStringLiteral("%1 structural change%2, %3 description change%4.")
        .arg(structural)
        .arg(structural == 1 ? QString() : QStringLiteral("s"))
        .arg(r.changes.size() - structural)
        .arg(r.changes.size() - structural == 1 ? QString() : QStringLiteral("s"));
}


} // namespace

// Returns the hunks that lead from before to after, with up to context unchanged lines around each
// change. Equal texts give an empty list.
QStringList unifiedDiff(const QStringList& before, const QStringList& after, int context) {
    // The longest common subsequence of lines, after the lines the two
    // share at either end.
    qsizetype head = 0, tail = 0;
    while (head < before.size() && head < after.size() && before.at(head) == after.at(head))
        ++head;
    // The bound leaves out what the head has taken, so no line is counted at both ends. For a, a
    // against a the head is 1 and the tail 0, which leaves one removed line.
    while (tail < before.size() - head && tail < after.size() - head &&
           before.at(before.size() - 1 - tail) == after.at(after.size() - 1 - tail))
        ++tail;
    // The table below needs (n + 1) * (m + 1) cells. Cutting the shared ends first keeps it small
    // when a long source changed in one place.
    const qsizetype n = before.size() - head - tail, m = after.size() - head - tail;
    // The extra row and column stay 0: nothing is in common with an empty rest. They also spare
    // the loops a test at the edges.
    QList<int> lcs((n + 1) * (m + 1), 0); // lcs[i][j]: of before[i..], after[j..]
    const auto at = [&](qsizetype i, qsizetype j) -> int& { return lcs[i * (m + 1) + j]; };
    // Runs backwards because each cell needs the ones below and to the right of it. Filled this
    // way, the table can be walked forwards from the first line.
    for (qsizetype i = n - 1; i >= 0; --i)
        for (qsizetype j = m - 1; j >= 0; --j)
            at(i, j) = before.at(head + i) == after.at(head + j) ? at(i + 1, j + 1) + 1
                                                                  : std::max(at(i + 1, j), at(i, j + 1));
    // Every line with its mark, and where it stands in each text.
    struct Line {
        // A blank for a line in both texts, '-' for one only in the old, '+' for one only in the
        // new.
        QChar mark;
        QString text;
        qsizetype oldLine, newLine; // 0-based places before the line
    };
    QList<Line> lines;
    for (qsizetype k = 0; k < head; ++k)
        lines.append({QLatin1Char(' '), before.at(k), k, k});
    qsizetype i = 0, j = 0;
    // Follows the longest common sequence from the top. A tie goes to the removed line, so a
    // changed to b gives "-a" and then "+b". The test for j == m must come before the table is
    // asked, since j + 1 would then lie outside the row.
    while (i < n || j < m) {
        if (i < n && j < m && before.at(head + i) == after.at(head + j)) {
            lines.append({QLatin1Char(' '), before.at(head + i), head + i, head + j});
            ++i, ++j;
        } else if (i < n && (j == m || at(i + 1, j) >= at(i, j + 1))) { // removed lines first
            lines.append({QLatin1Char('-'), before.at(head + i), head + i, head + j});
            ++i;
        } else {
            lines.append({QLatin1Char('+'), after.at(head + j), head + i, head + j});
            ++j;
        }
    }
    // The shared end is taken from the old text but numbered for both, as the two may have lines
    // added or removed before it.
    for (qsizetype k = 0; k < tail; ++k)
        lines.append({QLatin1Char(' '), before.at(head + n + k), head + n + k, head + m + k});
    // Hunks: the changed lines with their context, near ones joined.
    QStringList out;
    qsizetype k = 0;
    while (k < lines.size()) {
        while (k < lines.size() && lines.at(k).mark == QLatin1Char(' '))
            ++k;
        if (k == lines.size())
            break;
        // The context before the change cannot reach into the hunk before: a change that near
        // would have been joined to it.
        qsizetype start = std::max<qsizetype>(0, k - context), end = k;
        for (;;) { // to the last change with no more than 2 * context same lines after it
            // With a context of 3, six unchanged lines between two changes join them in one hunk,
            // since their contexts meet; seven leave one line out and start a new hunk.
            qsizetype next = end + 1;
            while (next < lines.size() && lines.at(next).mark == QLatin1Char(' ') && next - end <= 2 * context)
                ++next;
            if (next < lines.size() && lines.at(next).mark != QLatin1Char(' ') && next - end <= 2 * context + 1)
                end = next;
            else
                break;
        }
        const qsizetype stop = std::min(lines.size(), end + 1 + context);
        qsizetype oldCount = 0, newCount = 0;
        // Unchanged lines count on both sides, a removed line only on the old and an added line
        // only on the new.
        for (qsizetype x = start; x < stop; ++x) {
            oldCount += lines.at(x).mark != QLatin1Char('+');
            newCount += lines.at(x).mark != QLatin1Char('-');
        }
        out << QStringLiteral("@@ -%1,%2 +%3,%4 @@")
                   .arg(lines.at(start).oldLine + (oldCount ? 1 : 0))
                   .arg(oldCount)
                   .arg(lines.at(start).newLine + (newCount ? 1 : 0))
                   .arg(newCount);
        for (qsizetype x = start; x < stop; ++x)
            out << lines.at(x).mark + lines.at(x).text;
        k = stop;
    }
    return out;
}

QString diffText(const DiffReport& r) {
    QStringList lines{QStringLiteral("Changes from %1 to %2").arg(r.oldName, r.newName)};
    QString object;
    for (const Change& c : r.changes) {
        const QString here = c.schema + QLatin1Char('.') + c.object;
        // A heading is written when the object differs from the one before, which relies on
        // compareCatalogues() keeping an object's changes together.
        if (here != object) {
            lines << QString() << QStringLiteral("%1 (%2)").arg(here, c.kind);
            object = here;
        }
        QString line = QStringLiteral("  %1 %2").arg(subject(c), c.change);
        // For an added or removed object the text would be its kind, which the heading already
        // gives, so it is left out.
        if (c.change == QLatin1String("changed"))
            line += QStringLiteral(": %1 -> %2").arg(c.before, c.after);
        else if (!c.after.isEmpty() && c.part != QLatin1String("object"))
            line += QStringLiteral(": ") + c.after;
        else if (!c.before.isEmpty() && c.part != QLatin1String("object"))
            line += QStringLiteral(": ") + c.before;
        lines << line;
        for (const QString& d : c.diff)
            lines << QStringLiteral("    ") + d;
    }
    lines << QString() << summary(r);
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString diffMarkdown(const DiffReport& r) {
    QStringList lines{QStringLiteral("# Changes from %1 to %2")
                          .arg(markdownText(r.oldName), markdownText(r.newName)),
                      QString(), markdownText(summary(r))};
    QString schema;
    for (const Change& c : r.changes) {
        // Each schema gets its own heading and table. The changes must come grouped by schema, or
        // a schema would be opened twice.
        if (c.schema != schema) {
            lines << QString() << QStringLiteral("## Schema %1").arg(markdownText(c.schema)) << QString()
                  << QStringLiteral("| Object | Kind | Part | Change | Before | After |")
                  << QStringLiteral("|---|---|---|---|---|---|");
            schema = c.schema;
        }
        // A source's diff in the After cell, a line each.
        QStringList diff;
        // A backtick would end the code span and a bar the table cell, so the first becomes an
        // apostrophe and the second is escaped. The lines are joined with a break tag because a
        // table row must stay on one line.
        for (const QString& d : c.diff)
            diff << QStringLiteral("`%1`").arg(QString(d)
                                                   .replace(QLatin1Char('`'), QLatin1Char('\''))
                                                   .replace(QLatin1Char('|'), QStringLiteral("\\|")));
        lines << QStringLiteral("| %1 | %2 | %3 | %4 | %5 | %6 |")
                     .arg(markdownText(c.object), markdownText(c.kind), markdownText(subject(c)),
                          markdownText(c.change), markdownText(c.before),
                          c.diff.isEmpty() ? markdownText(c.after) : diff.join(QStringLiteral("<br>")));
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// The whole page: the header with the style sheet, the body and the closing tags, with the line
// ends of Windows.
QString diffHtml(const DiffReport& r, const QStringList& styleSheet, const QString& page) {
    QStringList lines;
    WriteHtmlHeader(lines, styleSheet);
    lines += diffHtmlBody(r, page);
    lines << QStringLiteral("</body></html>");
    return lines.join(QStringLiteral("\r\n"));
}

// Only the content of the page, without header and closing tags, so it can be put into a page of
// the caller's own. Names and texts are escaped before they go into the markup.
QStringList diffHtmlBody(const DiffReport& r, const QString& page) {
    QStringList lines;
    lines << QStringLiteral("<h3 class=\"\">Changes from %1 to %2</h3>")
                 .arg(htmlEscape(r.oldName), htmlEscape(r.newName))
          << QStringLiteral("<p>%1</p>").arg(htmlEscape(summary(r)))
          << QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"2\" "
                            "style=\"border-collapse: collapse\">");
    // Thin borders; the long texts of Before and After wrap anywhere, so
    // the report is no wider than the window.
    const QString cell = QStringLiteral("<td class=\"cell\" style=\"border-width: 1px\">%1</td>");
    const QString value =
        QStringLiteral("<td class=\"cell\" style=\"border-width: 1px; overflow-wrap: anywhere\">%1</td>");
    QString header;
    for (const char* title : {"Object", "Kind", "Part", "Change", "Before", "After"})
        header += QStringLiteral("<td class=\"header\" style=\"border-width: 1px\">%1</td>").arg(QLatin1String(title));
    lines << QStringLiteral("<tr class=\"header\">%1</tr>").arg(header);
    for (const Change& c : r.changes) {
        const QString name = htmlEscape(c.schema + QLatin1Char('.') + c.object);
        // Linked to the object's section of the page written beside it.
        const QString object = page.isEmpty() ? name
                                              : QStringLiteral("<a href=\"%1#%2\">%3</a>")
                                                    .arg(htmlEscape(page), htmlEscape(c.object), name);
        // A source's diff takes Before and After, its lines as they are.
        const QString values =
            c.diff.isEmpty()
                ? value.arg(htmlEscape(c.before)) + value.arg(htmlEscape(c.after))
                : QStringLiteral("<td class=\"cell\" colspan=\"2\" style=\"border-width: 1px\"><pre "
                                 "style=\"white-space: pre-wrap; overflow-wrap: anywhere; margin: 0\">%1</pre></td>")
                      .arg(htmlEscape(c.diff.join(QLatin1Char('\n'))));
        // The five values are filled in by one call, so a "%1" within a name or a source is not
        // taken for a place to fill.
        lines << QStringLiteral("<tr>%1%2%3%4%5</tr>")
                     .arg(cell.arg(object), cell.arg(htmlEscape(c.kind)), cell.arg(htmlEscape(subject(c))),
                          cell.arg(htmlEscape(c.change)), values);
    }
    lines << QStringLiteral("</table>");
    return lines;
}

QString diffJson(const DiffReport& r) {
    QJsonArray changes;
    // Every change has the same keys, whatever its part: unused texts are empty strings, and the
    // diff is an empty array where no source changed.
    for (const Change& c : r.changes)
        changes << QJsonObject{{"schema", c.schema},   {"object", c.object}, {"kind", c.kind},
                               {"part", c.part},       {"name", c.name},     {"change", c.change},
                               {"before", c.before},   {"after", c.after},   {"structural", c.structural},
                               {"diff", QJsonArray::fromStringList(c.diff)}};
    // toJson() returns UTF-8 bytes, so they are decoded as such. The flag for structural changes
    // spares a tool from going through the list.
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"old", r.oldName},
                                                       {"new", r.newName},
                                                       {"structuralChanges", r.structuralChanges()},
                                                       {"changes", changes}})
                                 .toJson(QJsonDocument::Indented));
}

} // namespace dox
