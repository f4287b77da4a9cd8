#pragma once

#include "catalogue/DescriptionInventory.h"

#include <QMap>
#include <QStringList>

namespace dox {

// How much of an object, a kind or a schema is described.
struct CoverageCount {
    int objects = 0, objectsDescribed = 0;
    int members = 0, membersDescribed = 0;
    // Members described in percent; 100 where there is no member.
    double memberPercent() const;
    void add(const CoverageCount& other);
};

struct ObjectCoverage {
    QString name;
    int kind = 0;
    bool described = false;  // its own description, from the file else the database
    CoverageCount count;     // one object; its columns or parameters
    QStringList undescribed; // members with no description
};

struct CoverageReport {
    QList<ObjectCoverage> objects;
    QMap<int, CoverageCount> kinds; // by the tree's object kind
    CoverageCount schema;
    QList<OrphanEntry> orphans; // what the description file holds for nothing
};

// Coverage as a run decides descriptions: the description file's, else the
// database's property.  The orphans are listed with it.
CoverageReport measureCoverage(const QList<DescribedObject>& inventory,
                               const QList<OrphanEntry>& orphans = {});

// The caption of a kind in reports: "table", "view", "procedure", "function".
QString kindName(int kind);

// The report as a table to read: object, kind, description yes/no, members
// described/total, percent; then totals per kind and for the schema; then
// the description file's orphans, one a line.
QStringList coverageTable(const CoverageReport& report, const QString& schema);
// The report as JSON for tools.
QString coverageJson(const CoverageReport& report, const QString& schema);

// Several schemas: each one's table in turn, then the line of all of them
// ("Total of 3 schemas: 12/20 objects described, 40/80 members described,
// 50.0 %"); in JSON {"schemas": [each as above], "total": …}.
using SchemaCoverage = QList<std::pair<QString, CoverageReport>>;
QStringList coverageTables(const SchemaCoverage& schemas);
QString coverageJson(const SchemaCoverage& schemas);
CoverageCount coverageTotal(const SchemaCoverage& schemas);

} // namespace dox
