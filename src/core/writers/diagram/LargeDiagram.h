#pragma once

#include "diagram/Diagram.h"

#include <QHash>
#include <QSet>
#include <QStringList>

namespace dox {

// Diagrams of runs too large to draw whole: an overview of the connected
// groups of tables at the page's head, and a small diagram of each table's
// neighbourhood in its section.  Every table stays reachable from a diagram.
constexpr int kWholeDiagramUpTo = 300; // objects; above, the overview

// The objects one object references and those that reference it, one step,
// each once, in the order of the keys.
struct Neighbourhood {
    QStringList references, referrers;
    QSet<QString> declared; // case-folded neighbours a key of the database ties it to
};
// By case-folded name.
QHash<QString, Neighbourhood> neighbourhoods(const QList<DiagramObject>& objects,
                                             const QList<DiagramKey>& keys);

// The connected groups of objects: the keys between two objects of the
// list (by index, referencing to referenced), and each object's group (the
// index of one object of it).
struct DiagramGroups {
    QList<QPair<int, int>> keys;
    QList<int> of;
};
DiagramGroups diagramGroups(const QList<DiagramObject>& objects, const QList<DiagramKey>& keys);

constexpr int kOverviewGroups = 200; // groups the overview shows
constexpr int kNeighboursASide = 8; // neighbours a neighbourhood shows a side

// The overview as SVG: a box per connected group of objects (largest first,
// at most `maxGroups`, then "… n more groups"), with its size and its most
// referenced objects, each linked to its target.
QString renderOverview(const QList<DiagramObject>& objects, const QList<DiagramKey>& keys,
                       const DiagramColours& colours, int maxGroups = kOverviewGroups,
                       const DiagramTarget& target = sectionTarget);

// One object's neighbourhood as a small SVG: the objects that reference it
// on the left, the object in the middle, those it references on the right,
// at most `cap` a side ("… n more" after them).  Names in `documented`
// (case-folded) link to their targets.
QString neighbourhoodSvg(const QString& name, const Neighbourhood& around,
                         const QSet<QString>& documented, const DiagramColours& colours,
                         int cap = kNeighboursASide, const DiagramTarget& target = sectionTarget);

} // namespace dox
