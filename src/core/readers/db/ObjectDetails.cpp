/*
 * Converts the details of a database object to JSON and back. For each kind of detail one table of
 * keys pairs JSON names with members of its struct, and the same table drives toJson and fromJson,
 * so both directions use the same names. Empty texts and lists, unset flags and unknown sizes are
 * left out on writing, and DetailReader turns absent keys back into those values. It checks the
 * type of what it reads and carries the place down through nested lists, so that an Error names
 * the faulty spot. Sizes and source are handled beside the tables, since there absence has a
 * meaning of its own.
 */
#include "db/ObjectDetails.h"

#include "Error.h"
#include "db/Catalogue.h"

#include <QJsonArray>

namespace dox {

QString referenceKindName(const QString& typeCode) {
    // Codes may come padded or in lower case, so "u " still gives table. A code not listed here is
    // returned trimmed and in upper case rather than dropped.
    const QString type = typeCode.trimmed().toUpper();
    if (type == QLatin1String("U"))
        return QStringLiteral("table");
    if (type == QLatin1String("V"))
        return QStringLiteral("view");
    if (type == QLatin1String("P") || type == QLatin1String("PC") || type == QLatin1String("X"))
        return QStringLiteral("procedure");
    if (type == QLatin1String("FN") || type == QLatin1String("IF") || type == QLatin1String("TF") ||
        type == QLatin1String("FS") || type == QLatin1String("FT") || type == QLatin1String("AF"))
        return QStringLiteral("function");
    if (type == QLatin1String("TR"))
        return QStringLiteral("trigger");
    if (type == QLatin1String("SN"))
        return QStringLiteral("synonym");
    return type;
}

namespace {

// An empty text and a missing key read back the same, so leaving it out loses nothing.
void putText(QJsonObject& o, const char* key, const QString& value) {
    if (!value.isEmpty())
        o.insert(QLatin1String(key), value);
}

void putFlag(QJsonObject& o, const char* key, bool value) {
    if (value)
        o.insert(QLatin1String(key), true);
}

void putTexts(QJsonObject& o, const char* key, const QStringList& values) {
    if (!values.isEmpty())
        o.insert(QLatin1String(key), QJsonArray::fromStringList(values));
}

template <class T, class F> void putList(QJsonObject& o, const char* key, const QList<T>& items, F toJson) {
    if (items.isEmpty())
        return;
    QJsonArray a;
    for (const T& item : items)
        a << toJson(item);
    o.insert(QLatin1String(key), a);
}

// Reads optional keys of the expected JSON type, naming the place of a
// fault.
class DetailReader {
public:
    DetailReader(const QString& file) : m_file(file) {}

    [[noreturn]] void fail(const QString& place, const QString& what) const {
        // The three values go in with one arg call, so a % sign in a file name or place is not
        // taken for a marker.
        throw Error(QStringLiteral("%1: %2: %3").arg(m_file, place, what));
    }
    static QString at(const QString& place, const char* key) {
        return place + QLatin1Char('.') + QLatin1String(key);
    }
    // A key that is missing or null gives empty text; a value of another type, such as a number,
    // is a fault rather than converted.
    QString text(const QJsonObject& o, const char* key, const QString& place) const {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull())
            return QString();
        if (!v.isString())
            fail(at(place, key), QStringLiteral("expected a text"));
        return v.toString();
    }
    bool flag(const QJsonObject& o, const char* key, const QString& place) const {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull())
            return false;
        if (!v.isBool())
            fail(at(place, key), QStringLiteral("expected true or false"));
        return v.toBool();
    }
    qint64 count(const QJsonObject& o, const char* key, const QString& place) const {
        const QJsonValue v = o.value(QLatin1String(key));
        // -1 stands for not known, which detailsToJson leaves out in turn; 0 is a real count.
        if (v.isUndefined() || v.isNull())
            return -1;
        if (!v.isDouble() || v.toDouble() < 0)
            fail(at(place, key), QStringLiteral("expected a number of at least 0"));
        // JSON numbers are doubles here: whole numbers are exact up to 2 to the 53rd, and a
        // fraction is cut off, 2.7 giving 2.
        return qint64(v.toDouble());
    }
    QStringList texts(const QJsonObject& o, const char* key, const QString& place) const {
        QStringList out;
        const QJsonArray a = array(o, key, place);
        for (int i = 0; i < a.size(); ++i) {
            if (!a.at(i).isString())
                fail(QStringLiteral("%1[%2]").arg(at(place, key)).arg(i), QStringLiteral("expected a text"));
            out << a.at(i).toString();
        }
        return out;
    }
    template <class T, class F>
    QList<T> list(const QJsonObject& o, const char* key, const QString& place, F read) const {
        QList<T> out;
        const QJsonArray a = array(o, key, place);
        for (int i = 0; i < a.size(); ++i) {
            // The item's own place is passed on to read, so places nest: within place t, a wrong
            // third event of the second trigger is reported at t.triggers[1].events[2].
            const QString p = QStringLiteral("%1[%2]").arg(at(place, key)).arg(i);
            if (!a.at(i).isObject())
                fail(p, QStringLiteral("expected an object"));
            out << read(a.at(i).toObject(), p);
        }
        return out;
    }

private:
    QJsonArray array(const QJsonObject& o, const char* key, const QString& place) const {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull())
            return {};
        if (!v.isArray())
            fail(at(place, key), QStringLiteral("expected a list"));
        return v.toArray();
    }
    QString m_file;
};

} // namespace

namespace {

// The keys of one kind of detail, declared once for writing and reading:
// a text, a description (a text whose line breaks are marked on reading),
// a flag (written only when set) or a list of texts.
template <class T> struct Key {
    const char* name;
    // One of the three member pointers is set and the others stay null. toJson and fromJson test
    // text, then flag, and take texts for whatever is left, so an entry with none set would go
    // through a null pointer.
    QString T::*text = nullptr;
    bool T::*flag = nullptr;
    QStringList T::*texts = nullptr;
    bool description = false;
};
// These helpers fill Key by member order, so its fields cannot be reordered without changing them;
// T follows from the member pointer.
template <class T> Key<T> text(const char* name, QString T::*field) { return {name, field}; }
template <class T> Key<T> description(const char* name, QString T::*field) {
    return {name, field, nullptr, nullptr, true};
}
template <class T> Key<T> flag(const char* name, bool T::*field) { return {name, nullptr, field}; }
template <class T> Key<T> texts(const char* name, QStringList T::*field) {
    return {name, nullptr, nullptr, field};
}

// The names are the stored format: after a rename, JSON written before reads as if the value were
// absent, with no Error. The order of entries does not change the JSON, as QJsonObject keeps its
// keys sorted.
const Key<TriggerDetail> kTrigger[] = {
    text("name", &TriggerDetail::name),          texts("events", &TriggerDetail::events),
    flag("instead_of", &TriggerDetail::insteadOf), flag("disabled", &TriggerDetail::disabled),
    flag("encrypted", &TriggerDetail::encrypted),  text("source", &TriggerDetail::source),
    description("description", &TriggerDetail::description)};
const Key<CheckDetail> kCheck[] = {
    text("name", &CheckDetail::name), text("expression", &CheckDetail::expression),
    flag("disabled", &CheckDetail::disabled), flag("not_trusted", &CheckDetail::notTrusted),
    description("description", &CheckDetail::description)};
const Key<IndexDetail> kIndex[] = {
    text("name", &IndexDetail::name),
    flag("primary_key", &IndexDetail::primaryKey),
    flag("unique_constraint", &IndexDetail::uniqueConstraint),
    flag("unique", &IndexDetail::unique),
    flag("clustered", &IndexDetail::clustered),
    text("filter", &IndexDetail::filter),
    texts("columns", &IndexDetail::columns),
    texts("included", &IndexDetail::included),
    description("description", &IndexDetail::description)};
const Key<ColumnDetail> kColumn[] = {
    text("column", &ColumnDetail::column),   text("computed", &ColumnDetail::computed),
    flag("persisted", &ColumnDetail::persisted), flag("identity", &ColumnDetail::identity),
    text("seed", &ColumnDetail::seed),       text("increment", &ColumnDetail::increment)};
const Key<ObjectRef> kRef[] = {text("schema", &ObjectRef::schema), text("name", &ObjectRef::name),
                               text("type", &ObjectRef::type), text("parent", &ObjectRef::parent)};

template <class T, size_t N> QJsonObject toJson(const T& item, const Key<T> (&keys)[N]) {
    QJsonObject j;
    for (const Key<T>& k : keys) {
        if (k.text)
            putText(j, k.name, item.*k.text);
        else if (k.flag)
            putFlag(j, k.name, item.*k.flag);
        else
            putTexts(j, k.name, item.*k.texts);
    }
    return j;
}

template <class T, size_t N>
T fromJson(const DetailReader& r, const QJsonObject& j, const QString& place, const Key<T> (&keys)[N]) {
    T item;
    for (const Key<T>& k : keys) {
        // Descriptions are marked here, on the way in: a, CR LF, b becomes a\nb on one line, with
        // \n as two characters. toJson writes them as they stand, and a source text keeps its line
        // breaks both ways.
        if (k.text)
            item.*k.text = k.description ? markLineBreaks(r.text(j, k.name, place)) : r.text(j, k.name, place);
        else if (k.flag)
            item.*k.flag = r.flag(j, k.name, place);
        else
            item.*k.texts = r.texts(j, k.name, place);
    }
    return item;
}

template <class T, size_t N>
void putItems(QJsonObject& o, const char* key, const QList<T>& items, const Key<T> (&keys)[N]) {
    putList(o, key, items, [&](const T& item) { return toJson(item, keys); });
}

template <class T, size_t N>
QList<T> items(const DetailReader& r, const QJsonObject& o, const char* key, const QString& place,
               const Key<T> (&keys)[N]) {
    return r.list<T>(o, key, place, [&](const QJsonObject& j, const QString& p) {
        return fromJson(r, j, p, keys);
    });
}

} // namespace

QJsonObject detailsToJson(const ObjectDetails& d) {
    QJsonObject o;
    putItems(o, "triggers", d.triggers, kTrigger);
    putItems(o, "checks", d.checks, kCheck);
    putItems(o, "indexes", d.indexes, kIndex);
    putItems(o, "columns", d.columns, kColumn);
    // 0 is written, so an empty table differs from one whose size is not known, which is negative.
    if (d.rows >= 0)
        o.insert(QStringLiteral("rows"), double(d.rows));
    if (d.reservedKB >= 0)
        o.insert(QStringLiteral("reserved_kb"), double(d.reservedKB));
    // The source key is written even when the text is empty, as its presence alone is what sets
    // hasSource on reading; the encrypted flag goes out only with it.
    if (d.hasSource) {
        putFlag(o, "encrypted", d.encrypted);
        o.insert(QStringLiteral("source"), d.source);
    }
    putItems(o, "uses", d.uses, kRef);
    putItems(o, "used_by", d.usedBy, kRef);
    return o;
}

ObjectDetails detailsFromJson(const QJsonObject& o, const QString& place, const QString& file) {
    const DetailReader r(file);
    ObjectDetails d;
    d.triggers = items(r, o, "triggers", place, kTrigger);
    d.checks = items(r, o, "checks", place, kCheck);
    d.indexes = items(r, o, "indexes", place, kIndex);
    d.columns = items(r, o, "columns", place, kColumn);
    d.rows = r.count(o, "rows", place);
    d.reservedKB = r.count(o, "reserved_kb", place);
    // Tests for the key and not for text, so an empty or null source still counts as having one.
    d.hasSource = o.contains(QStringLiteral("source"));
    d.encrypted = r.flag(o, "encrypted", place);
    d.source = r.text(o, "source", place);
    d.uses = items(r, o, "uses", place, kRef);
    d.usedBy = items(r, o, "used_by", place, kRef);
    return d;
}

} // namespace dox
