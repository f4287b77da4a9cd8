#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <tuple>

namespace dox {

// What a DBA documents beyond columns and parameters: triggers,
// constraints, index options, computed and identity columns, size, source
// and the objects an object uses and is used by.  Texts (sources,
// expressions, descriptions) are kept as the server stores them.

struct TriggerDetail {
    QString name;
    QStringList events; // "INSERT", "UPDATE", "DELETE", in that order
    bool insteadOf = false;
    bool disabled = false;
    bool encrypted = false; // the server withholds its source
    QString source;
    QString description;
    static auto tied(const TriggerDetail& r) { return std::tie(r.name, r.events, r.insteadOf, r.disabled, r.encrypted, r.source, r.description); }
    friend bool operator==(const TriggerDetail& a, const TriggerDetail& b) { return tied(a) == tied(b); }
};

struct CheckDetail {
    QString name;
    QString expression;
    bool disabled = false;
    bool notTrusted = false; // rows were not checked when it was made or enabled
    QString description;
    static auto tied(const CheckDetail& r) { return std::tie(r.name, r.expression, r.disabled, r.notTrusted, r.description); }
    friend bool operator==(const CheckDetail& a, const CheckDetail& b) { return tied(a) == tied(b); }
};

struct IndexDetail {
    QString name;
    bool primaryKey = false;
    bool uniqueConstraint = false; // a UNIQUE constraint, not only an index
    bool unique = false;
    bool clustered = false;
    QString filter; // empty: not filtered
    QStringList columns;  // key columns in key order
    QStringList included; // included columns
    QString description;  // of a unique constraint
    static auto tied(const IndexDetail& r) { return std::tie(r.name, r.primaryKey, r.uniqueConstraint, r.unique, r.clustered, r.filter, r.columns, r.included, r.description); }
    friend bool operator==(const IndexDetail& a, const IndexDetail& b) { return tied(a) == tied(b); }
};

// A computed column (its expression) or an identity column (seed and
// increment as the server gives them).
struct ColumnDetail {
    QString column;
    QString computed;
    bool persisted = false;
    bool identity = false;
    QString seed, increment;
    static auto tied(const ColumnDetail& r) { return std::tie(r.column, r.computed, r.persisted, r.identity, r.seed, r.increment); }
    friend bool operator==(const ColumnDetail& a, const ColumnDetail& b) { return tied(a) == tied(b); }
};

// An object another one references or is referenced by.  A trigger names
// the table or view it belongs to.
struct ObjectRef {
    QString schema;
    QString name;
    QString type;   // the server's type code: "U", "V", "P", "FN", "IF", "TF", "TR", …
    QString parent; // of a trigger: its table or view
    static auto tied(const ObjectRef& r) { return std::tie(r.schema, r.name, r.type, r.parent); }
    friend bool operator==(const ObjectRef& a, const ObjectRef& b) { return tied(a) == tied(b); }
    friend bool operator<(const ObjectRef& a, const ObjectRef& b) {
        const int s = a.schema.compare(b.schema, Qt::CaseInsensitive);
        if (s != 0)
            return s < 0;
        const int n = a.name.compare(b.name, Qt::CaseInsensitive);
        return n != 0 ? n < 0 : a.type < b.type;
    }
};

struct ObjectDetails {
    // Tables and views.
    QList<TriggerDetail> triggers;
    QList<CheckDetail> checks;
    QList<IndexDetail> indexes;
    QList<ColumnDetail> columns;
    // Row count and reserved space; -1 where the server did not tell.
    qint64 rows = -1;
    qint64 reservedKB = -1;
    // Views and routines: the definition as stored.
    bool hasSource = false;
    bool encrypted = false;
    QString source;
    // Sorted by schema, name.
    QList<ObjectRef> uses, usedBy;

    static auto tied(const ObjectDetails& r) { return std::tie(r.triggers, r.checks, r.indexes, r.columns, r.rows, r.reservedKB, r.hasSource, r.encrypted, r.source, r.uses, r.usedBy); }
    friend bool operator==(const ObjectDetails& a, const ObjectDetails& b) { return tied(a) == tied(b); }
    friend bool operator!=(const ObjectDetails& a, const ObjectDetails& b) { return !(a == b); }
};

// What a reference is called on a page: "table", "view", "procedure",
// "function", "trigger", or the code itself for other types.
QString referenceKindName(const QString& typeCode);

// The details as a snapshot stores them; only what is there is written.
QJsonObject detailsToJson(const ObjectDetails& details);
// Reads them back; throws Error naming `place` and the key at fault.
ObjectDetails detailsFromJson(const QJsonObject& json, const QString& place,
                              const QString& file);

} // namespace dox
