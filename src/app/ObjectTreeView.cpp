#include "ObjectTreeView.h"

#include "CoverageColumn.h"
#include "TreeFilter.h"
#include "WidgetKit.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The tree's state images, 16 x 16: an empty box, a box with a tick, and
// for a category with some of its objects ticked a box with a bar.
QIcon stateImage(int state, bool partial = false) {
    if (state != dox::Unchecked && state != dox::Checked)
        return QIcon();
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(47, 95, 134), 1));
    p.setBrush(Qt::white);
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

constexpr int kCategoryRole = Qt::UserRole;
constexpr int kChildRole = Qt::UserRole + 1;

// Draws objects that the open description file does not know in grey,
// unless they are selected.
class TreeDelegate : public QStyledItemDelegate {
public:
    TreeDelegate(const ObjectTreeView* view, QObject* parent)
        : QStyledItemDelegate(parent), m_view(view) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (!(option->state & QStyle::State_Selected) && m_view->isGrey(index))
            option->palette.setColor(QPalette::Text, QColor(128, 128, 128));
    }

private:
    const ObjectTreeView* m_view;
};

} // namespace

ObjectTreeView::ObjectTreeView(QWidget* parent)
    : QWidget(parent), m_filter(new TreeFilter(this)),
      m_coverage(std::make_unique<CoverageColumn>()) {
    Tree = new QTreeWidget;
    Tree->setObjectName(QStringLiteral("Tree"));
    Tree->setHeaderHidden(false); // "Object" and "Described"
    Tree->setIndentation(19);
    Tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    Tree->setAllColumnsShowFocus(true);
    Tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The selection stays visible while the tree has no focus.
    QPalette treePalette = Tree->palette();
    for (auto role : {QPalette::Highlight, QPalette::HighlightedText})
        treePalette.setColor(QPalette::Inactive, role, treePalette.color(QPalette::Active, role));
    Tree->setPalette(treePalette);
    Tree->setItemDelegate(new TreeDelegate(this, Tree));
    Tree->setIconSize(QSize(16, 16));
    Tree->setColumnCount(2);
    Tree->setHeaderLabels({QStringLiteral("Object"), QStringLiteral("Described")});
    Tree->header()->setStretchLastSection(false);
    Tree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    // A fixed width: measuring thousands of rows would cost every refresh.
    Tree->header()->setSectionResizeMode(1, QHeaderView::Fixed);
    Tree->header()->resizeSection(1, 64);

    pDesc = new QLabel;
    pDesc->setObjectName(QStringLiteral("pDesc"));
    pDesc->setToolTip(QStringLiteral("Object description (taken from template)"));
    pDesc->setFrameShape(QFrame::StyledPanel);
    pDesc->setTextFormat(Qt::PlainText);
    // A long description wraps; it never widens the panel.
    pDesc->setWordWrap(true);
    pDesc->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Minimum);
    pDesc->setMinimumHeight(22);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_filter->box());
    layout->addWidget(Tree, 1);
    layout->addWidget(pDesc);
    layout->addWidget(m_coverage->missingLabel());

    connect(m_filter, &TreeFilter::changed, this, [this] { applyFilter(); });
    connect(Tree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { guarded([&] { TreeChange(current); }); });
    connect(Tree, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* node) { guarded([&] { TreeClick(node); }); });
    connect(Tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* node) {
        if (node)
            emit activated(nodeOf(node), node->text(0));
    });
    Tree->installEventFilter(this);
    Tree->viewport()->installEventFilter(this);
}

ObjectTreeView::~ObjectTreeView() = default;

void ObjectTreeView::connectTo(Window window) {
    m_window = std::move(window);
}

template <class Fn> void ObjectTreeView::guarded(Fn&& fn) {
    if (m_window.prompter)
        ::guarded(*m_window.prompter, std::forward<Fn>(fn));
    else
        fn();
}

bool ObjectTreeView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Tree->viewport() && event->type() == QEvent::MouseButtonPress)
        m_treePress = static_cast<QMouseEvent*>(event)->position().toPoint();
    if (watched == Tree && event->type() == QEvent::KeyPress)
        guarded([&] { TreeKeyDown(static_cast<QKeyEvent*>(event)); });
    return QWidget::eventFilter(watched, event);
}

void ObjectTreeView::refresh(dox::Catalogue& catalogue, const dox::TreeSource& source,
                             dox::DescriptionCache& dl) {
    const QString selected = currentCaption();
    m_tree = dox::ObjectTree();
    struct ShowTree { // the nodes built so far show, also after a failure
        ObjectTreeView* view;
        QString selected;
        ~ShowTree() {
            view->showTree();
            if (selected.isEmpty())
                return;
            QTreeWidgetItem* item = nullptr;
            if (const auto node = view->m_tree.FindCategoryNode(selected, false))
                item = view->itemOf(*node);
            view->Tree->setCurrentItem(item);
            if (item)
                view->Tree->scrollToItem(item);
        }
    } show{this, selected};
    m_coverage->clear();
    dox::buildObjectTree(catalogue, source, dl, m_tree);
    m_coverage->measure(catalogue, source.schema, source.property, source.tmp, m_tree);
}

void ObjectTreeView::clear() {
    pDesc->clear();
    m_coverage->clear();
    m_tree = dox::ObjectTree();
    showTree();
}

bool ObjectTreeView::select(const QString& name) {
    const std::optional<dox::NodeRef> node = m_tree.FindCategoryNode(name, false);
    QTreeWidgetItem* item = node ? itemOf(*node) : nullptr;
    if (!item)
        return false;
    Tree->setCurrentItem(item);
    Tree->scrollToItem(item);
    return true;
}

std::optional<dox::NodeRef> ObjectTreeView::currentNode() const {
    return nodeOf(Tree->currentItem());
}

QString ObjectTreeView::currentCaption() const {
    return Tree->currentItem() ? Tree->currentItem()->text(0) : QString();
}

void ObjectTreeView::showTree() {
    const QSignalBlocker quiet(Tree);
    Tree->clear();
    for (int c = 0; c < m_tree.categories.size(); ++c) {
        const dox::TreeCategory& category = m_tree.categories.at(c);
        auto* top = new QTreeWidgetItem(Tree, QStringList{category.caption});
        top->setData(0, kCategoryRole, c);
        top->setData(0, kChildRole, -1);
        QFont bold = top->font(0);
        bold.setBold(true);
        top->setFont(0, bold);
        for (int i = 0; i < category.children.size(); ++i) {
            auto* child = new QTreeWidgetItem(top, QStringList{category.children.at(i).caption});
            child->setData(0, kCategoryRole, c);
            child->setData(0, kChildRole, i);
        }
        showStates(c);
    }
    Tree->expandAll();
    applyFilter();
    showCoverage();
}

void ObjectTreeView::applyFilter() {
    Tree->setUpdatesEnabled(false);
    for (int c = 0; c < Tree->topLevelItemCount(); ++c) {
        QTreeWidgetItem* category = Tree->topLevelItem(c);
        for (int i = 0; i < category->childCount(); ++i) {
            QTreeWidgetItem* object = category->child(i);
            object->setHidden(!m_filter->matches(object->text(0)));
        }
    }
    Tree->setUpdatesEnabled(true);
}

void ObjectTreeView::showCoverage() {
    for (int c = 0; c < Tree->topLevelItemCount(); ++c) {
        QTreeWidgetItem* category = Tree->topLevelItem(c);
        for (int i = 0; i < category->childCount(); ++i) {
            QTreeWidgetItem* item = category->child(i);
            const dox::ObjectCoverage* o = m_coverage->of(c, item->text(0));
            if (!o)
                continue;
            item->setText(
                1, QStringLiteral("%1/%2").arg(o->count.membersDescribed).arg(o->count.members));
            item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
            if (!o->described) {
                item->setForeground(1, QColor(192, 0, 0));
                item->setToolTip(1, QStringLiteral("No description"));
            } else if (o->count.membersDescribed < o->count.members) {
                item->setToolTip(1, QStringLiteral("%1 of %2 members described")
                                        .arg(o->count.membersDescribed)
                                        .arg(o->count.members));
            }
        }
    }
}

void ObjectTreeView::showStates() {
    for (int c = 0; c < m_tree.categories.size(); ++c)
        showStates(c);
}

void ObjectTreeView::showStates(int category) {
    QTreeWidgetItem* top = Tree->topLevelItem(category);
    if (!top)
        return;
    const auto show = [](QTreeWidgetItem* item, int state, bool partial) {
        item->setIcon(0, stateImage(state, partial));
        item->setData(0, Qt::AccessibleDescriptionRole, stateName(state, partial));
    };
    show(top, m_tree.state({category, -1}), m_tree.isPartial(category));
    for (int i = 0; i < top->childCount(); ++i)
        show(top->child(i), m_tree.state({category, i}), false);
}

QTreeWidgetItem* ObjectTreeView::itemOf(dox::NodeRef node) const {
    QTreeWidgetItem* top = Tree->topLevelItem(node.category);
    return top && !node.isCategory() ? top->child(node.child) : top;
}

std::optional<dox::NodeRef> ObjectTreeView::nodeOf(const QTreeWidgetItem* item) const {
    if (!item)
        return std::nullopt;
    return dox::NodeRef{item->data(0, kCategoryRole).toInt(), item->data(0, kChildRole).toInt()};
}

bool ObjectTreeView::isGrey(const QModelIndex& index) const {
    // The name only: the Described column keeps its own mark.
    const dox::DescFile* file = m_window.descriptionFile ? m_window.descriptionFile() : nullptr;
    return index.parent().isValid() && index.column() == 0 && file &&
           !file->hasSection(index.data().toString());
}

void ObjectTreeView::ToggleSelected() {
    const auto node = currentNode();
    m_tree.ToggleNodeCheck(node, m_filter->shown());
    if (node)
        showStates(node->category);
}

void ObjectTreeView::TreeChange(QTreeWidgetItem* node) {
    if (!node)
        return;
    m_coverage->select(node->parent() ? node->text(0) : QString());
    const QString description =
        m_window.description ? m_window.description(node->text(0)) : QString();
    pDesc->setText(QLatin1Char(' ') + description);
    pDesc->setToolTip(description);
}

void ObjectTreeView::TreeClick(QTreeWidgetItem* node) {
    if (!node)
        return;
    const QRect row = Tree->visualItemRect(node);
    const int imageRight = row.left() + Tree->iconSize().width() + 4;
    if (!node->icon(0).isNull() && row.contains(m_treePress) && m_treePress.x() < imageRight)
        ToggleSelected();
}

void ObjectTreeView::TreeKeyDown(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space &&
        !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)))
        ToggleSelected();
}
