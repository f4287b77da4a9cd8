#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

namespace dox {

struct DictionaryRecord;

// The data dictionary as a spreadsheet workbook (.xlsx) to hand out: an
// "Overview" sheet with a row per schema (its sheet, objects, columns,
// parameters) and a sheet per schema with the dictionary's records under
// their header, which stays in view and filters.  Cells are text, never
// formulas.  Rows go to disk as they come (a temporary file), so a large
// schema is not held; the same records give the same bytes.
class DictionaryWorkbook {
public:
    DictionaryWorkbook(); // throws Error when the workbook cannot be begun
    ~DictionaryWorkbook();
    DictionaryWorkbook(const DictionaryWorkbook&) = delete;
    DictionaryWorkbook& operator=(const DictionaryWorkbook&) = delete;

    // The records that follow are the schema's; each record comes after
    // its schema began.
    void beginSchema(const QString& schema);
    void add(const DictionaryRecord& record);
    // The workbook's bytes; throws Error when it cannot be written.
    QByteArray finish();

    // A sheet name from `name`: without the characters sheets refuse,
    // at most 31 characters, and numbered " (2)", " (3)", … when
    // `taken` (case-folded) holds it already.
    static QString sheetName(const QString& name, const QStringList& taken);

private:
    struct Book;
    std::unique_ptr<Book> m_book;
};

} // namespace dox
