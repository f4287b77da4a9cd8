/*
 * Writes data dictionary records to an .xlsx file in a temporary folder through libxlsxwriter and
 * hands back its bytes. The calls have an order: beginSchema opens a sheet, add appends rows to
 * it, and finish, called once and last, fills the overview and closes the file. All of them work
 * on one Book, which holds the open sheet, its next free row and the running counts that the
 * overview shows at the end. A libxlsxwriter error in writing a cell or closing the file becomes
 * an Error.
 */
#include "publish/DictionaryWorkbook.h"

#include "Error.h"
#include "publish/DataDictionary.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <xlsxwriter.h>

namespace dox {

namespace {

constexpr int kCellLimit = 32767; // characters a cell holds
// The workbook's creation date, fixed so that the same records give the
// same file and a publish rewrites it only when they change.
constexpr time_t kCreated = 946684800; // 2000-01-01

struct Schema {
    QString name, sheet;
    int objects = 0, columns = 0, parameters = 0;
    QString lastObject;
};

} // namespace

// `row` is the next free row of `sheet`, and `sheet` is null while no schema is open. `workbook`
// is null once finish() has closed it, which tells the destructor there is nothing left to close.
struct DictionaryWorkbook::Book {
    QTemporaryDir dir;
    QString path;
    lxw_workbook* workbook = nullptr;
    lxw_worksheet* overview = nullptr;
    lxw_worksheet* sheet = nullptr; // the schema's, being written
    lxw_format* heading = nullptr;
    lxw_row_t row = 0;
    QList<Schema> schemas;
    // Excel compares sheet names without regard to case, so they are kept folded. The first
    // sheet's name is taken from the start: a schema called OVERVIEW gets "OVERVIEW (2)".
    QStringList taken{QStringLiteral("overview")};

    // Empty text is skipped unless a format comes with it. Text over the limit keeps 32766
    // characters and an ellipsis, 32767 in all.
    void write(lxw_worksheet* to, lxw_row_t r, lxw_col_t c, const QString& text, lxw_format* format = nullptr) {
        if (text.isEmpty() && !format)
            return;
        const QByteArray bytes = (text.size() > kCellLimit ? text.left(kCellLimit - 1) + QChar(0x2026) : text).toUtf8();
        check(worksheet_write_string(to, r, c, bytes.constData(), format));
    }
    void header(lxw_worksheet* to, const QStringList& captions, const QList<double>& widths) {
        for (int c = 0; c < captions.size(); ++c) {
            write(to, 0, lxw_col_t(c), captions.at(c), heading);
            worksheet_set_column(to, lxw_col_t(c), lxw_col_t(c), widths.value(c, 12), nullptr);
        }
        worksheet_freeze_panes(to, 1, 0);
    }
    void check(lxw_error error) const {
        if (error != LXW_NO_ERROR)
            throw Error(QStringLiteral("Cannot write the workbook: %1.").arg(QString::fromUtf8(lxw_strerror(error))));
    }
    // Rows 0 to row - 1 are written by now, so the filter spans the header and every record.
    void closeSheet() {
        if (sheet && row > 0)
            worksheet_autofilter(sheet, 0, 0, row - 1, lxw_col_t(dataDictionaryHeader().size() - 1));
        sheet = nullptr;
    }
};

QString DictionaryWorkbook::sheetName(const QString& name, const QStringList& taken) {
    static const QRegularExpression refused(QStringLiteral("[\\[\\]:*?/\\\\]"));
    QString base = QString(name).replace(refused, QStringLiteral("_"));
    while (base.startsWith(QLatin1Char('\'')))
        base.remove(0, 1);
    if (base.isEmpty())
        base = QStringLiteral("_");
    QString out = base.left(31);
    // Each try cuts the base to leave room for its suffix: 27 characters before " (2)", 26 before
    // " (10)". Excel also refuses an apostrophe at the end, and a suffix cures that too: Bob'
    // becomes "Bob' (2)".
    for (int n = 2; taken.contains(out.toCaseFolded()) || out.endsWith(QLatin1Char('\'')); ++n) {
        const QString suffix = QStringLiteral(" (%1)").arg(n);
        out = base.left(31 - suffix.size()) + suffix;
    }
    return out;
}

DictionaryWorkbook::DictionaryWorkbook() : m_book(std::make_unique<Book>()) {
    Book& b = *m_book;
    if (!b.dir.isValid())
        throw Error(QStringLiteral("Cannot make a temporary folder for the workbook."));
    b.path = b.dir.filePath(QStringLiteral("dictionary.xlsx"));
    const QByteArray path = QFile::encodeName(b.path);
    const QByteArray tmp = QFile::encodeName(b.dir.path());
    lxw_workbook_options options{};
    // In this mode libxlsxwriter holds only the current row in memory, so the rows of a sheet have
    // to be written from top to bottom.
    options.constant_memory = LXW_TRUE;
    options.tmpdir = const_cast<char*>(tmp.constData());
    b.workbook = workbook_new_opt(path.constData(), &options);
    if (!b.workbook)
        throw Error(QStringLiteral("Cannot begin the workbook."));
    lxw_doc_properties properties{};
    properties.title = const_cast<char*>("Data dictionary");
    properties.created = kCreated;
    workbook_set_properties(b.workbook, &properties);
    b.heading = workbook_add_format(b.workbook);
    format_set_bold(b.heading);
    b.overview = workbook_add_worksheet(b.workbook, "Overview");
    b.header(b.overview, {QStringLiteral("Schema"), QStringLiteral("Sheet"), QStringLiteral("Objects"),
                          QStringLiteral("Columns"), QStringLiteral("Parameters")},
             {20, 24, 10, 10, 12});
}

DictionaryWorkbook::~DictionaryWorkbook() {
    if (m_book->workbook)
        workbook_close(m_book->workbook); // unfinished: the temporary file goes with its folder
}

void DictionaryWorkbook::beginSchema(const QString& schema) {
    Book& b = *m_book;
    b.closeSheet();
    Schema s;
    s.name = schema;
    s.sheet = sheetName(schema, b.taken);
    b.taken << s.sheet.toCaseFolded();
    const QByteArray name = s.sheet.toUtf8();
    b.sheet = workbook_add_worksheet(b.workbook, name.constData());
    if (!b.sheet)
        throw Error(QStringLiteral("Cannot add the sheet \"%1\" to the workbook.").arg(s.sheet));
    b.header(b.sheet, dataDictionaryHeader(), {12, 24, 12, 12, 9, 24, 18, 9, 11, 24, 8, 16, 10, 60});
    b.row = 1;
    b.schemas << s;
}

void DictionaryWorkbook::add(const DictionaryRecord& record) {
    Book& b = *m_book;
    if (!b.sheet)
        throw Error(QStringLiteral("A record of the workbook came before its schema."));
    const QStringList fields = record.fields();
    for (int c = 0; c < fields.size(); ++c)
        b.write(b.sheet, b.row, lxw_col_t(c), fields.at(c));
    ++b.row;
    Schema& s = b.schemas.last();
    // Objects are counted by a change of name, so the records of one object must come together.
    // Testing for 0 lets the first record count whatever its name is.
    if (record.object != s.lastObject || s.objects == 0) {
        ++s.objects;
        s.lastObject = record.object;
    }
    // Whatever is not a column counts as a parameter, a function's result included.
    ++(record.memberType == QLatin1String("column") ? s.columns : s.parameters);
}

QByteArray DictionaryWorkbook::finish() {
    Book& b = *m_book;
    b.closeSheet();
    lxw_row_t row = 1;
    for (const Schema& s : b.schemas) {
        b.write(b.overview, row, 0, s.name);
        b.write(b.overview, row, 1, s.sheet);
        int column = 2;
        for (const int n : {s.objects, s.columns, s.parameters})
            b.check(worksheet_write_number(b.overview, row, lxw_col_t(column++), n, nullptr));
        ++row;
    }
    const lxw_error closed = workbook_close(b.workbook);
    // workbook_close frees the workbook even when it fails, so the pointer is cleared before check
    // can throw; otherwise the destructor would close it a second time.
    b.workbook = nullptr;
    b.check(closed);
    QFile file(b.path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Cannot read the workbook written to \"%1\".").arg(b.path));
    return file.readAll();
}

} // namespace dox
