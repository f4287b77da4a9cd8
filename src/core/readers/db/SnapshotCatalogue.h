#pragma once

#include "db/Catalogue.h"

#include <memory>

namespace dox {

struct Snapshot;

// A catalogue read from a JSON snapshot file ("doxtera-catalogue",
// version 1).  Names are matched without regard to case, as on a server
// with the default collation.
class SnapshotCatalogue : public Catalogue {
public:
    // Reads the file; throws Error naming the file and the place of a fault,
    // e.g. "schemas[0].tables[3].columns[1].COLUMN_DATATYPE: expected a number".
    explicit SnapshotCatalogue(const QString& path);
    ~SnapshotCatalogue() override;

    QString server() const;
    QString database() const;
    std::optional<SnapshotOrigin> snapshotOrigin() const override {
        return SnapshotOrigin{server(), database()};
    }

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
    std::optional<ObjectDetails> details(const QString& schema, const QString& object) override;

private:
    std::unique_ptr<Snapshot> m_snapshot;
};

// Writes the catalogue of one database as a snapshot file, with the
// descriptions of the named extended properties and, with `details`, each
// object's details as far as the catalogue gives them; `schemas` (names as
// the catalogue gives them) keeps those only.  Throws Error.
void writeSnapshot(Catalogue& source, const QString& server, const QString& database,
                   const QStringList& properties, const QString& path, bool details = true,
                   const QStringList& schemas = {});

} // namespace dox
