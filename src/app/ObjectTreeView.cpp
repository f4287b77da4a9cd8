/*
 * Shows a schema's objects as a filtered tree with ticks, and reloads it from a read that runs
 * beside the window. refresh gives the work to readBeside: read fills a separate result, and the
 * completion callback moves that into the members through show. The source model refers directly
 * to m_tree and the coverage, so both are replaced between beginRebuild and endRebuild. Tree's
 * indexes belong to the filter model, so rowOf and nodeOf translate between them and tree nodes.
 * Clicks and keys change ticks in m_tree and then tell the model which category to redraw.
 */
#include "ObjectTreeView.h"

#include "CoverageColumn.h"
#include "Error.h"
#include "ObjectTreeModel.h"
#include "ServerWorker.h"
#include "TreeFilter.h"
#include "WidgetKit.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVBoxLayout>
#include <exception>

namespace {

// Draws objects that the open description file does not know in grey,
// unless they are selected.
class TreeDelegate : public QStyledItemDelegate {
public:
    TreeDelegate(const ObjectTreeView* view, QObject* parent)
        : QStyledItemDelegate(parent), m_view(view) {}

protected:
    // The grey is set after the base has filled the option, so it wins over a text colour the base
    // may have taken from the model.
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
    // The model keeps references to m_tree and the CoverageColumn, so later updates must change
    // these objects in place, not swap them for others.
    m_model = new ObjectTreeModel(m_tree, *m_coverage, this);
    m_shown = new ObjectFilterModel(
        [this](const QString& caption) { return m_filter->matches(caption); }, this);
    m_shown->setSourceModel(m_model);

    Tree = new QTreeView;
    Tree->setObjectName(QStringLiteral("Tree"));
    Tree->setModel(m_shown);
    Tree->setHeaderHidden(false); // "Object" and "Described"
    Tree->setIndentation(19);
    // Lets the view take one row's height for all instead of measuring each, which holds only
    // while rows stay equally tall.
    Tree->setUniformRowHeights(true);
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

    connect(m_filter, &TreeFilter::changed, this, [this] { m_shown->refilter(); });
    // Has to follow setModel, which gives Tree a new selection model; a connection made earlier
    // would listen to the wrong one.
    connect(Tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { guarded([&] { TreeChange(current); }); });
    connect(Tree, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& node) { guarded([&] { TreeClick(node); }); });
    connect(Tree, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& node) {
        if (node.isValid())
            emit activated(nodeOf(node), node.siblingAtColumn(0).data().toString());
    });
    // Key presses arrive at Tree itself but mouse presses at its viewport, so both are watched.
    Tree->installEventFilter(this);
    Tree->viewport()->installEventFilter(this);
}

// Members are destroyed before QWidget's destructor deletes the child widgets and models, so these
// outlive m_tree and m_coverage for a moment.
ObjectTreeView::~ObjectTreeView() {
    // The view lets go of the rows before the tree and coverage they show go.
    Tree->setModel(nullptr);
}

void ObjectTreeView::connectTo(Window window) {
    m_window = std::move(window);
}

// Until connectTo has supplied a prompter, fn runs bare and its exception goes on to the caller.
// The leading :: is needed because this member hides the free function of the same name.
template <class Fn> void ObjectTreeView::guarded(Fn&& fn) {
    if (m_window.prompter)
        ::guarded(*m_window.prompter, std::forward<Fn>(fn));
    else
        fn();
}

// Notes the press position for TreeClick, since the clicked signal carries only an index. Events
// are passed on, not consumed, so Tree still does its own handling.
bool ObjectTreeView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Tree->viewport() && event->type() == QEvent::MouseButtonPress)
        m_treePress = static_cast<QMouseEvent*>(event)->position().toPoint();
    if (watched == Tree && event->type() == QEvent::KeyPress)
        guarded([&] { TreeKeyDown(static_cast<QKeyEvent*>(event)); });
    return QWidget::eventFilter(watched, event);
}

void ObjectTreeView::refresh(RunControl& run, dox::Catalogue& catalogue,
                             const dox::TreeSource& source,
                             std::shared_ptr<const dox::DescFile> descriptionFile,
                             dox::DescriptionCache& dl,
                             std::function<void(Refreshed, const QStringList& warnings)> then) {
    struct Reading {
        std::shared_ptr<const dox::DescFile> descriptionFile; // the source's, held while it reads
        dox::DescriptionCache dl;
        Read read;
    };
    // Shared by both callbacks: the work fills it, the completion empties it. The work writes to
    // its own cache, so a cancelled read leaves the caller's dl untouched.
    auto reading = std::make_shared<Reading>();
    reading->descriptionFile = std::move(descriptionFile);
    readBeside(
        run, catalogue,
        QStringLiteral("Reading the objects of schema \"%1\"\u2026").arg(source.schema),
        [reading, source](dox::Catalogue& c, const ReadStep& step) {
            reading->read = read(c, source, reading->dl, step);
        },
        [this, reading, &dl, then](const BesideRead& outcome) {
            std::exception_ptr failure = outcome.failure;
            if (!outcome.finished && !failure)
                return then(Refreshed::Cancelled, {});
            dl = std::move(reading->dl);
            try {
                // A failure reported by the outcome leaves the old tree in place. One that read
                // stored comes out of show as an exception, after what was read is on display.
                if (!failure)
                    show(std::move(reading->read));
            } catch (...) {
                failure = std::current_exception();
            }
            // `then` runs before the error is rethrown, so the caller has finished its own
            // handling when the prompter reports it.
            then(failure ? Refreshed::Failed : Refreshed::Done, outcome.warnings);
            if (failure)
                guarded([&] { std::rethrow_exception(failure); });
        });
}

ObjectTreeView::Read ObjectTreeView::read(dox::Catalogue& catalogue, const dox::TreeSource& source,
                                          dox::DescriptionCache& dl,
                                          const std::function<void()>& step) {
    Read read;
    try {
        // The tree is filled in place before coverage is measured, so if measuring fails the
        // objects are still there to show. Cancelled passes through instead of being stored, or a
        // cancel would look like a failed read.
        dox::buildObjectTree(catalogue, source, dl, read.tree);
        read.coverage = CoverageColumn::measure(catalogue, source.schema, source.property,
                                                source.tmp, read.tree, step);
    } catch (const dox::Cancelled&) {
        throw;
    } catch (...) {
        read.failure = std::current_exception();
    }
    return read;
}

void ObjectTreeView::show(Read read) {
    // The tree shows what it showed until the new one is whole (and after
    // a read cancelled).
    const QString selected = currentCaption();
    m_model->beginRebuild();
    m_tree = std::move(read.tree);
    m_coverage->show(read.coverage);
    m_model->endRebuild();
    // A model reset also forgets which categories were expanded.
    Tree->expandAll();
    if (!selected.isEmpty()) {
        QModelIndex row;
        // An object that is gone, or that the filter hides, leaves row invalid and nothing
        // current. A valid row becoming current triggers TreeChange, which fetches the description
        // again.
        if (const auto node = m_tree.FindCategoryNode(selected, false))
            row = rowOf(*node);
        Tree->setCurrentIndex(row);
        if (row.isValid())
            Tree->scrollTo(row);
    }
    if (read.failure)
        std::rethrow_exception(read.failure);
}

void ObjectTreeView::clear() {
    pDesc->clear();
    m_model->beginRebuild();
    m_coverage->clear();
    m_tree = dox::ObjectTree();
    m_model->endRebuild();
}

// Also returns false for an object the tree has but the filter hides, because mapFromSource then
// yields an invalid index.
bool ObjectTreeView::select(const QString& name) {
    const std::optional<dox::NodeRef> node = m_tree.FindCategoryNode(name, false);
    const QModelIndex row = node ? rowOf(*node) : QModelIndex();
    if (!row.isValid())
        return false;
    Tree->setCurrentIndex(row);
    Tree->scrollTo(row);
    return true;
}

std::optional<dox::NodeRef> ObjectTreeView::currentNode() const {
    return nodeOf(Tree->currentIndex());
}

// The current index may lie in the coverage column, so column 0 is asked for. Without a current
// row the result is empty.
QString ObjectTreeView::currentCaption() const {
    return Tree->currentIndex().siblingAtColumn(0).data().toString();
}

void ObjectTreeView::showStates() {
    for (int c = 0; c < m_tree.categories.size(); ++c)
        m_model->statesChanged(c);
}

QModelIndex ObjectTreeView::rowOf(dox::NodeRef node) const {
    return m_shown->mapFromSource(m_model->indexOf(node));
}

std::optional<dox::NodeRef> ObjectTreeView::nodeOf(const QModelIndex& row) const {
    if (!row.isValid())
        return std::nullopt;
    return m_model->nodeOf(m_shown->mapToSource(row));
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
    // The whole category is redrawn because a tick can affect the category's box as well as its
    // objects'.
    if (node)
        m_model->statesChanged(node->category);
}

void ObjectTreeView::TreeChange(const QModelIndex& node) {
    if (!node.isValid())
        return;
    const QString caption = node.siblingAtColumn(0).data().toString();
    // A category has no members of its own to list, so the coverage gets an empty name for it.
    m_coverage->select(node.parent().isValid() ? caption : QString());
    const QString description = m_window.description ? m_window.description(caption) : QString();
    pDesc->setText(QLatin1Char(' ') + description);
    pDesc->setToolTip(description);
}

void ObjectTreeView::TreeClick(const QModelIndex& node) {
    if (!node.isValid())
        return;
    const QModelIndex name = node.siblingAtColumn(0);
    const QRect row = Tree->visualRect(name) | Tree->visualRect(node.siblingAtColumn(1));
    // The box takes the icon's width plus 4 pixels. With a name cell starting at x = 38 and
    // 16-pixel icons the limit is 58: a press at 50 toggles, one at 60 only selects.
    const int imageRight = row.left() + Tree->iconSize().width() + 4;
    if (!name.data(Qt::DecorationRole).value<QIcon>().isNull() && row.contains(m_treePress) &&
        m_treePress.x() < imageRight)
        ToggleSelected();
}

// Only Shift, Ctrl and Alt are ruled out; other modifier flags do not stop Space from toggling.
void ObjectTreeView::TreeKeyDown(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space &&
        !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)))
        ToggleSelected();
}
