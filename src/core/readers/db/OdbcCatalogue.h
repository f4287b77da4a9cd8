#pragma once

#include "db/Catalogue.h"
#include "db/Connection.h"

#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

class QSqlQuery;

namespace dox {

struct BatchObject;

// The live catalogue: SQL Server's catalog views read through Qt SQL's ODBC
// driver.  Names always travel as bound parameters.
class OdbcCatalogue : public Catalogue, public DescriptionStore {
public:
    // Opens the connection; throws Error with the driver's and the server's
    // message when that fails, or with "The server did not answer within
    // n s." when the sign-in or a later statement outlasts its timeout.
    explicit OdbcCatalogue(const QString& connectionString, Timeouts timeouts = {});
    ~OdbcCatalogue() override;

    QStringList schemas() override;
    QStringList objectNames(const QString& schema, ObjectKind kind) override;
    QList<RoutineRow> routines(const QString& schema) override;
    QStringList keyColumns(const QString& schema, const QString& table) override;
    QString kindText(const QString& schema, const QString& object) override;
    QList<IndexRow> indexes(const QString& schema, const QString& table) override;
    QList<ForeignKeyRow> foreignKeys(const QString& schema, const QString& table) override;
    QList<ColumnRow> columns(const QString& schema, const QString& object) override;
    QList<ArgumentRow> arguments(const QString& schema, const QString& routine) override;
    DescriptionMap objectDescriptions(const QString& schema, const QString& property) override;
    DescriptionMap columnDescriptions(const QString& schema, const QString& object,
                                      const QString& property) override;
    QHash<int, QString> parameterDescriptions(const QString& schema, const QString& routine,
                                              const QString& property) override;
    DescriptionMap columnDefaults(const QString& schema, const QString& table) override;
    QString databaseCollation(const QString& database) override;
    QString databaseStatus(const QString& database) override;
    QString serverVersion() override;
    void beginBatch(const QString& schema, const QString& property,
                    const QStringList& objects) override;
    void endBatch() override;
    void keepLineBreaks(bool on) override { m_keepLineBreaks = on; }
    void readDetails(bool on) override { m_readDetails = on; }
    std::optional<ObjectDetails> details(const QString& schema, const QString& object) override;
    DescriptionStore* descriptionStore() override { return this; }
    void setSetBased(bool on) override { m_setBased = on; }

    // Tried once per connection on the parameter named, in a transaction
    // rolled back.
    bool storesParameterProperties(const QString& schema, const QString& levelType,
                                   const QString& routine, const QString& parameter) override;
    void execute(const QString& sql) override { rows(sql); }

    // Runs a statement with bound values and reads every row whole; null
    // fields read as invalid QVariants.
    QList<QVariantList> rows(const QString& sql, const QVariantList& values = {});
    // The same, handing each row over as it arrives instead of keeping them.
    void forEachRow(const QString& sql, const QVariantList& values,
                    const std::function<void(const QVariantList&)>& take);

private:
    // A description or default as read: marked unless kept as stored.
    QString asRead(const QString& text) const {
        return m_keepLineBreaks ? text : markLineBreaks(text);
    }
    bool m_keepLineBreaks = false;
    // A lost connection is made again once per statement, never inside a
    // transaction (BEGIN TRANSACTION seen, no COMMIT or ROLLBACK yet).
    void reopen();
    bool answers() const; // whether the connection still runs a statement
    bool m_reconnecting = false;
    bool m_inTransaction = false;
    bool m_readDetails = false;
    QString m_property = defaultDescriptionProperty(); // of the last batch asked for
    // Which objects' details a read takes: as a clause on the object `o`
    // (ending in WHERE), on the ends of references, and as a condition on a
    // column holding the id of the object or of one of its triggers (%1).
    struct DetailFilter {
        QString objects;
        QVariantList values;
        QString references;
        QVariantList referenceValues;
        QString owners;
        QVariantList ownerValues;
    };
    static DetailFilter objectDetailFilter(int objectId);
    // Reads the details of the objects a filter selects into what
    // `detailsOf` gives for an object_id (none: not wanted).  `scope` names
    // what is read for the warnings: a schema, or one "schema.object".  For
    // a whole schema, `eachObject` names its objects by object_id: a part
    // the server refuses to read at once is read for each of them.
    void readObjectDetails(const QString& property, const DetailFilter& filter,
                           const std::function<ObjectDetails*(const QVariant&)>& detailsOf,
                           const QString& scope, const QHash<int, QString>& eachObject = {});
    std::optional<bool> m_parameterProperties;
    // Warns when no object of that name is found.
    void checkReachable(const QString& schema, const QString& object);
    struct Batch;
    // The batch's entry for an object of `schema`, or none when no batch
    // covers it (then the server is asked).
    // `part`, when given, is the part of the batch wanted (Batch::Part).
    const BatchObject* batched(const QString& schema, const QString& object, int part = 0) const;

    QString m_name; // the Qt SQL connection name
    Timeouts m_timeouts;
    bool m_setBased = true;
    std::unique_ptr<Batch> m_batch;
};

} // namespace dox
