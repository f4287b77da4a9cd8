/*
 * Presents the object tree to Qt views as two levels, categories and the objects under them, with
 * a caption column and a coverage column. Each index carries its category in the internal id, and
 * parent lookups and the conversion to a node rest on that encoding. Data requests turn the index
 * into a node first, then go to the function for the column. Ticks are read from the tree at each
 * request, so after a change statesChanged must be called for the views to ask again.
 */
#include "ObjectTreeModel.h"

#include "CoverageColumn.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPixmap>

namespace {

// The tree's state images, 16 x 16: an empty box, a box with a tick, and
// for a category with some of its objects ticked a box with a bar.
QIcon stateImage(int state, bool partial) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(47, 95, 134), 1));
    p.setBrush(Qt::white);
    // With a pen one pixel wide, the half coordinates make the edges cover whole pixels, 2 to 3
    // and 13 to 14, so antialiasing does not blur them.
    p.drawRect(QRectF(2.5, 2.5, 11, 11));
    if (partial) {
        p.fillRect(QRectF(5, 7, 6, 2), QColor(20, 60, 20));
    } else if (state == dox::Checked) {
        p.setPen(QPen(QColor(20, 60, 20), 2));
        p.drawPolyline(QPolygonF({QPointF(4.5, 8), QPointF(7, 11), QPointF(11.5, 5)}));
    }
    return QIcon(pixmap);
}

// What a node's box says to a screen reader (and to tests).
QString stateName(int state, bool partial) {
    return partial                   ? QStringLiteral("partly checked")
           : state == dox::Checked   ? QStringLiteral("checked")
           : state == dox::Unchecked ? QStringLiteral("unchecked")
                                     : QString();
}

// The added 1 keeps category 0's objects, with id 1, distinct from category rows.
constexpr quintptr kCategoryRow = 0; // an object row's id is its category + 1

} // namespace

// The three images are drawn once here and reused for each row; pixmaps need the GUI application
// to exist already.
ObjectTreeModel::ObjectTreeModel(const dox::ObjectTree& tree, const CoverageColumn& coverage,
                                 QObject* parent)
    : QAbstractItemModel(parent), m_tree(tree), m_coverage(coverage),
      m_unchecked(stateImage(dox::Unchecked, false)), m_checked(stateImage(dox::Checked, false)),
      m_partial(stateImage(dox::Checked, true)) {}

void ObjectTreeModel::statesChanged(int category) {
    const QModelIndex top = index(category, 0);
    if (!top.isValid())
        return;
    // One dataChanged range must lie under a single parent, so the category and its objects are
    // announced separately. An empty category skips the second signal, whose last row would be -1.
    emit dataChanged(top, top, {Qt::DecorationRole, Qt::AccessibleDescriptionRole});
    if (const int objects = rowCount(top))
        emit dataChanged(index(0, 0, top), index(objects - 1, 0, top),
                         {Qt::DecorationRole, Qt::AccessibleDescriptionRole});
}

dox::NodeRef ObjectTreeModel::nodeOf(const QModelIndex& index) const {
    if (!index.isValid())
        return {};
    if (index.internalId() == kCategoryRow)
        return {index.row(), -1};
    // Id 3 at row 4 is object 4 of category 2.
    return {int(index.internalId() - 1), index.row()};
}

QModelIndex ObjectTreeModel::indexOf(dox::NodeRef node) const {
    const QModelIndex top = index(node.category, 0);
    // A category or child out of range gives an invalid index, because index() checks the bounds.
    return node.isCategory() || !top.isValid() ? top : index(node.child, 0, top);
}

QModelIndex ObjectTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (!hasIndex(row, column, parent))
        return {};
    return createIndex(row, column, parent.isValid() ? quintptr(parent.row()) + 1 : kCategoryRow);
}

QModelIndex ObjectTreeModel::parent(const QModelIndex& child) const {
    if (!child.isValid() || child.internalId() == kCategoryRow)
        return {};
    // Parents are in column 0, matching rowCount, which reports children under that column alone.
    return createIndex(int(child.internalId() - 1), 0, kCategoryRow);
}

int ObjectTreeModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid())
        return int(m_tree.categories.size());
    if (parent.internalId() != kCategoryRow || parent.column() != 0)
        return 0; // objects have no rows under them
    return int(m_tree.categories.at(parent.row()).children.size());
}

int ObjectTreeModel::columnCount(const QModelIndex&) const {
    return 2;
}

QVariant ObjectTreeModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const dox::NodeRef node = nodeOf(index);
    return index.column() == 0 ? captionData(node, role) : coverageData(node, role);
}

QVariant ObjectTreeModel::captionData(dox::NodeRef node, int role) const {
    const int state = m_tree.state(node);
    const bool partial = node.isCategory() && m_tree.isPartial(node.category);
    switch (role) {
    case Qt::DisplayRole:
        return m_tree.caption(node);
    case Qt::DecorationRole:
        // A state that is neither ticked nor unticked gets no box.
        if (state != dox::Unchecked && state != dox::Checked)
            return QIcon();
        return partial ? m_partial : state == dox::Checked ? m_checked : m_unchecked;
    case Qt::AccessibleDescriptionRole:
        return stateName(state, partial);
    case Qt::FontRole:
        if (node.isCategory()) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    default:
        return {};
    }
}

QVariant ObjectTreeModel::coverageData(dox::NodeRef node, int role) const {
    if (node.isCategory())
        return {};
    // Coverage is looked up by kind and caption, not by row; without an entry the cell stays
    // blank.
    const dox::ObjectCoverage* o =
        m_coverage.of(m_tree.categories.at(node.category).kind, m_tree.caption(node));
    if (!o)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return QStringLiteral("%1/%2").arg(o->count.membersDescribed).arg(o->count.members);
    case Qt::TextAlignmentRole:
        return int(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::ForegroundRole:
        // An empty value leaves the view's own text colour in place.
        return o->described ? QVariant() : QVariant(QColor(192, 0, 0));
    case Qt::ToolTipRole:
        // The missing description takes precedence: an undescribed object at 2/5 shows this text,
        // not its member count.
        if (!o->described)
            return QStringLiteral("No description");
        if (o->count.membersDescribed < o->count.members)
            return QStringLiteral("%1 of %2 members described")
                .arg(o->count.membersDescribed)
                .arg(o->count.members);
        return {};
    default:
        return {};
    }
}

QVariant ObjectTreeModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == 0 ? QStringLiteral("Object") : QStringLiteral("Described");
}

Qt::ItemFlags ObjectTreeModel::flags(const QModelIndex& index) const {
    // Items are not user-checkable, since the boxes are plain decoration icons that Qt does not
    // toggle itself.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
