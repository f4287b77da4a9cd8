/*
 * Reads and writes relations kept as text in the description file and joins them to the foreign
 * keys the database declares. objectRelations drives the reading: it fetches the declared keys,
 * has parseRelation turn the file's relation keys into ForeignKeyRow values, and checks their
 * names against the catalogue. parseRelation judges the text alone, and relationLine is its
 * counterpart for writing. Both rely on the helpers at the top, which find separators outside
 * brackets and decode or encode bracketed names.
 */
#include "catalogue/VirtualRelations.h"

#include "catalogue/DescriptionFile.h"

#include <algorithm>

namespace dox {

namespace {

const QString kPrefix = QStringLiteral("_Relation.");

// The places of `what` in `text` outside brackets ("]]" inside brackets is
// a bracket of the name).
QList<qsizetype> placesOutside(const QString& text, const QString& what) {
    QList<qsizetype> out;
    bool inside = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (inside) {
            if (c == QLatin1Char(']')) {
                // Skips the second bracket of a "]]" pair, which would otherwise end the name too
                // early.
                if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char(']'))
                    ++i;
                else
                    inside = false;
            }
        } else if (c == QLatin1Char('[')) {
            inside = true;
        } else if (QStringView(text).mid(i).startsWith(what)) {
            out << i;
        }
    }
    return out;
}

// "[a,b],c" gives two parts, "[a,b]" and "c". Empty parts stay, so "a,,b" gives three, and
// parseRelation can refuse the empty one.
QStringList splitOutside(const QString& text, const QString& separator) {
    QStringList parts;
    qsizetype from = 0;
    for (qsizetype at : placesOutside(text, separator)) {
        parts << text.mid(from, at - from);
        from = at + separator.size();
    }
    parts << text.mid(from);
    return parts;
}

// A name as written: bare, or in brackets with "]" doubled.  Empty when it
// is no name.
QString nameOf(const QString& written) {
    const QString t = written.trimmed();
    if (t.size() >= 2 && t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
        QString name;
        const QString inner = t.mid(1, t.size() - 2);
        for (qsizetype i = 0; i < inner.size(); ++i) {
            // At a "]" the index moves on to the next character, which must be a second "]" and is
            // the one appended below: "a]]b" gives "a]b".
            if (inner.at(i) == QLatin1Char(']') && (++i >= inner.size() || inner.at(i) != QLatin1Char(']')))
                return QString(); // a lone "]" ends the name early
            name += inner.at(i);
        }
        return name;
    }
    // A bracket in a bare name is refused, since such a name has to be written in brackets.
    if (t.contains(QLatin1Char('[')) || t.contains(QLatin1Char(']')))
        return QString();
    return t;
}

// The inverse of nameOf, which reads the result back as the same name. "Order Lines" stays bare,
// as inner blanks need no brackets, while "a]b" becomes "[a]]b]".
QString written(const QString& name) {
    static const QString special = QStringLiteral(".,()[]");
    const bool plain = !name.isEmpty() && name == name.trimmed() && !name.contains(QLatin1String("->")) &&
                       std::none_of(name.cbegin(), name.cend(), [](QChar c) { return special.contains(c); });
    if (plain)
        return name;
    QString inner = name;
    return QLatin1Char('[') + inner.replace(QLatin1Char(']'), QStringLiteral("]]")) + QLatin1Char(']');
}

QStringList namesOf(const QString& list) {
    QStringList out;
    for (const QString& part : splitOutside(list, QStringLiteral(",")))
        out << nameOf(part);
    return out;
}

// The column of `columns` named `name` (case ignored), as spelt there.
QString columnSpelt(const QList<ColumnRow>& columns, const QString& name) {
    // An empty result means that no column matched, which objectRelations turns into a fault.
    for (const ColumnRow& c : columns)
        if (c.COLUMN_NAME.compare(name, Qt::CaseInsensitive) == 0)
            return c.COLUMN_NAME;
    return QString();
}

} // namespace

QString relationName(const QString& name, bool declared) {
    return declared ? name : name + QStringLiteral(" (not declared)");
}

bool isRelationKey(const QString& key) { return key.startsWith(kPrefix, Qt::CaseInsensitive); }

std::optional<ForeignKeyRow> parseRelation(const QString& key, const QString& value, const QString& schema,
                                           QString* fault) {
    const auto fail = [&](const QString& why) -> std::optional<ForeignKeyRow> {
        if (fault)
            *fault = why;
        return std::nullopt;
    };
    const QString expected = QStringLiteral("expected \"column, … -> object(column, …)\"");
    ForeignKeyRow row;
    row.declared = false;
    row.FKEY_NAME = key.mid(kPrefix.size()).trimmed();
    if (!isRelationKey(key) || row.FKEY_NAME.isEmpty())
        return fail(QStringLiteral("the key names no relation (\"%1name\")").arg(kPrefix));
    const QStringList sides = splitOutside(value, QStringLiteral("->"));
    if (sides.size() != 2)
        return fail(expected);
    const QString target = sides.at(1).trimmed();
    // Positions outside brackets are what count, so a "(" within a bracketed object or column name
    // does not disturb the split.
    const QList<qsizetype> opens = placesOutside(target, QStringLiteral("("));
    if (opens.size() != 1 || !target.endsWith(QLatin1Char(')')))
        return fail(expected);
    const QStringList object = splitOutside(target.left(opens.first()), QStringLiteral("."));
    const QStringList from = namesOf(sides.at(0));
    // In "dbo.Region(ID)" the "(" is at position 10 of 14 characters, so the object is
    // "dbo.Region" and mid(11, 2) gives "ID".
    const QStringList to = namesOf(target.mid(opens.first() + 1, target.size() - opens.first() - 2));
    // nameOf returns an empty string for what is no name, and a null QString equals an empty one,
    // so one search finds missing and malformed columns alike.
    if (object.size() > 2 || from.contains(QString()) || to.contains(QString()) ||
        std::any_of(object.cbegin(), object.cend(), [](const QString& n) { return nameOf(n).isEmpty(); }))
        return fail(expected);
    if (from.size() != to.size())
        return fail(QStringLiteral("%1 column(s) refer to %2").arg(from.size()).arg(to.size()));
    row.PKEY_TABLE_NAME = nameOf(object.last());
    // The schema is stored only when it differs from the referencing object's. An empty
    // PKEY_SCHEMA_NAME stands for that same schema, and objectRelations and relationLine read it
    // so.
    if (object.size() == 2 && nameOf(object.first()).compare(schema, Qt::CaseInsensitive) != 0)
        row.PKEY_SCHEMA_NAME = nameOf(object.first());
    for (qsizetype i = 0; i < from.size(); ++i)
        row.fields.append({from.at(i), to.at(i)});
    return row;
}

QString relationLine(const ForeignKeyRow& relation, const QString& schema) {
    // The relation's name goes into the key as it is, without the brackets used for columns and
    // objects, so it has to be fit for a key.
    if (!fileCanHoldKey(kPrefix + relation.FKEY_NAME))
        return QString();
    QStringList from, to;
    for (const ForeignKeyField& f : relation.fields) {
        from << written(f.COLUMN_NAME);
        to << written(f.PKEY_COLUMN_NAME);
    }
    const QString target = relation.PKEY_SCHEMA_NAME.isEmpty() ||
                                   relation.PKEY_SCHEMA_NAME.compare(schema, Qt::CaseInsensitive) == 0
                               ? written(relation.PKEY_TABLE_NAME)
                               : written(relation.PKEY_SCHEMA_NAME) + QLatin1Char('.') +
                                     written(relation.PKEY_TABLE_NAME);
    // Passing the strings to one arg call fills the places in a single pass, so a "%1" inside a
    // name stays as it is.
    return QStringLiteral("%1%2=%3 -> %4(%5)")
        .arg(kPrefix, relation.FKEY_NAME, from.join(QStringLiteral(", ")), target,
             to.join(QStringLiteral(", ")));
}

QList<ForeignKeyRow> objectRelations(Catalogue& catalogue, const DescFile* file, const QString& schema,
                                     const QString& object, const QList<ColumnRow>& columns,
                                     QList<RelationFault>* faults) {
    QList<ForeignKeyRow> out = catalogue.foreignKeys(schema, object);
    // Without a file the declared keys are the whole answer, and `faults` is left untouched.
    if (!file)
        return out;
    for (const auto& [key, value] : file->section(object).keys) {
        if (!isRelationKey(key))
            continue;
        // An empty fault means success for the rest of the loop. parseRelation sets a message
        // whenever it returns no relation, so *relation below is reached only when there is one.
        QString fault;
        std::optional<ForeignKeyRow> relation = parseRelation(key, value, schema, &fault);
        if (relation) {
            const QString targetSchema =
                relation->PKEY_SCHEMA_NAME.isEmpty() ? schema : relation->PKEY_SCHEMA_NAME;
            // An answer without columns is taken to mean that the object does not exist.
            const QList<ColumnRow> targetColumns = catalogue.columns(targetSchema, relation->PKEY_TABLE_NAME);
            if (targetColumns.isEmpty())
                fault = QStringLiteral("there is no object %1.%2").arg(targetSchema, relation->PKEY_TABLE_NAME);
            // The check stops at the first fault, so a relation is reported once, with one
            // message.
            for (ForeignKeyField& f : relation->fields) {
                if (!fault.isEmpty())
                    break;
                const QString own = columnSpelt(columns, f.COLUMN_NAME);
                const QString referenced = columnSpelt(targetColumns, f.PKEY_COLUMN_NAME);
                if (own.isEmpty())
                    fault = QStringLiteral("%1 has no column %2").arg(object, f.COLUMN_NAME);
                else if (referenced.isEmpty())
                    fault = QStringLiteral("%1 has no column %2").arg(relation->PKEY_TABLE_NAME, f.PKEY_COLUMN_NAME);
                // Puts the database's spelling in place of the file's. If either column was not
                // found, the fault just set keeps the relation out of the result.
                f = {own, referenced};
            }
        }
        if (fault.isEmpty())
            out << *relation;
        else if (faults)
            faults->append({key, fault});
    }
    return out;
}

} // namespace dox
