#pragma once

#include "coverage/Coverage.h"

#include <QHash>

class QLabel;
namespace dox {
class Catalogue;
class DescFile;
class ObjectTree;
} // namespace dox
class QTreeWidget;

// How much of each object is described, beside its name in the object tree
// (a second column "Described" with "members described/members"; objects
// without a description of their own in red, fully described ones plain),
// and the members of the selected object that have none, under the tree.
class CoverageColumn {
public:
    explicit CoverageColumn(QTreeWidget* tree);

    // The label that lists the selected object's undescribed members.
    QLabel* missingLabel() const { return m_missing; }

    // Measures the coverage of the objects of `tree`, as the tree shows it
    // next.
    void measure(dox::Catalogue& catalogue, const QString& schema, const QString& property,
                 const dox::DescFile* tmp, const dox::ObjectTree& tree);
    // Shows the coverage in the tree's second column; the tree's items are
    // matched by category (top-level item) and caption.
    void show();
    void clear();
    // Lists the undescribed members of the object with this caption.
    void select(const QString& caption);

private:
    QTreeWidget* m_tree;
    QLabel* m_missing;
    QHash<QString, dox::ObjectCoverage> m_objects; // case-folded "kind/name"
};
