#pragma once

#include <QByteArray>
#include <QStringList>

namespace dox {

struct ModelObject;

// The data dictionary as CSV (RFC 4180: every field quoted, records ending
// in CR LF, UTF-8 with a byte-order mark so spreadsheets read it as such):
// one record per column of a table or view and per parameter of a routine
// (a function's result as a "result" member).
class DataDictionary {
public:
    DataDictionary();
    // Adds the object's members: their type, nullability, keys, default
    // and description (resolved, line breaks as breaks, link marks dropped).
    void add(const QString& schema, const ModelObject& object);
    QByteArray csv() const;

private:
    QStringList m_records;
};

// A field as CSV quotes it.  A text a spreadsheet would take for a formula
// (starting with "=", "+", "-", "@", a tab or a CR) gets a leading "'", so
// opening the file never runs what a name or description holds.
QString csvField(const QString& text);

} // namespace dox
