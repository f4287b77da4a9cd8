#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

namespace dox {

struct ModelObject;

// The data dictionary: a record per column of a table or view and per
// parameter of a routine (a function's result as a "result" member).

// One column or parameter.  Defaults and descriptions (resolved) are plain
// text: line breaks as breaks, link marks dropped; flags are "yes" or empty.
struct DictionaryRecord {
    QString schema, object, objectType, memberType, position, member, type, nullable, primaryKey,
        foreignKey /* what its keys reference */, unique, defaultText, direction, description;
    // The fields in the order of dataDictionaryHeader().
    QStringList fields() const;
    // As the site's dictionary pages show it after its object (see
    // dictionaryCaptions): the member, its kind ("column", "parameter (in)",
    // "result"), type, nullable, keys ("PK, FK dbo.Customers.Id, UQ"),
    // default and description.
    QStringList cells() const;
};

// Schema, Object, Object type, Member type, Position, Member, Type,
// Nullable, Primary key, Foreign key, Unique, Default, Direction,
// Description.
QStringList dataDictionaryHeader();
QStringList dictionaryCaptions();
QList<DictionaryRecord> dataDictionaryRecords(const QString& schema, const ModelObject& object);
// How many records the object has, without making them.
qsizetype dataDictionaryRecordCount(const ModelObject& object);

// A field as CSV quotes it.  A text a spreadsheet would take for a formula
// (starting with "=", "+", "-", "@", a tab or a CR) gets a leading "'", so
// opening the file never runs what a name or description holds.
QString csvField(const QString& text);
QString csvRecord(const QStringList& fields);
// Records as a CSV file (RFC 4180: every field quoted, records ending in CR
// LF), UTF-8 with a byte-order mark so spreadsheets read it as such.
QByteArray csvFile(const QStringList& records);

} // namespace dox
