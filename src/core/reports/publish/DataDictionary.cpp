/*
 * Flattens a documented object into a record per column or argument, and renders records as text
 * for a file or a page. dataDictionaryRecords builds them from the model. fields() lays a record
 * out under dataDictionaryHeader(), cells() condenses it under dictionaryCaptions(), and csvField,
 * csvRecord and csvFile stack up to the finished CSV. Headers and values match by position alone,
 * so a column added to one list must be added at the same place in the other.
 */
#include "publish/DataDictionary.h"

#include "catalogue/ExtendedProperty.h"
#include "catalogue/ObjectTree.h"
#include "catalogue/SchemaModel.h"
#include "catalogue/TextConversions.h"
#include "db/SqlTypes.h"

namespace dox {

namespace {

QString yes(bool on) { return on ? QStringLiteral("yes") : QString(); }

// A description or default as a reader wants it in a cell.
QString plain(const QString& text) { return withoutLinkMarks(unmarkLineBreaks(text)); }

} // namespace

QString csvField(const QString& text) {
    QString out = text;
    // The apostrophe is put on the bare text, before the quotes around the field, so that it is
    // the first character of the cell's value: =1+1 becomes "'=1+1". The empty text is tested
    // first because at(0) needs a character.
    if (!out.isEmpty() && QStringLiteral("=+-@\t\r").contains(out.at(0)))
        out.prepend(QLatin1Char('\''));
    out.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

QString csvRecord(const QStringList& fields) {
    QStringList quoted;
    for (const QString& f : fields)
        quoted << csvField(f);
    return quoted.join(QLatin1Char(','));
}

QByteArray csvFile(const QStringList& records) {
    // The text is turned into UTF-8 before the three mark bytes go in front, as they are bytes
    // already and would be encoded a second time otherwise.
    return "\xEF\xBB\xBF" + (records.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

QStringList dataDictionaryHeader() {
    return {"Schema",      "Object",      "Object type", "Member type", "Position",
            "Member",      "Type",        "Nullable",    "Primary key", "Foreign key",
            "Unique",      "Default",     "Direction",   "Description"};
}

QStringList DictionaryRecord::fields() const {
    return {schema,     object, objectType, memberType,  position,  member,    type,
            nullable,   primaryKey, foreignKey, unique, defaultText, direction, description};
}

QStringList DictionaryRecord::cells() const {
    QStringList keys;
    if (!primaryKey.isEmpty())
        keys << QStringLiteral("PK");
    if (!foreignKey.isEmpty())
        keys << QStringLiteral("FK ") + foreignKey;
    if (!unique.isEmpty())
        keys << QStringLiteral("UQ");
    // A result's direction is "result" as well, so its kind stays the bare member type; a column
    // has no direction. An input parameter reads "parameter (in)".
    const QString kind = direction.isEmpty() || memberType == QLatin1String("result")
                             ? memberType
                             : QStringLiteral("%1 (%2)").arg(memberType, direction);
    return {member, kind, type, nullable, keys.join(QStringLiteral(", ")), defaultText, description};
}

QStringList dictionaryCaptions() {
    return {"Member", "Kind", "Type", "Nullable", "Keys", "Default", "Description"};
}

qsizetype dataDictionaryRecordCount(const ModelObject& o) {
    // The test of the kind must stay the one dataDictionaryRecords makes, or the count differs
    // from the records.
    return o.kind == KindTable || o.kind == KindView ? o.columns.size() : o.arguments.size();
}

QList<DictionaryRecord> dataDictionaryRecords(const QString& schema, const ModelObject& o) {
    QList<DictionaryRecord> records;
    const QString objectType = propertyLevelType(o.kind, o.typeDesc);
    const auto description = [&](qsizetype member) { return plain(o.memberDescriptions.value(member)); };
    if (o.kind == KindTable || o.kind == KindView) {
        QHash<QString, QStringList> references; // folded column -> what its keys reference
        for (const ForeignKeyRow& k : o.foreignKeys)
            for (const ForeignKeyField& f : k.fields)
                references[f.COLUMN_NAME.toCaseFolded()]
                    << relationName(k.referencedTable() + QLatin1Char('.') + f.PKEY_COLUMN_NAME, k.declared);
        // Each column of a unique index is flagged, also where the index spans several columns, so
        // "yes" does not say that the column is unique by itself.
        QSet<QString> unique;
        for (const IndexRow& i : o.indexes)
            if (i.INDEX_TYPE == codes::IndexUnique)
                for (const QString& f : i.fields)
                    unique.insert(f.toCaseFolded());
        int position = 0;
        for (const ColumnRow& c : o.columns) {
            const QString folded = c.COLUMN_NAME.toCaseFolded();
            // The values in the braces are evaluated from left to right, so the position is
            // already counted up when the description is fetched: the first column shows position
            // 1 and takes description 0.
            records << DictionaryRecord{schema, o.name, objectType, QStringLiteral("column"),
                                        QString::number(++position), c.COLUMN_NAME, columnTypeText(c),
                                        (c.COLUMN_ATTRIBUTES & codes::AttrAllowsNull) ? QStringLiteral("yes")
                                                                                      : QStringLiteral("no"),
                                        yes(o.keyColumns.contains(c.COLUMN_NAME, Qt::CaseInsensitive)),
                                        references.value(folded).join(QStringLiteral(", ")),
                                        yes(unique.contains(folded)), plain(o.defaults.value(c.COLUMN_NAME)),
                                        QString(), description(position - 1)};
        }
        return records;
    }
    for (qsizetype i = 0; i < o.arguments.size(); ++i) {
        const ArgumentRow& a = o.arguments.at(i);
        const bool result = a.PARAM_TYPE == codes::ParamResult;
        // The position shown is one less than PARAM_POSITION, so a parameter with 2 there is
        // listed as 1; a result has none.
        records << DictionaryRecord{schema, o.name, objectType,
                                    result ? QStringLiteral("result") : QStringLiteral("parameter"),
                                    result ? QString() : QString::number(a.PARAM_POSITION - 1), a.PARAM_NAME,
                                    argumentTypeText(a), QString(), QString(), QString(), QString(), QString(),
                                    result ? QStringLiteral("result") : directionText(a.PARAM_TYPE).toLower(),
                                    description(i)};
    }
    return records;
}

} // namespace dox
