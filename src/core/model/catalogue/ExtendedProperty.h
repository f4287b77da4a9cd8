#pragma once

#include <QString>

namespace dox {

// How SQL Server keeps a description as an extended property.

// The level-1 type under which SQL Server keeps an object's properties:
// "table", "view", "synonym", "procedure" or "function", from the tree's
// kind and the object's kind text (a table node may be a synonym).
QString propertyLevelType(int kind, const QString& kindText);

// SQL Server keeps an extended property's value in at most 7,500 bytes:
// 3,750 characters of nvarchar text.
constexpr int kPropertyValueLimit = 7500;
// The bytes a description takes as a property's value: "@@" marks dropped,
// with `lineBreaks` each "\n" mark a CR LF, two bytes a UTF-16 unit.
int propertyValueBytes(const QString& description, bool lineBreaks);
// Why a value is not sent: "The description of dbo.Orders.Note is 8,998
// bytes; SQL Server keeps at most 7,500 bytes in an extended property."
QString tooLongForProperty(const QString& what, int bytes);

} // namespace dox
