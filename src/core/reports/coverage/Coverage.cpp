/*
 * Counts how many objects and members of a database have descriptions and renders the counts as
 * text lines or JSON. measureCoverage turns an inventory into a report with one entry per object
 * and sums per kind and per schema. The table and JSON functions only read such reports, for one
 * schema or for several with a grand total. Percentages are not stored but worked out from the
 * counts on output, so a sum of counts gives a properly weighted figure.
 */
#include "coverage/Coverage.h"

#include "catalogue/ObjectTree.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace dox {

double CoverageCount::memberPercent() const {
    return members == 0 ? 100.0 : 100.0 * membersDescribed / members;
}

// Adds counts and not percentages: 1 of 1 and 0 of 3 make 1 of 4, thus 25 percent and not the 50
// of an average.
void CoverageCount::add(const CoverageCount& other) {
    objects += other.objects;
    objectsDescribed += other.objectsDescribed;
    members += other.members;
    membersDescribed += other.membersDescribed;
}

// Whatever has no case of its own is called a table. reportJson uses these names as keys, so a new
// kind needs its own case or it would share the key "table".
QString kindName(int kind) {
    switch (kind) {
    case KindView: return QStringLiteral("view");
    case KindProcedure: return QStringLiteral("procedure");
    case KindFunction: return QStringLiteral("function");
    default: return QStringLiteral("table");
    }
}

namespace {

QString percent(const CoverageCount& c) {
    return QString::number(c.memberPercent(), 'f', 1) + QLatin1Char('%');
}

QJsonObject countJson(const CoverageCount& c) {
    // The percentage stays a number here, rounded to one decimal: 66.67 becomes 667 and then 66.7.
    // Dividing by 10.0 and not 10 keeps the decimal.
    return QJsonObject{{"objects", c.objects},
                       {"objectsDescribed", c.objectsDescribed},
                       {"members", c.members},
                       {"membersDescribed", c.membersDescribed},
                       {"memberPercent", qRound(c.memberPercent() * 10) / 10.0}};
}

} // namespace

// Collects all rows as cells first, because a column's width is known only when the last total is
// in; the lines are laid out in a second pass.
QStringList coverageTable(const CoverageReport& report, const QString& schema) {
    QList<QStringList> rows{{"Object", "Kind", "Described", "Members", "Percent"}};
    for (const ObjectCoverage& o : report.objects)
        rows << QStringList{schema + QLatin1Char('.') + o.name, kindName(o.kind),
                            o.described ? QStringLiteral("yes") : QStringLiteral("no"),
                            QStringLiteral("%1/%2").arg(o.count.membersDescribed).arg(o.count.members),
                            percent(o.count)};
    // In a total row the "Described" column holds a count such as "3/4" in place of yes or no, and
    // the kind stays empty.
    const auto total = [&](const QString& what, const CoverageCount& c) {
        rows << QStringList{what, QString(),
                            QStringLiteral("%1/%2").arg(c.objectsDescribed).arg(c.objects),
                            QStringLiteral("%1/%2").arg(c.membersDescribed).arg(c.members), percent(c)};
    };
    // Remembers where the totals begin, for the rule drawn above them.
    const int firstTotal = int(rows.size());
    for (auto it = report.kinds.cbegin(); it != report.kinds.cend(); ++it)
        total(QStringLiteral("Total %1s").arg(kindName(it.key())), it.value());
    total(QStringLiteral("Total schema %1").arg(schema), report.schema);
    // One width per header column; a row with more than five cells would write past the list, so a
    // new column needs this number raised too.
    QList<int> widths(5, 0);
    for (const QStringList& r : rows)
        for (int i = 0; i < r.size(); ++i)
            widths[i] = qMax(widths[i], int(r.at(i).size()));
    QStringList lines;
    for (int n = 0; n < rows.size(); ++n) {
        // A rule goes below the header and above the first total. Without objects both places are
        // row 1, and the single condition draws one rule only.
        if (n == 1 || n == firstTotal) {
            QStringList rule;
            for (const int w : widths)
                rule << QString(w, QLatin1Char('-'));
            lines << rule.join(QStringLiteral("  "));
        }
        QStringList cells;
        // The counts and percentages, columns 3 and 4, are aligned to the right and the texts
        // before them to the left.
        for (int i = 0; i < rows[n].size(); ++i)
            cells << (i >= 3 ? rows[n][i].rightJustified(widths[i]) : rows[n][i].leftJustified(widths[i]));
        QString line = cells.join(QStringLiteral("  "));
        while (line.endsWith(QLatin1Char(' ')))
            line.chop(1);
        lines << line;
    }
    if (!report.orphans.isEmpty()) {
        lines << QString() << QStringLiteral("In the description file, matching nothing in the database:");
        // An entry without a key concerns the section itself and shows no dot. The texts go in
        // through one arg() call, so a percent sign inside a name is not taken for a place marker.
        for (const OrphanEntry& o : report.orphans)
            lines << QStringLiteral("  %1%2: %3%4")
                         .arg(o.section, o.key.isEmpty() ? QString() : QLatin1Char('.') + o.key,
                              orphanStateName(o.missing),
                              o.renamedTo.isEmpty() ? QString()
                                                    : QStringLiteral("; perhaps renamed to ") + o.renamedTo);
    }
    return lines;
}

namespace {

QJsonObject reportJson(const CoverageReport& report, const QString& schema) {
    QJsonArray objects;
    for (const ObjectCoverage& o : report.objects) {
        QJsonObject j = countJson(o.count);
        // For a single object these two would just say 1 and then 0 or 1; "described" tells the
        // same more plainly.
        j.remove(QStringLiteral("objects"));
        j.remove(QStringLiteral("objectsDescribed"));
        j.insert(QStringLiteral("name"), o.name);
        j.insert(QStringLiteral("kind"), kindName(o.kind));
        j.insert(QStringLiteral("described"), o.described);
        j.insert(QStringLiteral("undescribed"), QJsonArray::fromStringList(o.undescribed));
        objects << j;
    }
    QJsonObject kinds;
    for (auto it = report.kinds.cbegin(); it != report.kinds.cend(); ++it)
        kinds.insert(kindName(it.key()), countJson(it.value()));
    QJsonArray orphans;
    for (const OrphanEntry& o : report.orphans) {
        QJsonObject j{{"section", o.section}, {"key", o.key}, {"state", orphanStateName(o.missing)}};
        // The key is left out where no new name is known, so a reader must test for its presence.
        if (!o.renamedTo.isEmpty())
            j.insert("renamedTo", o.renamedTo);
        orphans << j;
    }
    return QJsonObject{{"schema", schema}, {"objects", objects}, {"kinds", kinds},
                       {"total", countJson(report.schema)}, {"orphans", orphans}};
}

} // namespace

QString coverageJson(const CoverageReport& report, const QString& schema) {
    return QString::fromUtf8(QJsonDocument(reportJson(report, schema)).toJson(QJsonDocument::Indented));
}

// Sums the schema totals, which already hold every object once; adding the kinds as well would
// count each object twice.
CoverageCount coverageTotal(const SchemaCoverage& schemas) {
    CoverageCount total;
    for (const auto& [name, report] : schemas)
        total.add(report.schema);
    return total;
}

QStringList coverageTables(const SchemaCoverage& schemas) {
    QStringList lines;
    // The empty string leaves a blank line after each schema's table, also before the closing
    // total.
    for (const auto& [name, report] : schemas)
        lines << coverageTable(report, name) << QString();
    const CoverageCount total = coverageTotal(schemas);
    // With no schemas this is the only line, and it ends in 100.0% since there are no members.
    lines << QStringLiteral("Total of %1 schemas: %2/%3 objects described, %4/%5 members described, %6")
                 .arg(schemas.size())
                 .arg(total.objectsDescribed)
                 .arg(total.objects)
                 .arg(total.membersDescribed)
                 .arg(total.members)
                 .arg(percent(total));
    return lines;
}

// Gives one object with the schemas' reports in an array and the grand total beside it, whereas
// the overload for one report puts that report at the top level.
QString coverageJson(const SchemaCoverage& schemas) {
    QJsonArray each;
    for (const auto& [name, report] : schemas)
        each << reportJson(report, name);
    return QString::fromUtf8(
        QJsonDocument(QJsonObject{{"schemas", each}, {"total", countJson(coverageTotal(schemas))}})
            .toJson(QJsonDocument::Indented));
}

// Goes through the inventory once and keeps its order in the report. Orphans are passed along
// unchanged and have no part in the counts.
CoverageReport measureCoverage(const QList<DescribedObject>& inventory,
                               const QList<OrphanEntry>& orphans) {
    CoverageReport report;
    report.orphans = orphans;
    for (const DescribedObject& o : inventory) {
        ObjectCoverage c;
        c.name = o.name;
        c.kind = o.kind;
        // The file's and the database's descriptions are judged together, here and for the members
        // below.
        c.described = isDescribed(o.file, o.database);
        c.count.objects = 1;
        c.count.objectsDescribed = c.described ? 1 : 0;
        // A table with three columns, two of them described, ends with members 3, membersDescribed
        // 2 and the third name in undescribed; the table then shows "2/3" and "66.7%".
        for (const DescribedMember& m : o.members) {
            ++c.count.members;
            if (isDescribed(m.file, m.database))
                ++c.count.membersDescribed;
            else
                c.undescribed << m.name;
        }
        // The entry for a kind comes into being with its first object, so kinds that do not occur
        // get no total row and no JSON key. The counts must be complete by now, as add() takes
        // their present values.
        report.kinds[o.kind].add(c.count);
        report.schema.add(c.count);
        report.objects << c;
    }
    return report;
}

} // namespace dox
