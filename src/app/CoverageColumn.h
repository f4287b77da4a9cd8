#pragma once

#include "coverage/Coverage.h"

#include <QHash>
#include <functional>

class QLabel;
namespace dox {
class Catalogue;
class DescFile;
class ObjectTree;
} // namespace dox

// How much of each object of the tree is described, for the tree's
// "Described" column, and the members of the selected object that have
// none, listed under the tree.
class CoverageColumn {
public:
    CoverageColumn();

    // The label that lists the selected object's undescribed members.
    QLabel* missingLabel() const { return m_missing; }

    // Measures the coverage of the objects of `tree`, as the tree shows it
    // next; touches nothing shown.  `step`, when given, is called after each
    // object (it may throw to stop).
    static dox::CoverageReport measure(dox::Catalogue& catalogue, const QString& schema,
                                       const QString& property, const dox::DescFile* tmp,
                                       const dox::ObjectTree& tree,
                                       const std::function<void()>& step = {});
    // Shows a measured coverage in the column.
    void show(const dox::CoverageReport& report);
    // The coverage of the object of this kind (dox::KindTable …) and
    // caption; null when not measured.
    const dox::ObjectCoverage* of(int kind, const QString& caption) const;
    void clear();
    // Lists the undescribed members of the object with this caption.
    void select(const QString& caption);

private:
    QLabel* m_missing;
    QHash<QString, dox::ObjectCoverage> m_objects; // case-folded "kind/name"
};
