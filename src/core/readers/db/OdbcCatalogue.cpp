#include "OdbcCatalogue.h"

#include "Error.h"
#include "db/RoutineHeader.h"
#include "db/SqlTypes.h"

#include <QAtomicInt>
#include <algorithm>
#include <QSet>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace dox {

namespace {

QAtomicInt connectionCounter;

// The server's and the driver's messages, each once: without the drivers'
// "[FreeTDS][SQL Server]" prefixes and without Qt's own closing line
// ("QODBC: Unable to connect"), which says nothing the others do not.
QString errorText(const QSqlError& e) {
    // The message proper follows the last "[FreeTDS][SQL Server]" tags,
    // which may come after the ODBC manager's own lead-in.
    static const QRegularExpression tags(QStringLiteral(
        "(\\[(?:FreeTDS|SQL Server|unixODBC|Microsoft|ODBC[^\\]]*)\\])+\\s*"));
    QStringList lines;
    for (const QString& text : {e.databaseText(), e.driverText()})
        for (QString line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            qsizetype after = -1;
            for (auto it = tags.globalMatch(line); it.hasNext();)
                after = it.next().capturedEnd();
            if (after >= 0)
                line = line.mid(after);
            line = line.trimmed();
            if (!line.isEmpty() && !line.startsWith(QLatin1String("QODBC:")) && !lines.contains(line))
                lines << line;
        }
    return lines.isEmpty() ? e.text() : lines.join(QLatin1Char('\n'));
}

// Long texts (definitions, defaults, descriptions) are read as ntext, whole:
// Qt's ODBC driver over FreeTDS reads an nvarchar(max) value of more than a
// few hundred characters as null, and nvarchar(4000) would cut it.

// The object_id of a named object in a named schema (two bound values).
const QString kObjectId = QStringLiteral(
    "(SELECT so.object_id FROM sys.objects so JOIN sys.schemas ss ON ss.schema_id = so.schema_id "
    "WHERE ss.name = ? AND so.name = ?)");

// Type columns: base type, own type name, CLR flag, max_length, precision, scale.
const QString kTypeColumns = QStringLiteral(
    "bt.name, t.name, t.is_assembly_type, %1.max_length, %1.precision, %1.scale");
const QString kTypeJoins = QStringLiteral(
    "LEFT JOIN sys.types t ON t.user_type_id = %1.user_type_id "
    "LEFT JOIN sys.types bt ON bt.user_type_id = t.system_type_id ");

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

ClientType clientType(const QVariantList& row, int first) {
    ServerType type;
    type.baseType = text(row.value(first));
    type.typeName = text(row.value(first + 1));
    type.isClr = row.value(first + 2).toInt() != 0;
    type.maxLength = row.value(first + 3).toInt();
    type.precision = row.value(first + 4).toInt();
    type.scale = row.value(first + 5).toInt();
    if (type.baseType.isEmpty())
        type.baseType = type.typeName;
    return mapServerType(type);
}

// A column from [name, column_id, is_nullable, default_object_id, type
// columns…, is_identity, is_computed] starting at `at`.
ColumnRow columnFrom(const QVariantList& r, int at) {
    const ClientType type = clientType(r, at + 4);
    ColumnRow col;
    col.COLUMN_NAME = text(r.value(at));
    col.COLUMN_POSITION = r.value(at + 1).toInt();
    col.COLUMN_DATATYPE = type.dataType;
    col.COLUMN_TYPENAME = type.typeName;
    col.COLUMN_ATTRIBUTES =
        (r.value(at + 2).toInt() ? codes::AttrAllowsNull : 0) |
        (r.value(at + 3).toInt() ? codes::AttrHasDefault : 0) |
        (r.value(at + 10).toInt() ? codes::AttrAutoInc : 0) |
        (r.value(at + 11).toInt() ? codes::AttrCalculated : 0) |
        (text(r.value(at + 4)).compare(QLatin1String("timestamp"), Qt::CaseInsensitive) == 0
             ? codes::AttrRowVersion
             : 0);
    col.COLUMN_PRECISION = type.precision;
    col.COLUMN_SCALE = type.scale;
    col.COLUMN_LENGTH = type.length;
    return col;
}

// Adds one index column from [name, is_primary_key, is_unique, column]
// starting at `at`; rows come ordered by index name and key order.
void addIndexColumn(QList<IndexRow>& out, const QVariantList& r, int at) {
    const QString name = text(r.value(at));
    if (out.isEmpty() || out.last().INDEX_NAME != name) {
        IndexRow idx;
        idx.INDEX_NAME = name;
        idx.INDEX_TYPE = r.value(at + 1).toInt() ? codes::IndexPrimaryKey
                         : r.value(at + 2).toInt() ? codes::IndexUnique
                                                   : codes::IndexSecondary;
        out << idx;
    }
    out.last().fields << text(r.value(at + 3));
}

// Adds one column pair from [name, referenced table, column, referenced
// column, referenced schema, not trusted] starting at `at` of a key of a
// table in `schema`; rows come ordered by key name and column order.
void addForeignKeyColumn(QList<ForeignKeyRow>& out, const QVariantList& r, int at, const QString& schema) {
    const QString name = text(r.value(at));
    if (out.isEmpty() || out.last().FKEY_NAME != name) {
        out << ForeignKeyRow{name, text(r.value(at + 1)), {}, text(r.value(at + 4))};
        out.last().notTrusted = r.value(at + 5).toInt() != 0;
        if (out.last().PKEY_SCHEMA_NAME.compare(schema, Qt::CaseInsensitive) == 0)
            out.last().PKEY_SCHEMA_NAME.clear();
    }
    out.last().fields << ForeignKeyField{text(r.value(at + 2)), text(r.value(at + 3))};
}

// What a routine's type says of its argument rows.
struct RoutineShape {
    bool procedure = false;
    bool function = false;
    bool tableFunction = false;
    QSet<QString> defaults; // lower-case names with a default in the definition
};

RoutineShape routineShape(const QString& serverType, const QString& definition) {
    const QString type = serverType.trimmed().toUpper();
    RoutineShape shape;
    shape.procedure = type == QLatin1String("P") || type == QLatin1String("PC") ||
                      type == QLatin1String("X") || type == QLatin1String("RF");
    shape.tableFunction = type == QLatin1String("IF") || type == QLatin1String("TF") ||
                          type == QLatin1String("FT");
    shape.function = shape.tableFunction || type == QLatin1String("FN") ||
                     type == QLatin1String("FS") || type == QLatin1String("AF");
    shape.defaults = parametersWithDefaults(definition);
    return shape;
}

ArgumentRow resultRow(const QString& typeName, int dataType) {
    ArgumentRow a;
    a.PARAM_NAME = QStringLiteral("@RETURN_VALUE");
    a.PARAM_POSITION = 1;
    a.PARAM_TYPE = codes::ParamResult;
    a.PARAM_DATATYPE = dataType;
    a.PARAM_TYPENAME = typeName;
    return a;
}

// The result row a procedure or table function has before its parameters.
QList<ArgumentRow> argumentsHead(const RoutineShape& shape) {
    if (shape.procedure)
        return {resultRow(QStringLiteral("int"), codes::TypeInt32)};
    if (shape.tableFunction)
        return {resultRow(QStringLiteral("TABLE"), codes::TypeUnknown)};
    return {};
}

// A function whose arguments hold no return value is table-valued, whatever
// its type says: some servers report an inline table-valued function as a
// scalar one and give it no return-value row.
void completeArguments(QList<ArgumentRow>& arguments, const RoutineShape& shape) {
    if (!shape.function || shape.tableFunction)
        return;
    for (const ArgumentRow& a : arguments)
        if (a.PARAM_TYPE == codes::ParamResult)
            return;
    arguments.prepend(resultRow(QStringLiteral("TABLE"), codes::TypeUnknown));
}

// An argument from [parameter_id, name, is_output, has_default_value, type
// columns…] starting at `at`.
ArgumentRow argumentFrom(const QVariantList& r, int at, const RoutineShape& shape) {
    const int id = r.value(at).toInt();
    const ClientType ct = clientType(r, at + 4);
    ArgumentRow a;
    a.PARAM_POSITION = id + 1;
    if (id == 0) { // a scalar function's return value
        a = resultRow(ct.typeName, ct.dataType);
    } else {
        a.PARAM_NAME = text(r.value(at + 1));
        a.PARAM_TYPE = r.value(at + 2).toInt() ? codes::ParamInputOutput : codes::ParamInput;
        a.PARAM_DATATYPE = ct.dataType;
        a.PARAM_TYPENAME = ct.typeName;
        const bool hasDefault =
            r.value(at + 3).toInt() != 0 || shape.defaults.contains(a.PARAM_NAME.toLower());
        a.PARAM_ATTRIBUTES = hasDefault ? codes::AttrHasDefault : 0;
    }
    a.PARAM_PRECISION = ct.precision;
    a.PARAM_SCALE = ct.scale;
    a.PARAM_LENGTH = ct.length;
    return a;
}

// Objects, columns, indexes, keys and arguments of a whole schema, each
// read in one statement.  Names resolve as the server's default collation
// does: without regard to case.
const QString kSchemaFilter = QStringLiteral(
    "JOIN sys.schemas s ON s.schema_id = o.schema_id WHERE s.name = ? ");
const QString kBatchObjects = QStringLiteral(
    "SELECT o.object_id, o.name, o.type, o.type_desc, CASE WHEN o.type IN ('P', 'PC', 'X', "
    "'RF', 'FN', 'IF', 'TF', 'FS', 'FT') THEN CAST(OBJECT_DEFINITION(o.object_id) AS ntext) END FROM "
    "sys.objects o %1AND o.type IN ('U', 'S', 'SN', 'V', 'P', 'PC', 'X', 'RF', 'FN', 'IF', "
    "'TF', 'FS', 'FT', 'AF')");
// Key columns by COL_NAME and OBJECT_NAME, not joins: as cheap on SQL
// Server, and far cheaper on servers that emulate its catalogue views.
const QString kBatchColumns = QStringLiteral(
    "SELECT c.object_id, c.name, c.column_id, c.is_nullable, c.default_object_id, %1, "
    "c.is_identity, c.is_computed FROM sys.columns c JOIN sys.objects o ON o.object_id = c.object_id "
    "%2%3ORDER BY c.object_id, c.column_id");
// Defaults from sys.default_constraints alone, not OBJECT_DEFINITION per
// column: some servers refuse an outer join to it once a computed column of
// the database uses ISNULL or COALESCE, and a join to sys.columns grows
// with the square of the schema there.  Column names by COL_NAME, as the
// keys' are.
const QString kBatchDefaults = QStringLiteral(
    "SELECT dc.parent_object_id, COL_NAME(dc.parent_object_id, dc.parent_column_id), "
    "CAST(dc.definition AS ntext) FROM sys.default_constraints dc JOIN sys.objects o ON "
    "o.object_id = dc.parent_object_id %1");
const QString kBatchIndexes = QStringLiteral(
    "SELECT i.object_id, i.name, i.is_primary_key, i.is_unique, COL_NAME(ic.object_id, ic.column_id) "
    "FROM sys.indexes i JOIN sys.index_columns ic ON ic.object_id = i.object_id AND ic.index_id = "
    "i.index_id JOIN sys.objects o ON o.object_id = i.object_id %1AND i.type > 0 AND "
    "ic.is_included_column = 0 ORDER BY i.object_id, i.name, ic.key_ordinal");
const QString kBatchForeignKeys = QStringLiteral(
    "SELECT fk.parent_object_id, fk.name, OBJECT_NAME(fk.referenced_object_id), "
    "COL_NAME(fkc.parent_object_id, fkc.parent_column_id), "
    "COL_NAME(fkc.referenced_object_id, fkc.referenced_column_id), "
    "OBJECT_SCHEMA_NAME(fk.referenced_object_id), fk.is_not_trusted FROM sys.foreign_keys fk "
    "JOIN sys.foreign_key_columns fkc ON fkc.constraint_object_id = fk.object_id "
    "JOIN sys.objects o ON o.object_id = fk.parent_object_id %1"
    "ORDER BY fk.parent_object_id, fk.name, fkc.constraint_column_id");
const QString kBatchArguments = QStringLiteral(
    "SELECT p.object_id, p.parameter_id, p.name, p.is_output, p.has_default_value, %1 FROM "
    "sys.all_parameters p JOIN sys.objects o ON o.object_id = p.object_id %2%3"
    "ORDER BY p.object_id, p.parameter_id");
// Every description of the property: of columns (class 1) and parameters
// (class 2).
const QString kBatchDescriptions = QStringLiteral(
    "SELECT ep.class, ep.major_id, ep.minor_id, CAST(CAST(ep.value AS nvarchar(max)) AS ntext) FROM "
    "sys.extended_properties ep JOIN sys.objects o ON o.object_id = ep.major_id "
    "JOIN sys.schemas s ON s.schema_id = o.schema_id WHERE ep.class IN (1, 2) AND "
    "ep.minor_id > 0 AND ep.name = ? AND s.name = ?");

// The details of objects, each kind in one statement; the filter (%1, on
// the object `o` the detail belongs to) ends in a WHERE clause.  Values bind
// in the order: the property (where the statement reads descriptions), then
// the filter's.
QString propertyJoin(const QString& majorId) {
    return QStringLiteral("LEFT JOIN sys.extended_properties ep ON ep.class = 1 AND ep.major_id = "
                          "%1 AND ep.minor_id = 0 AND ep.name = ? ")
        .arg(majorId);
}
// Triggers, their events and their descriptions, each in one pass, filtered
// on the object id each row holds (%1: a condition on it) rather than joined
// to the objects: some servers that emulate the catalogue views take a
// second or more per trigger over a join, an outer join or a subquery per
// row to sys.trigger_events, sys.sql_modules or sys.extended_properties.
// OBJECTPROPERTY's trigger properties are no help: some servers answer them
// with null.
const QString kDetailTriggers = QStringLiteral(
    "SELECT tr.parent_id, tr.name, tr.is_disabled, tr.is_instead_of_trigger, tr.object_id FROM "
    "sys.triggers tr WHERE tr.parent_class = 1 AND %1ORDER BY tr.parent_id, tr.name");
const QString kDetailTriggerEvents =
    QStringLiteral("SELECT te.object_id, te.type_desc FROM sys.trigger_events te WHERE %1");
const QString kDetailTriggerDescriptions = QStringLiteral(
    "SELECT ep.major_id, CAST(CAST(ep.value AS nvarchar(max)) AS ntext) FROM sys.extended_properties ep "
    "WHERE ep.class = 1 AND ep.minor_id = 0 AND ep.name = ? AND %1");
const QString kDetailChecks = QStringLiteral(
    "SELECT cc.parent_object_id, cc.name, CAST(cc.definition AS ntext), cc.is_disabled, "
    "CAST(CAST(ep.value AS nvarchar(max)) AS ntext), cc.is_not_trusted FROM sys.check_constraints cc "
    "JOIN sys.objects o "
    "ON o.object_id = cc.parent_object_id ") + propertyJoin(QStringLiteral("cc.object_id")) +
    QStringLiteral("%1ORDER BY cc.parent_object_id, cc.name");
// Key constraints are found by name: some servers' unique_index_id does not
// meet the index.
const QString kDetailIndexes = QStringLiteral(
    "SELECT i.object_id, i.name, i.is_primary_key, i.is_unique_constraint, i.is_unique, i.type, "
    "CAST(i.filter_definition AS ntext), COL_NAME(ic.object_id, ic.column_id), ic.is_included_column, "
    "CAST(CAST(ep.value AS nvarchar(max)) AS ntext) FROM sys.indexes i JOIN sys.index_columns ic ON "
    "ic.object_id = i.object_id AND ic.index_id = i.index_id JOIN sys.objects o ON o.object_id = "
    "i.object_id "
    "LEFT JOIN sys.key_constraints kc ON kc.parent_object_id = i.object_id AND kc.name = i.name ") +
    propertyJoin(QStringLiteral("kc.object_id")) +
    QStringLiteral("%1AND i.type > 0 ORDER BY i.object_id, i.name, ic.is_included_column, "
                   "ic.key_ordinal, ic.index_column_id");
// Seed and increment by IDENT_SEED and IDENT_INCR: some servers'
// sys.identity_columns pairs columns of other tables.  Apart from the
// computed columns, which some servers cannot read (an expression with
// ISNULL or COALESCE), so that identity columns never go with them.  Filtered
// on the column's own object id, as the triggers are: a join of sys.columns
// to the objects grows with the square of the schema on some servers.
const QString kDetailIdentity = QStringLiteral(
    "SELECT c.object_id, c.name, c.column_id, CAST(IDENT_SEED(QUOTENAME(OBJECT_SCHEMA_NAME(c.object_id)) + "
    "'.' + QUOTENAME(OBJECT_NAME(c.object_id))) AS nvarchar(40)), CAST(IDENT_INCR(QUOTENAME("
    "OBJECT_SCHEMA_NAME(c.object_id)) + '.' + QUOTENAME(OBJECT_NAME(c.object_id))) AS nvarchar(40)) FROM "
    "sys.columns c WHERE c.is_identity = 1 AND %1");
const QString kDetailComputed = QStringLiteral(
    "SELECT cc.object_id, cc.name, cc.column_id, CAST(cc.definition AS ntext), cc.is_persisted FROM "
    "sys.computed_columns cc JOIN sys.objects o ON o.object_id = cc.object_id %1");
// The sources of views, routines and triggers in one pass.  A module
// without its text is encrypted.
const QString kDetailSources =
    QStringLiteral("SELECT m.object_id, CAST(m.definition AS ntext) FROM sys.sql_modules m WHERE %1");
// Asked only where the view exists: some servers lack it.
const QString kDetailSize = QStringLiteral(
    "IF OBJECT_ID(N'sys.dm_db_partition_stats') IS NOT NULL SELECT ps.object_id, SUM(CASE WHEN ps.index_id < 2 THEN ps.row_count ELSE 0 END), "
    "SUM(ps.reserved_page_count) * 8 FROM sys.dm_db_partition_stats ps JOIN sys.objects o ON "
    "o.object_id = ps.object_id %1GROUP BY ps.object_id");
// Both ends of every reference that starts or ends in the filter's objects
// (%1: a WHERE clause on the referencing `ro`/`rs` and referenced `eo`/`es`).
const QString kDetailDependencies = QStringLiteral(
    "SELECT DISTINCT d.referencing_id, d.referenced_id, rs.name, ro.name, ro.type, "
    "OBJECT_NAME(ro.parent_object_id), COALESCE(es.name, d.referenced_schema_name, rs.name), "
    "COALESCE(eo.name, d.referenced_entity_name), eo.type, OBJECT_NAME(eo.parent_object_id) FROM "
    "sys.sql_expression_dependencies d JOIN sys.objects ro ON ro.object_id = d.referencing_id JOIN "
    "sys.schemas rs ON rs.schema_id = ro.schema_id LEFT JOIN sys.objects eo ON eo.object_id = "
    "d.referenced_id LEFT JOIN sys.schemas es ON es.schema_id = eo.schema_id %1");


void addIndexDetail(QList<IndexDetail>& out, const QVariantList& r, const QString& description) {
    const QString name = text(r.value(1));
    if (out.isEmpty() || out.last().name != name) {
        IndexDetail x;
        x.name = name;
        x.primaryKey = r.value(2).toInt() != 0;
        x.uniqueConstraint = r.value(3).toInt() != 0;
        x.unique = r.value(4).toInt() != 0;
        x.clustered = r.value(5).toInt() == 1;
        x.filter = text(r.value(6));
        x.description = description;
        out << x;
    }
    (r.value(8).toInt() ? out.last().included : out.last().columns) << text(r.value(7));
}

void sortReferences(ObjectDetails& d) {
    for (QList<ObjectRef>* refs : {&d.uses, &d.usedBy}) {
        std::sort(refs->begin(), refs->end());
        refs->erase(std::unique(refs->begin(), refs->end()), refs->end());
    }
}

} // namespace

// What a batch read of one object.
struct BatchObject {
    QString name;
    QString typeDesc;
    RoutineShape shape;
    QList<ColumnRow> columns;
    DescriptionMap defaults;
    QList<IndexRow> indexes;
    QList<ForeignKeyRow> foreignKeys;
    QList<ArgumentRow> arguments;
    DescriptionMap columnDescriptions;
    QHash<int, QString> parameterDescriptions;
    ObjectDetails details;
};

struct OdbcCatalogue::Batch {
    QString schema, property;
    bool details = false; // whether the objects' details were read
    // The parts the schema's statements read; a part the server refused is
    // asked for object by object.
    enum Part { Columns = 1, Defaults = 2, Indexes = 4, ForeignKeys = 8, Arguments = 16, Descriptions = 32 };
    int parts = 0;
    QHash<int, BatchObject> objects; // by object_id
    // Name -> object_id; and case-folded name -> the first object_id of
    // that name, for a name spelt otherwise (a server of a case-sensitive
    // collation may hold `Data` and `DATA`, each an object of its own).
    QHash<QString, int> ids, folded;
    // The object of `schema` named, when its part was read with the schema.
    const BatchObject* find(const QString& inSchema, const QString& object, Part part) const {
        if (inSchema != schema || (part && !(parts & part)))
            return nullptr;
        auto id = ids.constFind(object);
        if (id == ids.constEnd()) {
            id = folded.constFind(object.toCaseFolded());
            if (id == folded.constEnd())
                return nullptr;
        }
        const auto o = objects.constFind(*id);
        return o == objects.constEnd() ? nullptr : &*o;
    }
};

namespace {

// The server is gone or silent: no other statement can do better, so the
// reads that stand in for a refused one are not tried.
class ServerGone : public Error {
public:
    using Error::Error;
};

// A failure that took the whole of its timeout is the server's silence.
void throwSilence(const QElapsedTimer& waited, int seconds, const QString& driverMessage) {
    if (seconds > 0 && waited.elapsed() >= seconds * 1000 - 250)
        throw ServerGone(QStringLiteral("The server did not answer within %1 s.").arg(seconds));
    throw Error(driverMessage);
}

} // namespace

OdbcCatalogue::OdbcCatalogue(const QString& connectionString, Timeouts timeouts)
    : m_name(QStringLiteral("doxtera-%1").arg(connectionCounter.fetchAndAddRelaxed(1))),
      m_timeouts(timeouts) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), m_name);
    if (!db.isValid()) {
        QSqlDatabase::removeDatabase(m_name);
        throw Error(QStringLiteral("The ODBC database driver of Qt SQL is not installed."));
    }
    db.setDatabaseName(connectionString);
    if (timeouts.loginSeconds > 0)
        db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(timeouts.loginSeconds));
    QElapsedTimer waited;
    waited.start();
    if (!db.open()) {
        const QString message = errorText(db.lastError());
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        throwSilence(waited, timeouts.loginSeconds, message);
    }
}

OdbcCatalogue::~OdbcCatalogue() {
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

namespace {

// Whether a failure may mean the connection itself is gone (a restarted or
// stopped server): ODBC's communication-link states, or the driver's words
// (FreeTDS says no more than "Unknown error").
bool linkSuspect(const QSqlError& e) {
    const QString code = e.nativeErrorCode();
    if (code == QLatin1String("08S01") || code == QLatin1String("08003") ||
        code == QLatin1String("08007"))
        return true;
    const QString text = e.databaseText() + QLatin1Char('\n') + e.driverText();
    return text.contains(QLatin1String("Communication link failure"), Qt::CaseInsensitive) ||
           text.contains(QLatin1String("Write to the server failed"), Qt::CaseInsensitive) ||
           text.contains(QLatin1String("Read from the server failed"), Qt::CaseInsensitive) ||
           text.contains(QLatin1String("Unknown error"), Qt::CaseInsensitive);
}

const QString kConnectionLost = QStringLiteral(
    "The connection to the server was lost. Press Connect to connect again.");

} // namespace

bool OdbcCatalogue::answers() const {
    QSqlQuery probe(QSqlDatabase::database(m_name, false));
    return probe.exec(QStringLiteral("SELECT 1"));
}

void OdbcCatalogue::reopen() {
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    db.close();
    if (!db.open())
        throw ServerGone(kConnectionLost);
}

QList<QVariantList> OdbcCatalogue::rows(const QString& sql, const QVariantList& values) {
    QList<QVariantList> out;
    forEachRow(sql, values, [&](const QVariantList& row) { out << row; });
    return out;
}

void OdbcCatalogue::forEachRow(const QString& sql, const QVariantList& values,
                               const std::function<void(const QVariantList&)>& take) {
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    if (!db.isOpen() && !db.open()) // lost before, and still no server
        throw ServerGone(kConnectionLost);
    QSqlQuery q(db);
    q.setForwardOnly(true); // a server-side cursor costs round trips
    QElapsedTimer waited;
    waited.start();
    const bool ok = values.isEmpty() ? q.exec(sql) : [&] {
        if (!q.prepare(sql))
            return false;
        for (const QVariant& v : values)
            q.addBindValue(v);
        return q.exec();
    }();
    if (!ok) {
        const QSqlError error = q.lastError();
        if (linkSuspect(error) && !answers()) {
            q = QSqlQuery(); // the statement goes before its connection is made again
            // Made again once, and the statement run again, unless it was
            // part of a transaction: the server rolled that back with the
            // connection, so nothing may run as if it had not.
            if (m_reconnecting || m_inTransaction) {
                m_inTransaction = false;
                throw ServerGone(kConnectionLost);
            }
            reopen();
            m_reconnecting = true;
            struct Done {
                bool& flag;
                ~Done() { flag = false; }
            } done{m_reconnecting};
            forEachRow(sql, values, take);
            return;
        }
        throwSilence(waited, m_timeouts.querySeconds, errorText(error));
    }
    static const QRegularExpression begins(QStringLiteral("^\\s*BEGIN\\s+TRAN"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression ends(QStringLiteral("\\b(COMMIT|ROLLBACK)\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    if (sql.contains(ends))
        m_inTransaction = false;
    else if (sql.contains(begins))
        m_inTransaction = true;
    const int n = q.record().count();
    QVariantList row;
    while (q.next()) {
        row.clear();
        for (int i = 0; i < n; ++i)
            row << q.value(i);
        take(row);
    }
    if (q.lastError().isValid())
        throw Error(errorText(q.lastError()));
}

QStringList OdbcCatalogue::schemas() {
    QStringList out;
    for (const auto& r : rows(QStringLiteral("SELECT name FROM sys.schemas ORDER BY name")))
        out << text(r.value(0));
    return out;
}

QStringList OdbcCatalogue::objectNames(const QString& schema, ObjectKind kind) {
    const QString types = kind == ObjectKind::Views ? QStringLiteral("'V'")
                                                    : QStringLiteral("'U', 'S', 'SN'");
    QStringList out;
    for (const auto& r : rows(QStringLiteral("SELECT o.name FROM sys.objects o JOIN sys.schemas s "
                                             "ON s.schema_id = o.schema_id WHERE s.name = ? AND "
                                             "o.type IN (%1) ORDER BY o.name")
                                  .arg(types),
                              {schema}))
        out << text(r.value(0));
    return out;
}

QList<RoutineRow> OdbcCatalogue::routines(const QString& schema) {
    QList<RoutineRow> out;
    for (const auto& r : rows(QStringLiteral("SELECT SPECIFIC_NAME, ROUTINE_TYPE FROM "
                                             "INFORMATION_SCHEMA.ROUTINES WHERE SPECIFIC_SCHEMA = ?"),
                              {schema}))
        out << RoutineRow{text(r.value(0)), text(r.value(1))};
    return out;
}

const BatchObject* OdbcCatalogue::batched(const QString& schema, const QString& object,
                                          int part) const {
    return m_batch ? m_batch->find(schema, object, Batch::Part(part)) : nullptr;
}

namespace {

// A statement the server refused is said once, with what is done instead.
QString refusedStatement(const QString& what, const QString& schema, const QString& message) {
    return QStringLiteral("The %1 of schema \"%2\" could not be read in one statement (%3); they "
                          "are read object by object.")
        .arg(what, schema, message);
}

} // namespace

OdbcCatalogue::DetailFilter OdbcCatalogue::objectDetailFilter(int objectId) {
    return {QStringLiteral("WHERE o.object_id = ? "), {objectId},
            QStringLiteral("WHERE d.referencing_id = ? OR d.referenced_id = ?"), {objectId, objectId},
            QStringLiteral("(%1 = ? OR %1 IN (SELECT t.object_id FROM sys.triggers t WHERE t.parent_id = ?)) "),
            {objectId, objectId}};
}

void OdbcCatalogue::beginBatch(const QString& schema, const QString& property,
                               const QStringList& objects) {
    m_batch.reset();
    m_property = property; // also for details read object by object
    if (!m_setBased)
        return;
    auto batch = std::make_unique<Batch>();
    batch->schema = schema;
    batch->property = property;
    QSet<QString> wanted;
    for (const QString& name : objects)
        wanted.insert(name.toCaseFolded());

    // Rows of objects the run does not document are passed over as they
    // arrive, so memory follows the output, not the schema.  Without the
    // objects' list nothing is read with the schema.
    try {
        forEachRow(kBatchObjects.arg(kSchemaFilter), {schema}, [&](const QVariantList& r) {
            const QString name = text(r.value(1));
            if (!wanted.contains(name.toCaseFolded()))
                return;
            const int id = r.value(0).toInt();
            BatchObject& o = batch->objects[id];
            o.name = name;
            o.typeDesc = text(r.value(3));
            o.shape = routineShape(text(r.value(2)), text(r.value(4)));
            o.arguments = argumentsHead(o.shape);
            batch->ids.insert(name, id);
            if (!batch->folded.contains(name.toCaseFolded()))
                batch->folded.insert(name.toCaseFolded(), id);
        });
    } catch (const ServerGone&) {
        throw;
    } catch (const Error& e) {
        warn(refusedStatement(QStringLiteral("objects"), schema, e.message()));
        return;
    }
    const auto objectOf = [&](const QVariant& id) -> BatchObject* {
        const auto it = batch->objects.find(id.toInt());
        return it == batch->objects.end() ? nullptr : &*it;
    };
    // A statement the server refuses leaves its part to the reads of each
    // object; what it took before failing is dropped.
    const auto read = [&](Batch::Part part, const char* what, const QString& sql,
                          const QVariantList& values, const std::function<void(const QVariantList&)>& take,
                          const std::function<void(BatchObject&)>& drop) {
        try {
            forEachRow(sql, values, take);
            batch->parts |= part;
        } catch (const ServerGone&) {
            throw;
        } catch (const Error& e) {
            for (BatchObject& o : batch->objects)
                drop(o);
            warn(refusedStatement(QLatin1String(what), schema, e.message()));
        }
    };
    read(Batch::Columns, "columns",
         kBatchColumns.arg(kTypeColumns.arg(QLatin1String("c")), kTypeJoins.arg(QLatin1String("c")),
                           kSchemaFilter),
         {schema}, [&](const QVariantList& r) {
             if (BatchObject* o = objectOf(r.value(0)))
                 o->columns << columnFrom(r, 1);
         },
         [](BatchObject& o) { o.columns.clear(); });
    read(Batch::Defaults, "column defaults", kBatchDefaults.arg(kSchemaFilter), {schema},
         [&](const QVariantList& r) {
             BatchObject* o = objectOf(r.value(0));
             if (o && !r.value(2).isNull())
                 o->defaults.insert(text(r.value(1)), asRead(text(r.value(2))));
         },
         [](BatchObject& o) { o.defaults.clear(); });
    read(Batch::Indexes, "indexes", kBatchIndexes.arg(kSchemaFilter), {schema},
         [&](const QVariantList& r) {
             if (BatchObject* o = objectOf(r.value(0)))
                 addIndexColumn(o->indexes, r, 1);
         },
         [](BatchObject& o) { o.indexes.clear(); });
    read(Batch::ForeignKeys, "foreign keys", kBatchForeignKeys.arg(kSchemaFilter), {schema},
         [&](const QVariantList& r) {
             if (BatchObject* o = objectOf(r.value(0)))
                 addForeignKeyColumn(o->foreignKeys, r, 1, schema);
         },
         [](BatchObject& o) { o.foreignKeys.clear(); });
    read(Batch::Arguments, "parameters",
         kBatchArguments.arg(kTypeColumns.arg(QLatin1String("p")), kTypeJoins.arg(QLatin1String("p")),
                             kSchemaFilter),
         {schema}, [&](const QVariantList& r) {
             if (BatchObject* o = objectOf(r.value(0)))
                 o->arguments << argumentFrom(r, 1, o->shape);
         },
         [](BatchObject& o) { o.arguments = argumentsHead(o.shape); });
    for (BatchObject& o : batch->objects)
        completeArguments(o.arguments, o.shape);
    // Column descriptions are matched to the columns read with the schema.
    if (batch->parts & Batch::Columns)
        read(Batch::Descriptions, "descriptions", kBatchDescriptions, {property, schema},
             [&](const QVariantList& r) {
                 BatchObject* o = objectOf(r.value(1));
                 if (!o || r.value(3).isNull())
                     return;
                 const int minor = r.value(2).toInt();
                 const QString description = asRead(text(r.value(3)));
                 if (r.value(0).toInt() == 2) {
                     o->parameterDescriptions.insert(minor, description);
                     return;
                 }
                 for (const ColumnRow& c : o->columns)
                     if (c.COLUMN_POSITION == minor)
                         o->columnDescriptions.insert(c.COLUMN_NAME, description);
             },
             [](BatchObject& o) {
                 o.columnDescriptions.clear();
                 o.parameterDescriptions.clear();
             });
    if (m_readDetails) {
        QHash<int, QString> names; // every object, for the reads of each
        for (auto it = batch->objects.cbegin(); it != batch->objects.cend(); ++it)
            names.insert(it.key(), schema + QLatin1Char('.') + it->name);
        readObjectDetails(property, {kSchemaFilter, {schema}, QStringLiteral("WHERE rs.name = ? OR es.name = ?"),
                                     {schema, schema}, QStringLiteral("OBJECT_SCHEMA_NAME(%1) = ? "), {schema}},
                          [&](const QVariant& id) -> ObjectDetails* {
                              BatchObject* o = objectOf(id);
                              return o ? &o->details : nullptr;
                          },
                          schema, names);
        batch->details = true;
    }
    m_batch = std::move(batch);
}

void OdbcCatalogue::readObjectDetails(const QString& property, const DetailFilter& filter,
                                      const std::function<ObjectDetails*(const QVariant&)>& detailsOf,
                                      const QString& scope, const QHash<int, QString>& eachObject) {
    // Computed and identity columns by column_id, then in column order.
    QHash<ObjectDetails*, QMap<int, ColumnDetail>> identityOf, computedOf;
    // Each trigger's place by its object_id, and its events.
    QHash<int, std::pair<ObjectDetails*, int>> triggerAt;
    QHash<int, QSet<QString>> eventsOf;
    const auto forget = [&](ObjectDetails* d) {
        for (auto it = triggerAt.begin(); it != triggerAt.end();)
            it = it->first == d ? triggerAt.erase(it) : std::next(it);
    };
    const auto triggerOf = [&](const QVariant& id) -> TriggerDetail* {
        const auto it = triggerAt.constFind(id.toInt());
        return it == triggerAt.cend() ? nullptr : &it->first->triggers[it->second];
    };
    const auto forEachTrigger = [&](ObjectDetails& d, const std::function<void(int, TriggerDetail&)>& f) {
        for (auto it = triggerAt.cbegin(); it != triggerAt.cend(); ++it)
            if (it->first == &d)
                f(it.key(), d.triggers[it->second]);
    };
    QSet<ObjectDetails*> referenced;
    enum class On { Objects, References, Owners }; // which clause of the filter
    struct Part {
        QString what;      // for the warnings; empty: left out without a word
        QString sql;       // %1: the filter
        bool withProperty; // binds the property before the filter's values
        On on;
        QString owner; // On::Owners: the column holding the object's or trigger's id
        std::function<void(const QVariantList&)> take;
        std::function<void(ObjectDetails&)> drop; // what it took, for a read again
    };
    const Part parts[] = {
        {QStringLiteral("triggers"), kDetailTriggers, false, On::Owners, QStringLiteral("tr.parent_id"),
         [&](const QVariantList& r) {
             if (ObjectDetails* d = detailsOf(r.value(0))) {
                 triggerAt.insert(r.value(4).toInt(), {d, int(d->triggers.size())});
                 d->triggers << TriggerDetail{text(r.value(1)), {}, r.value(3).toInt() != 0,
                                              r.value(2).toInt() != 0, false, QString(), QString()};
             }
         },
         [&](ObjectDetails& d) {
             d.triggers.clear();
             forget(&d);
         }},
        {QStringLiteral("trigger events"), kDetailTriggerEvents, false, On::Owners, QStringLiteral("te.object_id"),
         [&](const QVariantList& r) {
             if (triggerAt.contains(r.value(0).toInt()))
                 eventsOf[r.value(0).toInt()] << text(r.value(1)).trimmed().toUpper();
         },
         [&](ObjectDetails& d) {
             forEachTrigger(d, [&](int id, TriggerDetail&) { eventsOf.remove(id); });
         }},
        {QStringLiteral("trigger descriptions"), kDetailTriggerDescriptions, true, On::Owners,
         QStringLiteral("ep.major_id"),
         [&](const QVariantList& r) {
             if (TriggerDetail* t = triggerOf(r.value(0)))
                 t->description = asRead(text(r.value(1)));
         },
         [&](ObjectDetails& d) {
             forEachTrigger(d, [](int, TriggerDetail& t) { t.description.clear(); });
         }},
        {QStringLiteral("check constraints"), kDetailChecks, true, On::Objects, {},
         [&](const QVariantList& r) {
             if (ObjectDetails* d = detailsOf(r.value(0)))
                 d->checks << CheckDetail{text(r.value(1)), text(r.value(2)), r.value(3).toInt() != 0,
                                          r.value(5).toInt() != 0, asRead(text(r.value(4)))};
         },
         [](ObjectDetails& d) { d.checks.clear(); }},
        {QStringLiteral("index options"), kDetailIndexes, true, On::Objects, {},
         [&](const QVariantList& r) {
             if (ObjectDetails* d = detailsOf(r.value(0)))
                 addIndexDetail(d->indexes, r, asRead(text(r.value(9))));
         },
         [](ObjectDetails& d) { d.indexes.clear(); }},
        {QStringLiteral("identity columns"), kDetailIdentity, false, On::Owners, QStringLiteral("c.object_id"),
         [&](const QVariantList& r) {
             if (ObjectDetails* d = detailsOf(r.value(0)))
                 identityOf[d].insert(r.value(2).toInt(), ColumnDetail{text(r.value(1)), QString(), false,
                                                                       true, text(r.value(3)),
                                                                       text(r.value(4))});
         },
         [&](ObjectDetails& d) { identityOf.remove(&d); }},
        {QStringLiteral("computed columns"), kDetailComputed, false, On::Objects, {},
         [&](const QVariantList& r) {
             if (ObjectDetails* d = detailsOf(r.value(0)))
                 computedOf[d].insert(r.value(2).toInt(), ColumnDetail{text(r.value(1)), text(r.value(3)),
                                                                       r.value(4).toInt() != 0, false,
                                                                       QString(), QString()});
         },
         [&](ObjectDetails& d) { computedOf.remove(&d); }},
        {QStringLiteral("sources"), kDetailSources, false, On::Owners, QStringLiteral("m.object_id"),
         [&](const QVariantList& r) {
             const auto set = [&](auto& owner) {
                 owner.encrypted = r.value(1).isNull();
                 owner.source = text(r.value(1));
             };
             if (TriggerDetail* t = triggerOf(r.value(0))) {
                 set(*t);
             } else if (ObjectDetails* d = detailsOf(r.value(0))) {
                 d->hasSource = true;
                 set(*d);
             }
         },
         [&](ObjectDetails& d) {
             d.hasSource = d.encrypted = false;
             d.source.clear();
             forEachTrigger(d, [](int, TriggerDetail& t) {
                 t.encrypted = false;
                 t.source.clear();
             });
         }},
        // Sizes need a right many users lack: without it the sections say
        // nothing about size.
        {QString(), kDetailSize, false, On::Objects, {},
         [&](const QVariantList& r) {
             if (ObjectDetails* d = detailsOf(r.value(0))) {
                 d->rows = r.value(1).toLongLong();
                 d->reservedKB = r.value(2).toLongLong();
             }
         },
         [](ObjectDetails& d) { d.rows = d.reservedKB = -1; }},
        {QStringLiteral("dependencies"), kDetailDependencies, false, On::References, {},
         [&](const QVariantList& r) {
             const ObjectRef referencing{text(r.value(2)), text(r.value(3)), text(r.value(4)).trimmed(),
                                         text(r.value(5))};
             const ObjectRef target{text(r.value(6)), text(r.value(7)), text(r.value(8)).trimmed(),
                                    text(r.value(9))};
             if (ObjectDetails* d = detailsOf(r.value(0))) {
                 d->uses << target;
                 referenced << d;
             }
             if (!r.value(1).isNull())
                 if (ObjectDetails* d = detailsOf(r.value(1))) {
                     d->usedBy << referencing;
                     referenced << d;
                 }
         },
         [&](ObjectDetails& d) {
             d.uses.clear();
             d.usedBy.clear();
             referenced.remove(&d);
         }},
    };
    const auto run = [&](const Part& part, const DetailFilter& where) {
        const QString clause = part.on == On::References ? where.references
                               : part.on == On::Owners   ? where.owners.arg(part.owner)
                                                         : where.objects;
        const QVariantList& values = part.on == On::References ? where.referenceValues
                                     : part.on == On::Owners   ? where.ownerValues
                                                               : where.values;
        forEachRow(part.sql.arg(clause), part.withProperty ? QVariantList{property} + values : values,
                   part.take);
    };
    // A server that lacks a catalogue view or refuses a statement leaves
    // that part out, or, for a whole schema, reads it object by object (in
    // the order of their ids: the same reads and warnings in every run);
    // the run goes on with what there is.
    QList<int> objectIds = eachObject.keys();
    std::sort(objectIds.begin(), objectIds.end());
    for (const Part& part : parts) {
        try {
            run(part, filter);
            continue;
        } catch (const ServerGone&) {
            throw;
        } catch (const Error& e) {
            if (part.what.isEmpty())
                continue;
            warn(eachObject.isEmpty()
                     ? QStringLiteral("The %1 of \"%2\" could not be read: %3").arg(part.what, scope, e.message())
                     : refusedStatement(part.what, scope, e.message()));
            if (eachObject.isEmpty())
                continue;
        }
        for (const int id : objectIds) {
            ObjectDetails* d = detailsOf(id);
            if (!d)
                continue;
            part.drop(*d);
            try {
                run(part, objectDetailFilter(id));
            } catch (const ServerGone&) {
                throw;
            } catch (const Error& e) {
                warn(QStringLiteral("The %1 of \"%2\" could not be read: %3")
                         .arg(part.what, eachObject.value(id), e.message()));
            }
        }
    }
    for (auto it = triggerAt.cbegin(); it != triggerAt.cend(); ++it) {
        const QSet<QString> events = eventsOf.value(it.key());
        for (const char* event : {"INSERT", "UPDATE", "DELETE"})
            if (events.contains(QLatin1String(event)))
                it->first->triggers[it->second].events << QLatin1String(event);
    }
    // Identity and computed columns of an object in column order.
    QSet<ObjectDetails*> withColumns;
    for (const auto* columns : {&identityOf, &computedOf})
        for (auto it = columns->cbegin(); it != columns->cend(); ++it)
            withColumns << it.key();
    for (ObjectDetails* d : withColumns) {
        QMap<int, ColumnDetail> all = identityOf.value(d);
        all.insert(computedOf.value(d));
        d->columns = all.values();
    }
    for (ObjectDetails* d : referenced)
        sortReferences(*d);
}

std::optional<ObjectDetails> OdbcCatalogue::details(const QString& schema, const QString& object) {
    if (m_batch && m_batch->schema == schema && m_batch->details)
        if (const BatchObject* o = batched(schema, object))
            return o->details;
    if (!m_readDetails)
        return std::nullopt;
    const auto id = rows(QStringLiteral("SELECT %1").arg(kObjectId), {schema, object});
    if (id.isEmpty() || id.first().value(0).isNull())
        return std::nullopt;
    const int objectId = id.first().value(0).toInt();
    ObjectDetails details;
    readObjectDetails(m_property, objectDetailFilter(objectId), [&](const QVariant& v) {
        return v.toInt() == objectId ? &details : nullptr;
    }, schema + QLatin1Char('.') + object);
    return details;
}

void OdbcCatalogue::endBatch() { m_batch.reset(); }

QStringList OdbcCatalogue::keyColumns(const QString& schema, const QString& table) {
    QStringList out;
    if (const BatchObject* o = batched(schema, table, Batch::Indexes)) {
        for (const IndexRow& i : o->indexes)
            if (i.INDEX_TYPE == codes::IndexPrimaryKey)
                return i.fields;
        return out;
    }
    for (const auto& r :
         rows(QStringLiteral("SELECT c.name FROM sys.indexes i JOIN sys.index_columns ic ON "
                             "ic.object_id = i.object_id AND ic.index_id = i.index_id JOIN "
                             "sys.columns c ON c.object_id = ic.object_id AND c.column_id = "
                             "ic.column_id WHERE i.is_primary_key = 1 AND i.object_id = %1 "
                             "ORDER BY ic.key_ordinal")
                  .arg(kObjectId),
              {schema, table}))
        out << text(r.value(0));
    return out;
}

QString OdbcCatalogue::kindText(const QString& schema, const QString& object) {
    if (const BatchObject* o = batched(schema, object))
        return o->typeDesc;
    const auto r = rows(QStringLiteral("SELECT so.type_desc FROM sys.objects so JOIN sys.schemas "
                                       "ss ON ss.schema_id = so.schema_id WHERE ss.name = ? AND "
                                       "so.name = ?"),
                        {schema, object});
    return r.isEmpty() ? QString() : text(r.first().value(0));
}

QList<IndexRow> OdbcCatalogue::indexes(const QString& schema, const QString& table) {
    if (const BatchObject* o = batched(schema, table, Batch::Indexes))
        return o->indexes;
    QList<IndexRow> out;
    forEachRow(QStringLiteral("SELECT i.name, i.is_primary_key, i.is_unique, c.name FROM "
                              "sys.indexes i JOIN sys.index_columns ic ON ic.object_id = "
                              "i.object_id AND ic.index_id = i.index_id JOIN sys.columns c ON "
                              "c.object_id = ic.object_id AND c.column_id = ic.column_id WHERE "
                              "i.object_id = %1 AND i.type > 0 AND ic.is_included_column = 0 "
                              "ORDER BY i.name, ic.key_ordinal")
                   .arg(kObjectId),
               {schema, table}, [&](const QVariantList& r) { addIndexColumn(out, r, 0); });
    return out;
}

QList<ForeignKeyRow> OdbcCatalogue::foreignKeys(const QString& schema, const QString& table) {
    if (const BatchObject* o = batched(schema, table, Batch::ForeignKeys))
        return o->foreignKeys;
    QList<ForeignKeyRow> out;
    forEachRow(QStringLiteral("SELECT fk.name, rt.name, pc.name, rc.name, SCHEMA_NAME(rt.schema_id), "
                              "fk.is_not_trusted FROM sys.foreign_keys fk "
                              "JOIN sys.foreign_key_columns fkc ON fkc.constraint_object_id = "
                              "fk.object_id JOIN sys.columns pc ON pc.object_id = "
                              "fkc.parent_object_id AND pc.column_id = fkc.parent_column_id JOIN "
                              "sys.objects rt ON rt.object_id = fk.referenced_object_id JOIN "
                              "sys.columns rc ON rc.object_id = fkc.referenced_object_id AND "
                              "rc.column_id = fkc.referenced_column_id WHERE fk.parent_object_id "
                              "= %1 ORDER BY fk.name, fkc.constraint_column_id")
                   .arg(kObjectId),
               {schema, table}, [&](const QVariantList& r) { addForeignKeyColumn(out, r, 0, schema); });
    return out;
}

QList<ColumnRow> OdbcCatalogue::columns(const QString& schema, const QString& object) {
    if (const BatchObject* o = batched(schema, object, Batch::Columns))
        return o->columns;
    QList<ColumnRow> out;
    forEachRow(QStringLiteral("SELECT c.name, c.column_id, c.is_nullable, c.default_object_id, "
                              "%1, c.is_identity, c.is_computed FROM sys.columns c %2WHERE "
                              "c.object_id = %3 ORDER BY c.column_id")
                   .arg(kTypeColumns.arg(QLatin1String("c")), kTypeJoins.arg(QLatin1String("c")),
                        kObjectId),
               {schema, object}, [&](const QVariantList& r) { out << columnFrom(r, 0); });
    if (out.isEmpty())
        checkReachable(schema, object);
    return out;
}

bool OdbcCatalogue::storesParameterProperties(const QString& schema, const QString& levelType,
                                              const QString& routine, const QString& parameter) {
    if (m_parameterProperties)
        return *m_parameterProperties;
    const auto quoted = [](const QString& text) {
        return QStringLiteral("N'%1'").arg(QString(text).replace(QLatin1Char('\''), QStringLiteral("''")));
    };
    try {
        // A property name of its own, so no property of the user's is met.
        rows(QStringLiteral("BEGIN TRANSACTION; EXEC sp_addextendedproperty N'doxtera_probe', N'x', "
                            "N'schema', %1, %2, %3, N'parameter', %4; ROLLBACK TRANSACTION;")
                 .arg(quoted(schema), quoted(levelType), quoted(routine), quoted(parameter)));
        m_parameterProperties = true;
    } catch (const Error&) {
        m_parameterProperties = false;
    }
    rows(QStringLiteral("IF @@TRANCOUNT > 0 ROLLBACK TRANSACTION"));
    return *m_parameterProperties;
}

void OdbcCatalogue::checkReachable(const QString& schema, const QString& object) {
    // A synonym has no columns; an object the server names with characters
    // it cannot match again (replacement marks) has none by that name.
    if (rows(QStringLiteral("SELECT 1 FROM sys.objects so JOIN sys.schemas ss ON ss.schema_id = "
                            "so.schema_id WHERE ss.name = ? AND so.name = ?"),
             {schema, object})
            .isEmpty())
        warn(QStringLiteral("The details of \"%1.%2\" cannot be read by its name; it is "
                            "documented without them.")
                 .arg(schema, object));
}

QList<ArgumentRow> OdbcCatalogue::arguments(const QString& schema, const QString& routine) {
    if (const BatchObject* o = batched(schema, routine, Batch::Arguments))
        return o->arguments;
    const auto head = rows(QStringLiteral("SELECT so.type, CAST(OBJECT_DEFINITION(so.object_id) AS ntext) FROM "
                                          "sys.objects so JOIN sys.schemas ss ON ss.schema_id = "
                                          "so.schema_id WHERE ss.name = ? AND so.name = ?"),
                           {schema, routine});
    if (head.isEmpty()) {
        checkReachable(schema, routine);
        return {};
    }
    const RoutineShape shape = routineShape(text(head.first().value(0)), text(head.first().value(1)));
    QList<ArgumentRow> out = argumentsHead(shape);
    forEachRow(QStringLiteral("SELECT p.parameter_id, p.name, p.is_output, p.has_default_value, "
                              "%1 FROM sys.all_parameters p %2WHERE p.object_id = %3 ORDER BY "
                              "p.parameter_id")
                   .arg(kTypeColumns.arg(QLatin1String("p")), kTypeJoins.arg(QLatin1String("p")),
                        kObjectId),
               {schema, routine}, [&](const QVariantList& r) { out << argumentFrom(r, 0, shape); });
    completeArguments(out, shape);
    return out;
}

DescriptionMap OdbcCatalogue::objectDescriptions(const QString& schema, const QString& property) {
    DescriptionMap out;
    for (const auto& r : rows(QStringLiteral("SELECT o.name, CAST(CAST(ep.value AS nvarchar(max)) AS ntext) "
                                             "FROM sys.extended_properties ep JOIN sys.objects o "
                                             "ON o.object_id = ep.major_id JOIN sys.schemas s ON "
                                             "s.schema_id = o.schema_id WHERE ep.class = 1 AND "
                                             "ep.minor_id = 0 AND ep.name = ? AND s.name = ?"),
                              {property, schema}))
        if (!r.value(1).isNull())
            out.insert(text(r.value(0)), asRead(text(r.value(1))));
    return out;
}

DescriptionMap OdbcCatalogue::columnDescriptions(const QString& schema, const QString& object,
                                                 const QString& property) {
    if (const BatchObject* o = batched(schema, object, Batch::Descriptions); o && property == m_batch->property)
        return o->columnDescriptions;
    DescriptionMap out;
    for (const auto& r : rows(QStringLiteral("SELECT c.name, CAST(CAST(ep.value AS nvarchar(max)) AS ntext) "
                                             "FROM sys.extended_properties ep JOIN sys.columns c "
                                             "ON c.object_id = ep.major_id AND c.column_id = "
                                             "ep.minor_id WHERE ep.class = 1 AND ep.name = ? AND "
                                             "ep.major_id = %1")
                                  .arg(kObjectId),
                              {property, schema, object}))
        if (!r.value(1).isNull())
            out.insert(text(r.value(0)), asRead(text(r.value(1))));
    return out;
}

QHash<int, QString> OdbcCatalogue::parameterDescriptions(const QString& schema,
                                                         const QString& routine,
                                                         const QString& property) {
    if (const BatchObject* o = batched(schema, routine, Batch::Descriptions); o && property == m_batch->property)
        return o->parameterDescriptions;
    QHash<int, QString> out;
    for (const auto& r : rows(QStringLiteral("SELECT ep.minor_id, CAST(CAST(ep.value AS "
                                             "nvarchar(max)) AS ntext) FROM sys.extended_properties ep "
                                             "WHERE ep.class = 2 AND ep.name = ? AND ep.major_id "
                                             "= %1")
                                  .arg(kObjectId),
                              {property, schema, routine}))
        if (!r.value(1).isNull())
            out.insert(r.value(0).toInt(), asRead(text(r.value(1))));
    return out;
}

DescriptionMap OdbcCatalogue::columnDefaults(const QString& schema, const QString& table) {
    if (const BatchObject* o = batched(schema, table, Batch::Defaults))
        return o->defaults;
    DescriptionMap out;
    for (const auto& r : rows(QStringLiteral("SELECT c.name, CAST(OBJECT_DEFINITION(c.default_object_id) AS ntext) "
                                             "FROM sys.columns c WHERE c.object_id = %1 AND "
                                             "c.default_object_id <> 0")
                                  .arg(kObjectId),
                              {schema, table}))
        if (!r.value(1).isNull())
            out.insert(text(r.value(0)), asRead(text(r.value(1))));
    return out;
}

QString OdbcCatalogue::databaseCollation(const QString& database) {
    const auto r = rows(QStringLiteral("SELECT CAST(DATABASEPROPERTYEX(?, 'Collation') AS "
                                       "nvarchar(128))"),
                        {database});
    return r.isEmpty() ? QString() : text(r.first().value(0));
}

QString OdbcCatalogue::databaseStatus(const QString& database) {
    const auto r = rows(QStringLiteral("SELECT CAST(DATABASEPROPERTYEX(?, 'Status') AS "
                                       "nvarchar(128))"),
                        {database});
    return r.isEmpty() ? QString() : text(r.first().value(0));
}

QString OdbcCatalogue::serverVersion() {
    const auto r = rows(QStringLiteral("SELECT @@version"));
    return r.isEmpty() ? QString() : text(r.first().value(0));
}

} // namespace dox
