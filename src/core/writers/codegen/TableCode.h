#pragma once

#include "db/Catalogue.h"

#include <QHash>
#include <QSet>
#include <QStringList>

namespace dox {

// Pascal client code and SQL statements for one table or view.

// Pascal type and value placeholder of a column's data type code; a
// placeholder that names a parameter names `parameter` (":parameter").
QString pascalType(int dataType);
QString valuePlaceholder(int dataType, const QString& parameter);

// "[name]" with every "]" inside doubled.
QString bracketed(const QString& name);
// A Pascal string literal's content: every "'" doubled.
QString pascalText(const QString& text);

// Pascal identifiers made from database names.  `pascalName`: every
// character but ASCII letters, digits and "_" becomes "_", and a leading
// digit gets a "_" before it; a valid identifier stays as it is.
// `pascalStandalone`: a name used on its own, with the "&" escape when it
// is a reserved word.  `pascalMemberNames`: the names of one record's or
// interface's members, later repeats (case ignored, as Pascal compares)
// numbered "_2", "_3", …, so that no member, nor its getter "Get_" or
// setter "Set_", repeats another member's name.
QString pascalName(const QString& name);
QString pascalStandalone(const QString& name);
QStringList pascalMemberNames(const QList<ColumnRow>& columns);

// The names one code pane declares at the top level.
class PascalUnit {
public:
    // `prefix` + `name` made a valid identifier, numbered "_2", "_3", … when
    // the pane declares it already (case ignored), escaped when reserved.
    QString declare(const QString& prefix, const QString& name);

private:
    QSet<QString> m_names; // lower-cased
};

// A new GUID as "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
QString NewGuidText();

// What one table's statements are made of, for the SQL pane and for the
// Pascal constants alike.
struct TableStatements {
    QString table;
    QString object;                      // [schema].[table]
    bool hasColumns = false;             // a synonym has none
    QStringList cl;                      // "column=placeholder", in column order
    QStringList inserted;                // the entries an insert gives: not those the server fills
    QStringList updated;                 // the entries an update sets: neither the key nor those
    QHash<QString, QString> parameterOf; // a column's parameter name (its Pascal member's)
    QString byPlaceholder, byParameter;  // the key's condition; empty without a key
};
TableStatements tableStatements(const QString& schema, const QString& table,
                                const QList<ColumnRow>& columns, const QStringList& indexEntries);

// The Pascal interface of one table, as its parts are written.
struct TableCode {
    PascalUnit& unit;
    QStringList pl;         // property lines
    QStringList constLines; // the constants, written after the interface
};

void WriteRecordType(QStringList& code, PascalUnit& unit, const QString& database,
                     const QString& table, const QList<ColumnRow>& columns);
void WriteInterfaceHead(QStringList& code, PascalUnit& unit, const QString& database,
                        const QString& table);
// The SQL pane's statements of the table.
void WriteTableStatements(QStringList& sql, const TableStatements& statements);
// The same statements as Pascal constants, declared in the unit.
void WriteStatementConstants(TableCode& state, const TableStatements& statements);
// `member`: the column's name among pascalMemberNames.
void WriteColumnAccessors(QStringList& code, TableCode& state, const QString& member,
                          const QString& type);
void WriteInterfaceTail(QStringList& code, TableCode& state);

} // namespace dox
