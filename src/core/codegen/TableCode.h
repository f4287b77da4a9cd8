#pragma once

#include "db/Catalogue.h"

#include <QStringList>

namespace dox {

// Pascal client code and SQL statements for one table or view.

// Pascal type and value placeholder of a column's data type code.
QString pascalType(int dataType);
QString valuePlaceholder(int dataType, const QString& column);

// "[name]" with every "]" inside doubled.
QString bracketed(const QString& name);
// A Pascal string literal's content: every "'" doubled.
QString pascalText(const QString& text);

// A new GUID as "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
QString NewGuidText();

// The state that passes from one operation to the next for one table.
struct TableCode {
    QStringList cl;         // "column=placeholder", in column order
    QStringList pkl;        // key columns, from the primary-key index entry
    QStringList pl;         // property lines
    QStringList constLines; // the constant section
};

void WriteRecordType(QStringList& code, const QString& database, const QString& table,
                     const QList<ColumnRow>& columns);
void WriteInterfaceHead(QStringList& code, const QString& database, const QString& table);
void WriteTableStatements(QStringList& sql, TableCode& state, const QString& schema,
                          const QString& table, const QList<ColumnRow>& columns,
                          const QStringList& indexEntries);
void WriteColumnAccessors(QStringList& code, TableCode& state, const QString& column,
                          const QString& type);
void WriteInterfaceTail(QStringList& code, const TableCode& state);

} // namespace dox
