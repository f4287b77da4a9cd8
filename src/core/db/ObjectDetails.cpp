/*
 * Turns an ObjectDetails value into a JSON object and back, and maps SQL Server object type codes
 * to plain words. Writing leaves out empty texts and lists, false flags and negative counts;
 * reading gives an absent key that same value, so a round trip needs no defaults in the JSON. The
 * two directions share nothing but the key names, so a key changed in detailsToJson must change in
 * detailsFromJson too. On the way in, DetailReader checks each value's JSON type and throws Error
 * at the first fault, with the path that leads to it.
 */
#include "db/ObjectDetails.h"

#include "Error.h"
#include "db/Catalogue.h"

#include <QJsonArray>

namespace dox {

// The code is trimmed and upper-cased first because SQL Server pads one-letter codes to two
// characters: "U " becomes "U" and gives "table". A code with no word here comes back in that
// normalised form, so "d " gives "D".
QString referenceKindName(const QString& typeCode) {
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

// A null and an empty QString are both left out, and DetailReader::text reads the missing key back
// as an empty text.
void putText(QJsonObject& o, const char* key, const QString& value) {
    if (!value.isEmpty())
        o.insert(QLatin1String(key), value);
}

// Absence stands for false, which is how DetailReader::flag reads it.
void putFlag(QJsonObject& o, const char* key, bool value) {
    if (value)
        o.insert(QLatin1String(key), true);
}

void putTexts(QJsonObject& o, const char* key, const QStringList& values) {
    if (!values.isEmpty())
        o.insert(QLatin1String(key), QJsonArray::fromStringList(values));
}

// The items keep their order, and toJson turns one item into one JSON value. An empty list leaves
// no key behind, which DetailReader::array reads back as an empty list.
template <class T, class F> void putList(QJsonObject& o, const char* key, const QList<T>& items, F toJson) {
    if (items.isEmpty())
        return;
    QJsonArray a;
    for (const T& item : items)
        a << toJson(item);
    o.insert(QLatin1String(key), a);
}

// A reference with four empty fields still gives an empty object, so it keeps its place in the
// "uses" or "used_by" list.
QJsonObject refJson(const ObjectRef& r) {
    QJsonObject o;
    putText(o, "schema", r.schema);
    putText(o, "name", r.name);
    putText(o, "type", r.type);
    putText(o, "parent", r.parent);
    return o;
}

// Reads optional keys of the expected JSON type, naming the place of a
// fault.
class DetailReader {
public:
    // The file name serves the error messages; nothing is opened here.
    DetailReader(const QString& file) : m_file(file) {}

    // Being noreturn, it lets the readers below use a value straight after their type check. The
    // three-argument arg() fills the places in one pass, so a "%2" inside the file name stays as
    // it is.
    [[noreturn]] void fail(const QString& place, const QString& what) const {
        throw Error(QStringLiteral("%1: %2: %3").arg(m_file, place, what));
    }
    // Paths grow one step at a time: with the place "t", the key "triggers" gives "t.triggers",
    // and its first element's events are then found at "t.triggers[0].events".
    static QString at(const QString& place, const char* key) {
        return place + QLatin1Char('.') + QLatin1String(key);
    }
    // An absent key and a JSON null both read as an empty text. A value of another type is not
    // converted: the number 5 fails instead of becoming "5".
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
    // Returns -1 for an absent or null key, the value that detailsToJson leaves out. A stored
    // negative number is refused, so -1 cannot come from the JSON itself. A fraction is cut off:
    // 12.7 reads as 12.
    qint64 count(const QJsonObject& o, const char* key, const QString& place) const {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull())
            return -1;
        if (!v.isDouble() || v.toDouble() < 0)
            fail(at(place, key), QStringLiteral("expected a number of at least 0"));
        return qint64(v.toDouble());
    }
    // Elements are held to a stricter rule than a single text: a null inside the list fails, since
    // dropping it would shift the elements after it.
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
    // T appears in no parameter, so the caller has to name it, as in list<CheckDetail>; F is
    // deduced. The callback gets the element's object and its own path, such as "t.checks[2]", and
    // must pass that path on so that a fault deeper down names its whole route.
    template <class T, class F>
    QList<T> list(const QJsonObject& o, const char* key, const QString& place, F read) const {
        QList<T> out;
        const QJsonArray a = array(o, key, place);
        for (int i = 0; i < a.size(); ++i) {
            const QString p = QStringLiteral("%1[%2]").arg(at(place, key)).arg(i);
            if (!a.at(i).isObject())
                fail(p, QStringLiteral("expected an object"));
            out << read(a.at(i).toObject(), p);
        }
        return out;
    }

private:
    // The common entry for texts and list. An absent or null key gives an empty array, so their
    // loops do not run; a lone text where a list belongs fails.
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

// QJsonObject keeps its keys sorted, so the order of the calls below has no effect on the result.
QJsonObject detailsToJson(const ObjectDetails& d) {
    QJsonObject o;
    putList(o, "triggers", d.triggers, [](const TriggerDetail& t) {
        QJsonObject j;
        putText(j, "name", t.name);
        putTexts(j, "events", t.events);
        putFlag(j, "instead_of", t.insteadOf);
        putFlag(j, "disabled", t.disabled);
        putFlag(j, "encrypted", t.encrypted);
        putText(j, "source", t.source);
        putText(j, "description", t.description);
        return j;
    });
    putList(o, "checks", d.checks, [](const CheckDetail& c) {
        QJsonObject j;
        putText(j, "name", c.name);
        putText(j, "expression", c.expression);
        putFlag(j, "disabled", c.disabled);
        putText(j, "description", c.description);
        return j;
    });
    putList(o, "indexes", d.indexes, [](const IndexDetail& x) {
        QJsonObject j;
        putText(j, "name", x.name);
        putFlag(j, "primary_key", x.primaryKey);
        putFlag(j, "unique_constraint", x.uniqueConstraint);
        putFlag(j, "unique", x.unique);
        putFlag(j, "clustered", x.clustered);
        putText(j, "filter", x.filter);
        putTexts(j, "columns", x.columns);
        putTexts(j, "included", x.included);
        putText(j, "description", x.description);
        return j;
    });
    // Seed and increment travel as texts, so a value beyond the exact range of a JSON double keeps
    // all its digits.
    putList(o, "columns", d.columns, [](const ColumnDetail& c) {
        QJsonObject j;
        putText(j, "column", c.column);
        putText(j, "computed", c.computed);
        putFlag(j, "persisted", c.persisted);
        putFlag(j, "identity", c.identity);
        putText(j, "seed", c.seed);
        putText(j, "increment", c.increment);
        return j;
    });
    // Zero is a real count and is written; a negative one means unknown. The double holds whole
    // numbers exactly up to 2^53.
    if (d.rows >= 0)
        o.insert(QStringLiteral("rows"), double(d.rows));
    if (d.reservedKB >= 0)
        o.insert(QStringLiteral("reserved_kb"), double(d.reservedKB));
    // The "source" key is inserted even when the text is empty, because its mere presence gives
    // hasSource back on reading; putText would lose that. The object's encrypted flag is stored
    // only together with a source.
    if (d.hasSource) {
        putFlag(o, "encrypted", d.encrypted);
        o.insert(QStringLiteral("source"), d.source);
    }
    putList(o, "uses", d.uses, refJson);
    putList(o, "used_by", d.usedBy, refJson);
    return o;
}

// `place` is the path of `o` itself and starts the path in each message. Keys not asked for here
// are ignored, and a fault throws, so the caller gets no half-read details.
ObjectDetails detailsFromJson(const QJsonObject& o, const QString& place, const QString& file) {
    const DetailReader r(file);
    ObjectDetails d;
    d.triggers = r.list<TriggerDetail>(o, "triggers", place, [&](const QJsonObject& j, const QString& p) {
        TriggerDetail t;
        t.name = r.text(j, "name", p);
        t.events = r.texts(j, "events", p);
        t.insteadOf = r.flag(j, "instead_of", p);
        t.disabled = r.flag(j, "disabled", p);
        t.encrypted = r.flag(j, "encrypted", p);
        t.source = r.text(j, "source", p);
        // Descriptions go through markLineBreaks, here and for checks and indexes; sources and
        // expressions are kept exactly as read.
        t.description = markLineBreaks(r.text(j, "description", p));
        return t;
    });
    d.checks = r.list<CheckDetail>(o, "checks", place, [&](const QJsonObject& j, const QString& p) {
        CheckDetail c;
        c.name = r.text(j, "name", p);
        c.expression = r.text(j, "expression", p);
        c.disabled = r.flag(j, "disabled", p);
        c.description = markLineBreaks(r.text(j, "description", p));
        return c;
    });
    d.indexes = r.list<IndexDetail>(o, "indexes", place, [&](const QJsonObject& j, const QString& p) {
        IndexDetail x;
        x.name = r.text(j, "name", p);
        x.primaryKey = r.flag(j, "primary_key", p);
        x.uniqueConstraint = r.flag(j, "unique_constraint", p);
        x.unique = r.flag(j, "unique", p);
        x.clustered = r.flag(j, "clustered", p);
        x.filter = r.text(j, "filter", p);
        x.columns = r.texts(j, "columns", p);
        x.included = r.texts(j, "included", p);
        x.description = markLineBreaks(r.text(j, "description", p));
        return x;
    });
    d.columns = r.list<ColumnDetail>(o, "columns", place, [&](const QJsonObject& j, const QString& p) {
        ColumnDetail c;
        c.column = r.text(j, "column", p);
        c.computed = r.text(j, "computed", p);
        c.persisted = r.flag(j, "persisted", p);
        c.identity = r.flag(j, "identity", p);
        c.seed = r.text(j, "seed", p);
        c.increment = r.text(j, "increment", p);
        return c;
    });
    d.rows = r.count(o, "rows", place);
    d.reservedKB = r.count(o, "reserved_kb", place);
    // contains() is also true for a null, so "source": null gives hasSource with an empty text.
    d.hasSource = o.contains(QStringLiteral("source"));
    d.encrypted = r.flag(o, "encrypted", place);
    d.source = r.text(o, "source", place);
    // The values are matched by position: schema, name, type, parent. As they are all texts, a
    // changed order would still compile and silently swap them.
    const auto ref = [&](const QJsonObject& j, const QString& p) {
        return ObjectRef{r.text(j, "schema", p), r.text(j, "name", p), r.text(j, "type", p),
                         r.text(j, "parent", p)};
    };
    d.uses = r.list<ObjectRef>(o, "uses", place, ref);
    d.usedBy = r.list<ObjectRef>(o, "used_by", place, ref);
    return d;
}

} // namespace dox
