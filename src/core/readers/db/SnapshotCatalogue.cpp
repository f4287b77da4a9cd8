/*
 * Loads a JSON catalogue file into memory, answers catalogue questions from it without a server,
 * and writes such files from another Catalogue. The constructor does all the reading and checking:
 * Reader turns JSON values into rows and throws an Error naming the place of a fault, and the
 * resulting Snapshot is not changed afterwards. A file is first read in pieces, as a skeleton plus
 * objects cut out of it, and again as one document if the pieces do not fit. Queries then find a
 * schema by scanning and an object through the hashes SnapSchema::index() builds, which must run
 * once the lists are complete. writeSnapshot() goes the other way, using the same field tables as
 * the reader so that both sides agree on the keys.
 */
#include "SnapshotCatalogue.h"

#include "Error.h"
#include "SnapshotCut.h"

#include <optional>
#include <utility>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace dox {

namespace {

// Written as `format` and compared exactly when reading, so a JSON file of another kind is refused
// before its schemas are looked at.
const QString kFormat = QStringLiteral("doxtera-catalogue");
// The reader accepts this number alone. Raising it makes files already written unreadable, so an
// addition that may be absent, as `details` may, is better kept under the same version.
constexpr int kVersion = 1;

// Property name -> text.  Property names match without regard to case.
using Descriptions = QList<QPair<QString, QString>>;

// Gives the first match in list order, or a null string. Callers test with isEmpty(), so a
// property stored with an empty text counts the same as one that is absent.
QString describe(const Descriptions& d, const QString& property) {
    for (const auto& [name, text] : d)
        if (name.compare(property, Qt::CaseInsensitive) == 0)
            return text;
    return QString();
}

// The default and the descriptions already have their line breaks marked when they are stored
// here, so queries hand them out as they are.
struct SnapColumn {
    ColumnRow row;
    QString defaultDefinition;
    Descriptions descriptions;
};

// Descriptions stay beside the row rather than in it, because ArgumentRow is returned by itself
// from arguments().
struct SnapArgument {
    ArgumentRow row;
    Descriptions descriptions;
};

// One type serves tables, views and routines. readTable() and readRoutine() each fill their own
// part and leave the other empty, so asking a routine for its columns would give an empty list and
// not a failure.
struct SnapObject {
    QString name;
    QString typeDesc;
    Descriptions descriptions;
    // Tables and views.
    QStringList keyColumns;
    QList<SnapColumn> columns;
    QList<IndexRow> indexes;
    QList<ForeignKeyRow> foreignKeys;
    // Routines.
    QString routineType;
    QList<SnapArgument> arguments;
    // Triggers, constraints, source, dependencies: snapshots written before
    // they were kept have none.
    std::optional<ObjectDetails> details;
};

// Names compare without regard to case; a hash key of a name is its case
// folded form, so that lookups take the same time for 10 objects as for
// 10,000.
QString nameKey(const QString& name) { return name.toCaseFolded(); }

// The hashes hold plain pointers to elements of this schema's own lists. Once index() has run,
// adding to, removing from or reordering those lists would leave the pointers dangling.
struct SnapSchema {
    QString name;
    QList<SnapObject> tables, views, routines;
    // The first table or view of each name (tables first), and the first
    // routine.
    QHash<QString, const SnapObject*> relations, routineIndex;
    // Objects whose names differ from an earlier one's only in case (a
    // database of a case-sensitive collation may hold `Data` and `DATA`),
    // by their exact names.
    QHash<QString, const SnapObject*> relationTwins, routineTwins;

    // Must run after the three lists are filled, and once per schema. It copies no objects, it
    // only records where they are.
    void index() {
        const auto add = [](QHash<QString, const SnapObject*>& into,
                            QHash<QString, const SnapObject*>& twins, const SnapObject& o) {
            // With `Data`, `DATA` and `data` read in that order, all three share one key. `Data`
            // takes the main hash and the other two go to the twins under their exact spelling. An
            // exact repeat of an earlier name is not recorded, so the earlier object keeps
            // answering.
            const QString key = nameKey(o.name);
            const SnapObject* first = into.value(key);
            if (!first)
                into.insert(key, &o);
            else if (first->name != o.name && !twins.contains(o.name))
                twins.insert(o.name, &o);
        };
        // Tables go in before views, which is what gives a table precedence over a view of the
        // same name.
        for (const auto* list : {&tables, &views})
            for (const SnapObject& o : *list)
                add(relations, relationTwins, o);
        for (const SnapObject& o : routines)
            add(routineIndex, routineTwins, o);
    }
    // The object of that name: spelt so, else the first without regard to case.
    const SnapObject* find(const QString& name, bool routine) const {
        // A missing key yields a null pointer, which is also the result for an unknown name.
        const SnapObject* first = (routine ? routineIndex : relations).value(nameKey(name));
        // Twins are consulted only when the spelling differs from the first object's. With `Data`
        // and `DATA` stored, `DATA` finds its twin, while `dAtA` has none and falls back to
        // `Data`.
        if (first && first->name != name)
            if (const SnapObject* twin = (routine ? routineTwins : relationTwins).value(name))
                return twin;
        return first;
    }
};

// The number and text fields of the column and argument rows, declared once
// for reading and writing.  COLUMN_NAME and COLUMN_POSITION are handled apart:
// the name is required and the position is the column's place in the file.
template <class Row> struct Field {
    // The JSON key. Each entry sets exactly one of the two member pointers below: code using the
    // table tests `number` and otherwise goes through `text`, so an entry with neither would
    // dereference a null member pointer.
    const char* key;
    int Row::*number = nullptr;
    QString Row::*text = nullptr;
};
// The keys are part of the file format, so changing one loses that value from existing files: a
// missing key is read as 0 or an empty text, without an error. A field added here is both written
// and read with no other change.
const Field<ColumnRow> kColumnFields[] = {
    {"COLUMN_DATATYPE", &ColumnRow::COLUMN_DATATYPE},
    {"COLUMN_TYPENAME", nullptr, &ColumnRow::COLUMN_TYPENAME},
    {"COLUMN_ATTRIBUTES", &ColumnRow::COLUMN_ATTRIBUTES},
    {"COLUMN_PRECISION", &ColumnRow::COLUMN_PRECISION},
    {"COLUMN_SCALE", &ColumnRow::COLUMN_SCALE},
    {"COLUMN_LENGTH", &ColumnRow::COLUMN_LENGTH},
};
// Optional column keys, each one attribute bit: columns the server fills.
const std::pair<const char*, int> kColumnFlags[] = {
    {"identity", codes::AttrAutoInc},
    {"computed", codes::AttrCalculated},
    {"row_version", codes::AttrRowVersion},
};
// Unlike a column's, an argument's position is stored in the file and read back, not derived from
// its place in the array. The name is not required either, so an argument without one is accepted.
const Field<ArgumentRow> kArgumentFields[] = {
    {"PARAM_NAME", nullptr, &ArgumentRow::PARAM_NAME},
    {"PARAM_POSITION", &ArgumentRow::PARAM_POSITION},
    {"PARAM_TYPE", &ArgumentRow::PARAM_TYPE},
    {"PARAM_DATATYPE", &ArgumentRow::PARAM_DATATYPE},
    {"PARAM_TYPENAME", nullptr, &ArgumentRow::PARAM_TYPENAME},
    {"PARAM_PRECISION", &ArgumentRow::PARAM_PRECISION},
    {"PARAM_SCALE", &ArgumentRow::PARAM_SCALE},
    {"PARAM_LENGTH", &ArgumentRow::PARAM_LENGTH},
    {"PARAM_ATTRIBUTES", &ArgumentRow::PARAM_ATTRIBUTES},
};

// Writes every field, zeros and empty texts included. The array is taken by reference so that its
// length N is deduced and the loop cannot run past the table.
template <class Row, size_t N> void writeFields(const Row& row, const Field<Row> (&fields)[N],
                                                QJsonObject& o) {
    for (const auto& f : fields)
        o.insert(QLatin1String(f.key), f.number ? QJsonValue(row.*f.number) : QJsonValue(row.*f.text));
}

// Used for schema and database names, which are compared one by one. Object names go through
// nameKey() and the hashes instead.
bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Reads JSON values, naming the place of every fault.
class Reader {
public:
    // The file name is kept only to start each error message.
    explicit Reader(QString file) : m_file(std::move(file)) {}

    // Being noreturn, it lets the checks below go straight on to the conversion after a failed
    // test. A message reads like `file: schemas[0].name: missing`.
    [[noreturn]] void fail(const QString& place, const QString& what) const {
        throw Error(QStringLiteral("%1: %2: %3").arg(m_file, place, what));
    }
    // Takes the value itself rather than a parent and key, because it also serves array elements.
    // Absent values are therefore refused here, and callers for whom an object is optional test
    // for that first.
    QJsonObject object(const QJsonValue& v, const QString& place) const {
        if (!v.isObject())
            fail(place, QStringLiteral("expected an object"));
        return v.toObject();
    }
    // An absent key and an explicit null both mean an empty list, so hand-made files may leave out
    // lists they have no use for. Anything else that is not an array is an error.
    QJsonArray array(const QJsonObject& o, const QString& key, const QString& place) const {
        const QJsonValue v = o.value(key);
        if (v.isUndefined() || v.isNull())
            return {};
        if (!v.isArray())
            fail(at(place, key), QStringLiteral("expected an array"));
        return v.toArray();
    }
    // With `required` set, absent and null are faults, but an empty text still passes. Without it
    // they give a null string.
    QString text(const QJsonObject& o, const QString& key, const QString& place,
                 bool required = false) const {
        const QJsonValue v = o.value(key);
        if (v.isUndefined() || v.isNull()) {
            if (required)
                fail(at(place, key), QStringLiteral("missing"));
            return QString();
        }
        if (!v.isString())
            fail(at(place, key), QStringLiteral("expected a text"));
        return v.toString();
    }
    int number(const QJsonObject& o, const QString& key, const QString& place) const {
        const QJsonValue v = o.value(key);
        if (v.isUndefined() || v.isNull())
            return 0;
        // QJsonValue::toInt() gives 0 for a value that is not a whole number or does not fit an
        // int, so comparing it with the double catches both: 1.5 becomes 0, differs from 1.5 and
        // is refused, as is 3000000000.
        if (!v.isDouble() || v.toDouble() != double(v.toInt()))
            fail(at(place, key), QStringLiteral("expected a number"));
        return v.toInt();
    }
    bool flag(const QJsonObject& o, const QString& key, const QString& place) const {
        const QJsonValue v = o.value(key);
        if (v.isUndefined() || v.isNull())
            return false;
        if (!v.isBool())
            fail(at(place, key), QStringLiteral("expected true or false"));
        return v.toBool();
    }
    // Elements are stricter than the list itself: the list may be absent, but a null inside it is
    // refused, with its index in the message.
    QStringList texts(const QJsonObject& o, const QString& key, const QString& place) const {
        QStringList out;
        const QJsonArray a = array(o, key, place);
        for (int i = 0; i < a.size(); ++i) {
            if (!a.at(i).isString())
                fail(item(at(place, key), i), QStringLiteral("expected a text"));
            out << a.at(i).toString();
        }
        return out;
    }
    // Assigns every field in the table, so a key missing from the file overwrites the row's own
    // initial value with 0 or a null string.
    template <class Row, size_t N>
    void fields(const QJsonObject& o, const QString& place, const Field<Row> (&fields)[N],
                Row& row) const {
        for (const auto& f : fields) {
            const QString key = QLatin1String(f.key);
            if (f.number)
                row.*f.number = number(o, key, place);
            else
                row.*f.text = text(o, key, place);
        }
    }
    // Keeps the pairs as a list because describe() compares names without regard to case, which a
    // lookup by exact key could not do.
    Descriptions descriptions(const QJsonObject& o, const QString& place) const {
        Descriptions out;
        const QString p = at(place, QStringLiteral("descriptions"));
        const QJsonValue v = o.value(QStringLiteral("descriptions"));
        if (v.isUndefined() || v.isNull())
            return out;
        const QJsonObject d = object(v, p);
        for (auto it = d.begin(); it != d.end(); ++it) {
            if (!it.value().isString())
                fail(at(p, it.key()), QStringLiteral("expected a text"));
            // The file holds texts as the server stores them, so marking happens here, once.
            // Marking while writing as well would apply it twice.
            out.append({it.key(), markLineBreaks(it.value().toString())});
        }
        return out;
    }

    // At the top level the place is empty and the key stands alone. Otherwise the parts are joined
    // with a dot, so nested calls build paths such as
    // `schemas[0].tables[2].columns[1].COLUMN_NAME`.
    static QString at(const QString& place, const QString& key) {
        return place.isEmpty() ? key : place + QLatin1Char('.') + key;
    }
    // Indexes count from 0, as in the JSON array, while COLUMN_POSITION counts from 1: the column
    // at `columns[1]` has position 2.
    static QString item(const QString& place, int index) {
        return QStringLiteral("%1[%2]").arg(place).arg(index);
    }

private:
    QString m_file;
};

// Kept apart from readTable() and readRoutine() because the key is the same for all kinds of
// object.
void readDetailsKey(const Reader& r, const QString& file, const QJsonObject& o, const QString& place,
                 SnapObject& into) {
    // Only an absent key leaves the details unset, which callers see as std::nullopt. An explicit
    // null goes on to the object check and is refused there.
    const QJsonValue v = o.value(QStringLiteral("details"));
    if (v.isUndefined())
        return;
    into.details = detailsFromJson(r.object(v, Reader::at(place, QStringLiteral("details"))),
                                   Reader::at(place, QStringLiteral("details")), file);
}

// Reads views as well as tables, since both have the same shape in the file. The name is the only
// required key of the object itself; columns, indexes and foreign keys each require their own
// names.
SnapObject readTable(const Reader& r, const QJsonObject& o, const QString& place) {
    SnapObject t;
    t.name = r.text(o, QStringLiteral("name"), place, true);
    t.typeDesc = r.text(o, QStringLiteral("type_desc"), place);
    t.descriptions = r.descriptions(o, place);
    t.keyColumns = r.texts(o, QStringLiteral("key_columns"), place);
    const QJsonArray columns = r.array(o, QStringLiteral("columns"), place);
    t.columns.reserve(columns.size());
    const QString columnsPlace = Reader::at(place, QStringLiteral("columns"));
    for (int i = 0; i < columns.size(); ++i) {
        const QString p = Reader::item(columnsPlace, i);
        const QJsonObject c = r.object(columns.at(i), p);
        SnapColumn col;
        col.row.COLUMN_NAME = r.text(c, QStringLiteral("COLUMN_NAME"), p, true);
        // Reordering the `columns` array renumbers the columns, because any position written in
        // the file is not consulted.
        col.row.COLUMN_POSITION = i + 1;
        // Has to come before the flags: it assigns COLUMN_ATTRIBUTES outright and would wipe out
        // bits already set.
        r.fields(c, p, kColumnFields, col.row);
        // The flags only add bits. A file may give the whole number in COLUMN_ATTRIBUTES, just a
        // flag such as `identity`, or both; a false flag does not clear a bit the number already
        // has.
        for (const auto& [key, bit] : kColumnFlags)
            if (c.value(QLatin1String(key)).toBool())
                col.row.COLUMN_ATTRIBUTES |= bit;
        col.defaultDefinition = markLineBreaks(r.text(c, QStringLiteral("default"), p));
        col.descriptions = r.descriptions(c, p);
        t.columns << col;
    }
    const QJsonArray indexes = r.array(o, QStringLiteral("indexes"), place);
    for (int i = 0; i < indexes.size(); ++i) {
        const QString p = Reader::item(Reader::at(place, QStringLiteral("indexes")), i);
        const QJsonObject x = r.object(indexes.at(i), p);
        IndexRow idx;
        idx.INDEX_NAME = r.text(x, QStringLiteral("INDEX_NAME"), p, true);
        idx.INDEX_TYPE = r.number(x, QStringLiteral("INDEX_TYPE"), p);
        idx.fields = r.texts(x, QStringLiteral("fields"), p);
        t.indexes << idx;
    }
    const QJsonArray keys = r.array(o, QStringLiteral("foreign_keys"), place);
    for (int i = 0; i < keys.size(); ++i) {
        const QString p = Reader::item(Reader::at(place, QStringLiteral("foreign_keys")), i);
        const QJsonObject k = r.object(keys.at(i), p);
        ForeignKeyRow fk;
        fk.FKEY_NAME = r.text(k, QStringLiteral("FKEY_NAME"), p, true);
        fk.PKEY_TABLE_NAME = r.text(k, QStringLiteral("PKEY_TABLE_NAME"), p);
        fk.PKEY_SCHEMA_NAME = r.text(k, QStringLiteral("PKEY_SCHEMA_NAME"), p);
        // Absent reads as false, which matches the writer, who stores this key only when it is
        // true.
        fk.notTrusted = r.flag(k, QStringLiteral("not_trusted"), p);
        const QJsonArray fields = r.array(k, QStringLiteral("fields"), p);
        for (int j = 0; j < fields.size(); ++j) {
            const QString fp = Reader::item(Reader::at(p, QStringLiteral("fields")), j);
            const QJsonObject f = r.object(fields.at(j), fp);
            // Neither column name is required here, so a missing one becomes an empty text in the
            // pair and not an error.
            fk.fields << ForeignKeyField{r.text(f, QStringLiteral("COLUMN_NAME"), fp),
                                         r.text(f, QStringLiteral("PKEY_COLUMN_NAME"), fp)};
        }
        t.foreignKeys << fk;
    }
    return t;
}

// The counterpart of readTable() for routines. Arguments keep the order of the file.
SnapObject readRoutine(const Reader& r, const QJsonObject& o, const QString& place) {
    SnapObject routine;
    routine.name = r.text(o, QStringLiteral("name"), place, true);
    routine.routineType = r.text(o, QStringLiteral("ROUTINE_TYPE"), place);
    routine.typeDesc = r.text(o, QStringLiteral("type_desc"), place);
    routine.descriptions = r.descriptions(o, place);
    const QJsonArray args = r.array(o, QStringLiteral("arguments"), place);
    for (int i = 0; i < args.size(); ++i) {
        const QString p = Reader::item(Reader::at(place, QStringLiteral("arguments")), i);
        const QJsonObject a = r.object(args.at(i), p);
        SnapArgument arg;
        r.fields(a, p, kArgumentFields, arg.row);
        arg.descriptions = r.descriptions(a, p);
        routine.arguments << arg;
    }
    return routine;
}

} // namespace

// Everything the catalogue answers from, filled once by readSnapshot(). Pointers returned by
// schema() and object() point into it and stay valid as long as it is left unchanged.
struct Snapshot {
    QString path, server, database, collation, status, version;

    // The snapshot's own database, named by its name or by the file's path.
    bool isDatabase(const QString& name) const {
        // The name matches without regard to case, but the path must be spelt exactly as it was
        // given to the constructor.
        return sameName(name, database) || name == path;
    }
    QList<SnapSchema> schemas;

    // A linear scan returning the first match in file order, or null when the schema is unknown.
    const SnapSchema* schema(const QString& name) const {
        for (const SnapSchema& s : schemas)
            if (sameName(s.name, name))
                return &s;
        return nullptr;
    }
    // A table or view (tables first), or a routine.
    const SnapObject* object(const QString& schemaName, const QString& name,
                             bool routines = false) const {
        // An unknown schema and an unknown object both give null, so callers need a single test
        // and answer with an empty result.
        const SnapSchema* s = schema(schemaName);
        if (!s)
            return nullptr;
        return s->find(name, routines);
    }
};

namespace {

// Thrown where a cut object does not parse: the file is then read as one
// document, whose parser names the place of the fault.
struct ReadWhole {};

// These must be the keys readSnapshot() passes to readList(). For a key missing from the cut, its
// lookup there gives an empty list, the sizes differ for a list that has objects, and the file is
// read whole.
const QList<QByteArray> kLists{"tables", "views", "routines"};

// The object at `place`: the element of the document's list, or the text cut
// out for it.
QJsonObject listObject(const Reader& r, const QJsonValue& element, QByteArrayView cut,
                       const QString& place) {
    // A null view means nothing was cut and the element is the real object. When there is a cut,
    // the element is not looked at and only the cut text counts.
    if (cut.isNull())
        return r.object(element, place);
    QJsonParseError error;
    // fromRawData() wraps the bytes without copying, so the file's text must stay alive during the
    // parse. The constructor holds it until reading has ended.
    const QJsonDocument doc =
        QJsonDocument::fromJson(QByteArray::fromRawData(cut.data(), cut.size()), &error);
    // No Error is raised here, since an offset within this piece would mean nothing to someone
    // looking at the file. The second, whole reading reports the true one.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        throw ReadWhole{};
    return doc.object();
}

// Reads the snapshot's text, or its skeleton and the objects cut out of it.
void readSnapshot(Snapshot& s, const QString& path, const QByteArray& text, const SnapshotCut* cut) {
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &parseError);
    const Reader r(path);
    // Reported before anything else, as the document is empty after a failed parse.
    if (parseError.error != QJsonParseError::NoError) {
        if (cut) // the offset would be the skeleton's
            throw ReadWhole{};
        r.fail(QStringLiteral("offset %1").arg(parseError.offset), parseError.errorString());
    }
    if (!doc.isObject())
        r.fail(QStringLiteral("top level"), QStringLiteral("expected an object"));
    const QJsonObject top = doc.object();
    // A missing key gives a null string, which also differs from the expected text, so absent and
    // wrong formats are refused alike. Likewise a missing version below reads as 0 and fails.
    if (r.text(top, QStringLiteral("format"), QString()) != kFormat)
        r.fail(QStringLiteral("format"), QStringLiteral("expected \"%1\"").arg(kFormat));
    if (r.number(top, QStringLiteral("version"), QString()) != kVersion)
        r.fail(QStringLiteral("version"), QStringLiteral("only version %1 is known").arg(kVersion));

    s.path = path;
    s.server = r.text(top, QStringLiteral("server"), QString());
    s.database = r.text(top, QStringLiteral("database"), QString());
    const QJsonValue info = top.value(QStringLiteral("info"));
    // The info block is optional. Without it, collation, status and version stay empty and the
    // queries for them return empty texts.
    if (!info.isUndefined() && !info.isNull()) {
        const QJsonObject i = r.object(info, QStringLiteral("info"));
        s.collation = r.text(i, QStringLiteral("collation"), QStringLiteral("info"));
        s.status = r.text(i, QStringLiteral("status"), QStringLiteral("info"));
        s.version = r.text(i, QStringLiteral("version"), QStringLiteral("info"));
    }
    const QJsonArray schemas = r.array(top, QStringLiteral("schemas"), QString());
    // Skeleton and cut are matched by index, so differing counts would pair objects with the wrong
    // schema or, further down, read past the end of the cut.
    if (cut && cut->schemas.size() != schemas.size())
        throw ReadWhole{};
    for (int i = 0; i < schemas.size(); ++i) {
        const QString place = Reader::item(QStringLiteral("schemas"), i);
        const QJsonObject o = r.object(schemas.at(i), place);
        SnapSchema schema;
        schema.name = r.text(o, QStringLiteral("name"), place, true);
        // Reads one list of the schema. `readOne` is readTable or readRoutine, and `cutObjects`
        // stays empty when the document is read whole.
        auto readList = [&](const QString& key, QList<SnapObject>& into, auto readOne) {
            const QJsonArray a = r.array(o, key, place);
            const QList<QByteArrayView> cutObjects =
                cut ? cut->schemas.at(i).value(key.toLatin1()) : QList<QByteArrayView>();
            // The skeleton must hold one element for each object cut out, as the element's index
            // supplies both the place in messages and the matching text.
            if (cut && cutObjects.size() != a.size())
                throw ReadWhole{};
            into.reserve(a.size());
            for (int j = 0; j < a.size(); ++j) {
                const QString p = Reader::item(Reader::at(place, key), j);
                // For a whole reading value(j) is out of range and gives a null view, which tells
                // listObject() to use the element itself.
                const QJsonObject object = listObject(r, a.at(j), cutObjects.value(j), p);
                into << readOne(r, object, p);
                // Works on the object where it is stored in the list, so it has to follow the
                // append.
                readDetailsKey(r, path, object, p, into.last());
            }
        };
        readList(QStringLiteral("tables"), schema.tables, readTable);
        readList(QStringLiteral("views"), schema.views, readTable);
        readList(QStringLiteral("routines"), schema.routines, readRoutine);
        // The schema is stored before it is indexed. When `schemas` grows later, the SnapSchema
        // values move, but the element storage of their inner lists does not, so the indexed
        // pointers stay valid.
        s.schemas << std::move(schema);
        s.schemas.last().index(); // pointers into the lists where they stay
    }
}

} // namespace

// Throws Error when the file cannot be opened or its content is refused, so a constructed
// catalogue is fully loaded.
SnapshotCatalogue::SnapshotCatalogue(const QString& path) : m_snapshot(new Snapshot) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("%1: cannot be opened: %2").arg(path, file.errorString()));
    // Read, not mapped: a file cut short in place meanwhile (a copy made
    // over it) would end the program when a mapped page past its new end
    // is touched; read, it is refused as any faulty file is.
    const QByteArray text = file.readAll();
    // Reading in pieces is an attempt only. ReadWhole sends it on to the whole reading below,
    // whereas an Error found in a piece already names its place and leaves the constructor
    // directly.
    if (const std::optional<SnapshotCut> cut = cutSnapshot(text, kLists)) {
        try {
            readSnapshot(*m_snapshot, path, cut->skeleton, &*cut);
            return;
        } catch (const ReadWhole&) {
            *m_snapshot = Snapshot();
        }
    }
    // With no cut, readSnapshot() and listObject() have no path to ReadWhole, so this call either
    // succeeds or throws an Error.
    readSnapshot(*m_snapshot, path, text, nullptr);
}

// Defaulted here, below the definition of Snapshot, since destroying what m_snapshot holds needs
// the complete type.
SnapshotCatalogue::~SnapshotCatalogue() = default;

QString SnapshotCatalogue::server() const { return m_snapshot->server; }
QString SnapshotCatalogue::database() const { return m_snapshot->database; }

QStringList SnapshotCatalogue::schemas() {
    QStringList out;
    for (const SnapSchema& s : m_snapshot->schemas)
        out << s.name;
    return out;
}

// Views are singled out and every other kind gives the tables list, where the writer also puts
// what it gets for TablesAndSynonyms.
QStringList SnapshotCatalogue::objectNames(const QString& schema, ObjectKind kind) {
    QStringList out;
    if (const SnapSchema* s = m_snapshot->schema(schema))
        for (const SnapObject& o : kind == ObjectKind::Views ? s->views : s->tables)
            out << o.name;
    return out;
}

QList<RoutineRow> SnapshotCatalogue::routines(const QString& schema) {
    QList<RoutineRow> out;
    if (const SnapSchema* s = m_snapshot->schema(schema))
        for (const SnapObject& o : s->routines)
            out << RoutineRow{o.name, o.routineType};
    return out;
}

QStringList SnapshotCatalogue::keyColumns(const QString& schema, const QString& table) {
    const SnapObject* o = m_snapshot->object(schema, table);
    return o ? o->keyColumns : QStringList();
}

// Tables and views are tried first, then routines, because the caller does not say which kind the
// name belongs to.
QString SnapshotCatalogue::kindText(const QString& schema, const QString& object) {
    const SnapObject* o = m_snapshot->object(schema, object);
    if (!o)
        o = m_snapshot->object(schema, object, true);
    return o ? o->typeDesc : QString();
}

QList<IndexRow> SnapshotCatalogue::indexes(const QString& schema, const QString& table) {
    const SnapObject* o = m_snapshot->object(schema, table);
    return o ? o->indexes : QList<IndexRow>();
}

QList<ForeignKeyRow> SnapshotCatalogue::foreignKeys(const QString& schema, const QString& table) {
    const SnapObject* o = m_snapshot->object(schema, table);
    return o ? o->foreignKeys : QList<ForeignKeyRow>();
}

QList<ColumnRow> SnapshotCatalogue::columns(const QString& schema, const QString& object) {
    QList<ColumnRow> out;
    if (const SnapObject* o = m_snapshot->object(schema, object))
        for (const SnapColumn& c : o->columns)
            out << c.row;
    return out;
}

QList<ArgumentRow> SnapshotCatalogue::arguments(const QString& schema, const QString& routine) {
    QList<ArgumentRow> out;
    if (const SnapObject* o = m_snapshot->object(schema, routine, true))
        for (const SnapArgument& a : o->arguments)
            out << a.row;
    return out;
}

// Collects tables, views and routines into one map by name. Objects with no text for the property
// are left out, so a missing entry means no description.
DescriptionMap SnapshotCatalogue::objectDescriptions(const QString& schema,
                                                     const QString& property) {
    DescriptionMap out;
    if (const SnapSchema* s = m_snapshot->schema(schema))
        for (const auto* list : {&s->tables, &s->views, &s->routines})
            for (const SnapObject& o : *list) {
                const QString text = describe(o.descriptions, property);
                if (!text.isEmpty())
                    out.insert(o.name, text);
            }
    return out;
}

DescriptionMap SnapshotCatalogue::columnDescriptions(const QString& schema, const QString& object,
                                                     const QString& property) {
    DescriptionMap out;
    if (const SnapObject* o = m_snapshot->object(schema, object))
        for (const SnapColumn& c : o->columns) {
            const QString text = describe(c.descriptions, property);
            if (!text.isEmpty())
                out.insert(c.row.COLUMN_NAME, text);
        }
    return out;
}

QHash<int, QString> SnapshotCatalogue::parameterDescriptions(const QString& schema,
                                                             const QString& routine,
                                                             const QString& property) {
    QHash<int, QString> out;
    if (const SnapObject* o = m_snapshot->object(schema, routine, true))
        for (const SnapArgument& a : o->arguments) {
            const QString text = describe(a.descriptions, property);
            // Keyed by position less one, the same shift the writer uses to look texts up: the
            // argument with PARAM_POSITION 3 is found under 2.
            if (!text.isEmpty())
                out.insert(a.row.PARAM_POSITION - 1, text);
        }
    return out;
}

DescriptionMap SnapshotCatalogue::columnDefaults(const QString& schema, const QString& table) {
    DescriptionMap out;
    // Columns without a default are left out of the map, which lets tableJson() tell them apart
    // with contains().
    if (const SnapObject* o = m_snapshot->object(schema, table))
        for (const SnapColumn& c : o->columns)
            if (!c.defaultDefinition.isEmpty())
                out.insert(c.row.COLUMN_NAME, c.defaultDefinition);
    return out;
}

QString SnapshotCatalogue::databaseCollation(const QString& database) {
    // A snapshot knows one database. Asked about another, it answers with an empty text rather
    // than with its own values.
    return m_snapshot->isDatabase(database) ? m_snapshot->collation : QString();
}

QString SnapshotCatalogue::databaseStatus(const QString& database) {
    return m_snapshot->isDatabase(database) ? m_snapshot->status : QString();
}

QString SnapshotCatalogue::serverVersion() { return m_snapshot->version; }

// Searches in the same order as kindText(). The result is empty both for an unknown object and for
// one whose file entry has no details.
std::optional<ObjectDetails> SnapshotCatalogue::details(const QString& schema,
                                                        const QString& object) {
    const SnapObject* o = m_snapshot->object(schema, object);
    if (!o)
        o = m_snapshot->object(schema, object, true);
    return o ? o->details : std::nullopt;
}

// ---------------------------------------------------------------- writing

namespace {

// Leaves out properties without a text, so an object with none gets an empty JSON object. `lookup`
// is called once per property, during this call only.
QJsonObject descriptionsJson(const QStringList& properties,
                             const std::function<QString(const QString&)>& lookup) {
    QJsonObject d;
    for (const QString& p : properties) {
        const QString text = lookup(p);
        if (!text.isEmpty())
            d.insert(p, text);
    }
    return d;
}

// Writes no key at all when the source has no details, which readDetailsKey() turns back into
// std::nullopt.
void insertDetails(Catalogue& c, const QString& schema, const QString& name, QJsonObject& into) {
    if (const std::optional<ObjectDetails> details = c.details(schema, name))
        into.insert(QStringLiteral("details"), detailsToJson(*details));
}

// Produces what readTable() reads, for tables and views. Object descriptions come in ready because
// they are fetched once per schema; the rest is asked of the catalogue here.
QJsonObject tableJson(Catalogue& c, const QString& schema, const QString& name,
                      const QStringList& properties,
                      const QHash<QString, DescriptionMap>& objectDescriptions) {
    QJsonObject t;
    t.insert(QStringLiteral("name"), name);
    t.insert(QStringLiteral("type_desc"), c.kindText(schema, name));
    t.insert(QStringLiteral("descriptions"), descriptionsJson(properties, [&](const QString& p) {
                 return objectDescriptions.value(p).value(name);
             }));
    t.insert(QStringLiteral("key_columns"), QJsonArray::fromStringList(c.keyColumns(schema, name)));

    QHash<QString, DescriptionMap> columnDescriptions;
    // Fetched per property before the column loop, so the number of calls depends on the
    // properties and not on how many columns there are.
    for (const QString& p : properties)
        columnDescriptions.insert(p, c.columnDescriptions(schema, name, p));
    const DescriptionMap defaults = c.columnDefaults(schema, name);
    QJsonArray columns;
    for (const ColumnRow& col : c.columns(schema, name)) {
        QJsonObject o;
        o.insert(QStringLiteral("COLUMN_NAME"), col.COLUMN_NAME);
        writeFields(col, kColumnFields, o);
        // Repeats bits already contained in COLUMN_ATTRIBUTES under readable keys. Reading both
        // back gives the same number, as setting a bit twice changes nothing.
        for (const auto& [key, bit] : kColumnFlags)
            if (col.COLUMN_ATTRIBUTES & bit)
                o.insert(QLatin1String(key), true);
        // Present only for columns that have a default. Columns without one read back as empty and
        // stay out of columnDefaults().
        if (defaults.contains(col.COLUMN_NAME))
            o.insert(QStringLiteral("default"), defaults.value(col.COLUMN_NAME));
        o.insert(QStringLiteral("descriptions"),
                 descriptionsJson(properties, [&](const QString& p) {
                     return columnDescriptions.value(p).value(col.COLUMN_NAME);
                 }));
        columns << o;
    }
    t.insert(QStringLiteral("columns"), columns);

    QJsonArray indexes;
    for (const IndexRow& idx : c.indexes(schema, name))
        indexes << QJsonObject{{QStringLiteral("INDEX_NAME"), idx.INDEX_NAME},
                               {QStringLiteral("INDEX_TYPE"), idx.INDEX_TYPE},
                               {QStringLiteral("fields"), QJsonArray::fromStringList(idx.fields)}};
    t.insert(QStringLiteral("indexes"), indexes);

    QJsonArray keys;
    for (const ForeignKeyRow& fk : c.foreignKeys(schema, name)) {
        QJsonArray fields;
        for (const ForeignKeyField& f : fk.fields)
            fields << QJsonObject{{QStringLiteral("COLUMN_NAME"), f.COLUMN_NAME},
                                  {QStringLiteral("PKEY_COLUMN_NAME"), f.PKEY_COLUMN_NAME}};
        QJsonObject key{{QStringLiteral("FKEY_NAME"), fk.FKEY_NAME},
                        {QStringLiteral("PKEY_TABLE_NAME"), fk.PKEY_TABLE_NAME},
                        {QStringLiteral("fields"), fields}};
        // Left out when empty, which the reader turns back into an empty text, so nothing is lost.
        if (!fk.PKEY_SCHEMA_NAME.isEmpty())
            key.insert(QStringLiteral("PKEY_SCHEMA_NAME"), fk.PKEY_SCHEMA_NAME);
        if (fk.notTrusted)
            key.insert(QStringLiteral("not_trusted"), true);
        keys << key;
    }
    t.insert(QStringLiteral("foreign_keys"), keys);
    insertDetails(c, schema, name, t);
    return t;
}

// The counterpart of readRoutine(). SPECIFIC_NAME serves as the name in the file and as the key
// for every further question about the routine.
QJsonObject routineJson(Catalogue& c, const QString& schema, const RoutineRow& routine,
                        const QStringList& properties,
                        const QHash<QString, DescriptionMap>& objectDescriptions) {
    const QString& name = routine.SPECIFIC_NAME;
    QJsonObject r;
    r.insert(QStringLiteral("name"), name);
    r.insert(QStringLiteral("ROUTINE_TYPE"), routine.ROUTINE_TYPE);
    r.insert(QStringLiteral("type_desc"), c.kindText(schema, name));
    r.insert(QStringLiteral("descriptions"), descriptionsJson(properties, [&](const QString& p) {
                 return objectDescriptions.value(p).value(name);
             }));
    QHash<QString, QHash<int, QString>> parameterDescriptions;
    for (const QString& p : properties)
        parameterDescriptions.insert(p, c.parameterDescriptions(schema, name, p));
    QJsonArray args;
    for (const ArgumentRow& a : c.arguments(schema, name)) {
        QJsonObject o;
        writeFields(a, kArgumentFields, o);
        o.insert(QStringLiteral("descriptions"),
                 descriptionsJson(properties, [&](const QString& p) {
                     // parameterDescriptions() keys its texts one below PARAM_POSITION: position 1
                     // is looked up under 0. Dropping the shift would give each argument its
                     // neighbour's text.
                     return parameterDescriptions.value(p).value(a.PARAM_POSITION - 1);
                 }));
        args << o;
    }
    r.insert(QStringLiteral("arguments"), args);
    insertDetails(c, schema, name, r);
    return r;
}

} // namespace

// Gathers the whole document in memory before touching the file, so an error from the source
// leaves an existing file as it was. `properties` names the descriptions to store, and an empty
// `only` means every schema.
void writeSnapshot(Catalogue& source, const QString& server, const QString& database,
                   const QStringList& properties, const QString& path, bool details,
                   const QStringList& only) {
    // Texts as the server stores them; reading the snapshot marks them.
    source.keepLineBreaks(true);
    // Set before anything is read, as the batches below should already know whether details are
    // wanted.
    source.readDetails(details);
    // Switches both settings off again on every way out, exceptions included, so that the source
    // goes back to giving marked texts. They end up off whatever they were before the call.
    struct Marking {
        Catalogue& c;
        ~Marking() {
            c.keepLineBreaks(false);
            c.readDetails(false);
        }
    } marking{source};
    QJsonObject top;
    top.insert(QStringLiteral("format"), kFormat);
    top.insert(QStringLiteral("version"), kVersion);
    top.insert(QStringLiteral("server"), server);
    top.insert(QStringLiteral("database"), database);
    top.insert(QStringLiteral("info"),
               QJsonObject{{QStringLiteral("collation"), source.databaseCollation(database)},
                           {QStringLiteral("status"), source.databaseStatus(database)},
                           {QStringLiteral("version"), source.serverVersion()}});
    QJsonArray schemas;
    for (const QString& schema : source.schemas()) {
        // Compares exactly, unlike the lookups in a snapshot: `DBO` in the list does not select a
        // schema named `dbo`.
        if (!only.isEmpty() && !only.contains(schema))
            continue;
        QHash<QString, DescriptionMap> objectDescriptions;
        // Asked once per property for the schema as a whole, and then shared by all its objects.
        for (const QString& p : properties)
            objectDescriptions.insert(p, source.objectDescriptions(schema, p));
        const QStringList tableNames = source.objectNames(schema, ObjectKind::TablesAndSynonyms);
        const QStringList viewNames = source.objectNames(schema, ObjectKind::Views);
        const QList<RoutineRow> routineRows = source.routines(schema);
        // A live server answers the whole schema in a few statements.
        QStringList everything = tableNames + viewNames;
        for (const RoutineRow& r : routineRows)
            everything << r.SPECIFIC_NAME;
        // A batch takes one property, so the first is named. With no properties at all, value()
        // supplies the default instead of reading past the end of the list.
        source.beginBatch(schema, properties.value(0, defaultDescriptionProperty()), everything);
        // Declared inside the loop so that each batch ends before the next schema begins one, and
        // also when building an object throws.
        struct EndBatch {
            Catalogue& c;
            ~EndBatch() { c.endBatch(); }
        } endBatch{source};
        QJsonArray tables, views, routines;
        for (const QString& t : tableNames)
            tables << tableJson(source, schema, t, properties, objectDescriptions);
        for (const QString& v : viewNames)
            views << tableJson(source, schema, v, properties, objectDescriptions);
        for (const RoutineRow& r : routineRows)
            routines << routineJson(source, schema, r, properties, objectDescriptions);
        // Empty lists are written as empty arrays, so a schema without objects still appears in
        // the snapshot.
        schemas << QJsonObject{{QStringLiteral("name"), schema},
                               {QStringLiteral("tables"), tables},
                               {QStringLiteral("views"), views},
                               {QStringLiteral("routines"), routines}};
    }
    top.insert(QStringLiteral("schemas"), schemas);

    // QSaveFile writes to a temporary file and replaces the target only on commit(), so a failed
    // write leaves the earlier snapshot in place.
    QSaveFile file(path);
    // The conditions run in order and stop at the first failure, so commit() is not reached after
    // a failed write, and errorString() describes the step that went wrong.
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(QJsonDocument(top).toJson(QJsonDocument::Indented)) < 0 || !file.commit())
        throw Error(QStringLiteral("Cannot write \"%1\". %2").arg(path, file.errorString()));
}

} // namespace dox
