#pragma once

#include "db/Catalogue.h"

#include <QVariant>

class QSqlQuery;

namespace dox {

// The live catalogue: SQL Server's catalog views read through Qt SQL's ODBC
// driver.  Names always travel as bound parameters.
class OdbcCatalogue : public Catalogue {
public:
    // Opens the connection; throws Error with the driver's and the server's
    // message when that fails.
    explicit OdbcCatalogue(const QString& connectionString);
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

    // Runs a statement with bound values and reads every row whole; null
    // fields read as invalid QVariants.
    QList<QVariantList> rows(const QString& sql, const QVariantList& values = {});

private:
    QString m_name; // the Qt SQL connection name
};

} // namespace dox
