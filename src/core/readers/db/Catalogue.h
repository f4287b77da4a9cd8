#pragma once

#include "db/ObjectDetails.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <tuple>

namespace dox {

// The extended property that holds descriptions unless another is chosen.
inline QString defaultDescriptionProperty() { return QStringLiteral("MS_Description"); }
// `name`, or the default property for an empty name.
inline QString descriptionPropertyOr(const QString& name) {
    return name.isEmpty() ? defaultDescriptionProperty() : name;
}

// Client codes of the catalogue rows.
namespace codes {
// Index type.
constexpr int IndexSecondary = 0, IndexUnique = 1, IndexPrimaryKey = 2;
// Argument direction.
constexpr int ParamUnknown = 0, ParamInput = 1, ParamOutput = 2, ParamInputOutput = 3,
              ParamResult = 4;
// Attribute bits.  A column the server fills itself: identity (AutoInc), row
// version, computed (Calculated).
constexpr int AttrAllowsNull = 2, AttrAutoInc = 32, AttrHasDefault = 128, AttrRowVersion = 256,
              AttrCalculated = 1024;
// Data types.
constexpr int TypeUnknown = 0, TypeBoolean = 1, TypeInt8 = 2, TypeInt16 = 3, TypeInt32 = 4,
              TypeInt64 = 5, TypeUInt8 = 6, TypeUInt16 = 7, TypeUInt32 = 8, TypeUInt64 = 9,
              TypeSingle = 10, TypeDouble = 11, TypeExtended = 12, TypeCurrency = 13,
              TypeBCD = 14, TypeFmtBCD = 15, TypeDateTime = 16, TypeTime = 17, TypeDate = 18,
              TypeTimeStamp = 19, TypeAnsiString = 23, TypeWideString = 24, TypeByteString = 25,
              TypeBlob = 26, TypeMemo = 27, TypeWideMemo = 28, TypeXML = 29, TypeGUID = 39,
              TypeObject = 40;
} // namespace codes

struct ColumnRow;
// Whether the server fills the column itself, so that INSERT and UPDATE
// leave it out: an identity, a computed or a row-version column.
bool serverFilled(const ColumnRow& column);

struct ColumnRow {
    QString COLUMN_NAME;
    int COLUMN_POSITION = 0;
    int COLUMN_DATATYPE = 0;
    QString COLUMN_TYPENAME;
    int COLUMN_ATTRIBUTES = 0;
    int COLUMN_PRECISION = 0;
    int COLUMN_SCALE = 0;
    int COLUMN_LENGTH = 0;
    static auto tied(const ColumnRow& r) { return std::tie(r.COLUMN_NAME, r.COLUMN_POSITION, r.COLUMN_DATATYPE, r.COLUMN_TYPENAME, r.COLUMN_ATTRIBUTES, r.COLUMN_PRECISION, r.COLUMN_SCALE, r.COLUMN_LENGTH); }
    friend bool operator==(const ColumnRow& a, const ColumnRow& b) { return tied(a) == tied(b); }
};

struct IndexRow {
    QString INDEX_NAME;
    int INDEX_TYPE = codes::IndexSecondary;
    QStringList fields; // in key order, without included columns
    static auto tied(const IndexRow& r) { return std::tie(r.INDEX_NAME, r.INDEX_TYPE, r.fields); }
    friend bool operator==(const IndexRow& a, const IndexRow& b) { return tied(a) == tied(b); }
};

struct ForeignKeyField {
    QString COLUMN_NAME;
    QString PKEY_COLUMN_NAME;
    static auto tied(const ForeignKeyField& r) { return std::tie(r.COLUMN_NAME, r.PKEY_COLUMN_NAME); }
    friend bool operator==(const ForeignKeyField& a, const ForeignKeyField& b) { return tied(a) == tied(b); }
};

struct ForeignKeyRow {
    QString FKEY_NAME;
    QString PKEY_TABLE_NAME;
    QList<ForeignKeyField> fields; // in constraint column order
    QString PKEY_SCHEMA_NAME;      // the referenced table's schema when not the key's own
    // False for a relation the database does not declare (a team keeps it
    // in the description file).
    bool declared = true;
    // The server does not rely on it: created or enabled WITH NOCHECK, or
    // disabled.
    bool notTrusted = false;
    // The referenced table as the key's schema sees it: its name, or
    // schema.name when it is in another schema.
    QString referencedTable() const {
        return PKEY_SCHEMA_NAME.isEmpty() ? PKEY_TABLE_NAME
                                          : PKEY_SCHEMA_NAME + QLatin1Char('.') + PKEY_TABLE_NAME;
    }
    static auto tied(const ForeignKeyRow& r) {
        return std::tie(r.FKEY_NAME, r.PKEY_TABLE_NAME, r.fields, r.PKEY_SCHEMA_NAME, r.declared, r.notTrusted);
    }
    friend bool operator==(const ForeignKeyRow& a, const ForeignKeyRow& b) { return tied(a) == tied(b); }
};

struct RoutineRow {
    QString SPECIFIC_NAME;
    QString ROUTINE_TYPE; // "PROCEDURE" or "FUNCTION"
    static auto tied(const RoutineRow& r) { return std::tie(r.SPECIFIC_NAME, r.ROUTINE_TYPE); }
    friend bool operator==(const RoutineRow& a, const RoutineRow& b) { return tied(a) == tied(b); }
};

struct ArgumentRow {
    QString PARAM_NAME;
    int PARAM_POSITION = 0; // parameter_id + 1; the result row has 1
    int PARAM_TYPE = codes::ParamUnknown;
    int PARAM_DATATYPE = 0;
    QString PARAM_TYPENAME;
    int PARAM_PRECISION = 0;
    int PARAM_SCALE = 0;
    int PARAM_LENGTH = 0;
    int PARAM_ATTRIBUTES = 0;
    static auto tied(const ArgumentRow& r) { return std::tie(r.PARAM_NAME, r.PARAM_POSITION, r.PARAM_TYPE, r.PARAM_DATATYPE, r.PARAM_TYPENAME, r.PARAM_PRECISION, r.PARAM_SCALE, r.PARAM_LENGTH, r.PARAM_ATTRIBUTES); }
    friend bool operator==(const ArgumentRow& a, const ArgumentRow& b) { return tied(a) == tied(b); }
};

enum class ObjectKind { TablesAndSynonyms, Views };

// Descriptions keyed by name, compared without regard to case by the caller.
using DescriptionMap = QHash<QString, QString>;

// A live server that can store descriptions as extended properties.
class DescriptionStore {
public:
    virtual ~DescriptionStore() = default;
    // Whether the server stores extended properties of parameters (some
    // refuse them). `levelType`: "procedure" or "function".
    virtual bool storesParameterProperties(const QString& schema, const QString& levelType,
                                           const QString& routine, const QString& parameter) = 0;
    // Runs a statement, its rows read and dropped.
    virtual void execute(const QString& sql) = 0;
};

// Where a snapshot was taken.
struct SnapshotOrigin {
    QString server, database;
};

// Everything the program asks of a database.  Every call that names an
// object takes its schema: objects are always resolved in that schema.
// Each call reads its results whole before it returns, so no two result sets
// are ever open at once.  Failures throw Error with the client's or the
// server's message text.  Descriptions are the property value as text with
// every CR LF turned into the two characters "\n"; none gives empty text.
class Catalogue {
public:
    virtual ~Catalogue() = default;

    virtual QStringList schemas() = 0;
    // Bare names.
    virtual QStringList objectNames(const QString& schema, ObjectKind kind) = 0;
    // In the server's order.
    virtual QList<RoutineRow> routines(const QString& schema) = 0;
    virtual QStringList keyColumns(const QString& schema, const QString& table) = 0;
    // The server's type_desc (USER_TABLE, VIEW, SQL_STORED_PROCEDURE, …);
    // empty when the object is unknown.
    virtual QString kindText(const QString& schema, const QString& object) = 0;
    // One row per index, ordered by name; no heap row.
    virtual QList<IndexRow> indexes(const QString& schema, const QString& table) = 0;
    // Ordered by name.
    virtual QList<ForeignKeyRow> foreignKeys(const QString& schema, const QString& table) = 0;
    // In column order.
    virtual QList<ColumnRow> columns(const QString& schema, const QString& object) = 0;
    // The result row first, then the parameters in order.
    virtual QList<ArgumentRow> arguments(const QString& schema, const QString& routine) = 0;

    // Descriptions held in the extended property `property`.
    // Object name -> description, for every object of the schema.
    virtual DescriptionMap objectDescriptions(const QString& schema, const QString& property) = 0;
    // Column name -> description.
    virtual DescriptionMap columnDescriptions(const QString& schema, const QString& object,
                                              const QString& property) = 0;
    // Parameter number (minor_id: PARAM_POSITION - 1) -> description.
    virtual QHash<int, QString> parameterDescriptions(const QString& schema, const QString& routine,
                                                 const QString& property) = 0;
    // Column name -> default definition as the server gives it, e.g. "((0))".
    virtual DescriptionMap columnDefaults(const QString& schema, const QString& table) = 0;

    // A run is about to ask for the details of `objects` of one schema, with
    // descriptions in `property`: a catalogue may read them all at once now
    // and answer from what it read until `endBatch`.  Answers stay the same
    // either way.
    virtual void beginBatch(const QString& /*schema*/, const QString& /*property*/,
                            const QStringList& /*objects*/) {}
    virtual void endBatch() {}
    // While `on`, descriptions and defaults come as the server stores them,
    // their line breaks unmarked (a snapshot keeps them so); otherwise
    // marked by markLineBreaks.  Catalogues that cannot tell keep marking.
    virtual void keepLineBreaks(bool /*on*/) {}

    // Whether runs want the details of objects (triggers, constraints, index
    // options, size, source, dependencies): a live catalogue then reads them
    // with each batch, a fixed number of statements per schema.
    virtual void readDetails(bool /*on*/) {}
    // The details of a table, view or routine; none where the catalogue does
    // not know them (a snapshot written before they were kept, or a live
    // catalogue not asked to read them).  Descriptions in them are marked as
    // the others are.
    virtual std::optional<ObjectDetails> details(const QString& /*schema*/,
                                                 const QString& /*object*/) {
        return std::nullopt;
    }

    // What a catalogue can do beside reading.  The server behind a live
    // catalogue stores descriptions; a snapshot knows where it was taken.
    virtual DescriptionStore* descriptionStore() { return nullptr; }
    virtual std::optional<SnapshotOrigin> snapshotOrigin() const { return std::nullopt; }
    // Off: every part is read per object instead of schema-wide (for
    // comparison); catalogues without schema-wide reads ignore it.
    virtual void setSetBased(bool /*on*/) {}

    // Database information; a property the server gives as null is empty.
    virtual QString databaseCollation(const QString& database) = 0;
    virtual QString databaseStatus(const QString& database) = 0;
    virtual QString serverVersion() = 0;

    // What the reads could not do and went on without since the last call
    // (an object whose details its name does not reach, say), one message
    // each.
    QStringList takeWarnings() { return std::exchange(m_warnings, {}); }

protected:
    void warn(const QString& text) { m_warnings << text; }

private:
    QStringList m_warnings;
};

// The line-break mark of descriptions: every line break (CR LF, a lone LF,
// a lone CR) becomes the two characters "\n", so a description is always one
// line.  Text already marked stays as it is.
inline QString markLineBreaks(QString text) {
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\\n"))
        .replace(QLatin1Char('\r'), QStringLiteral("\\n"))
        .replace(QLatin1Char('\n'), QStringLiteral("\\n"));
}
// The other way: every "\n" mark (either letter case) becomes `lineBreak`.
inline QString unmarkLineBreaks(QString text, const QString& lineBreak = QStringLiteral("\n")) {
    return text.replace(QStringLiteral("\\n"), lineBreak, Qt::CaseInsensitive);
}

} // namespace dox
