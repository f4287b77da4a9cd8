#pragma once

#include "catalogue/DescriptionFile.h"
#include "catalogue/ObjectTree.h"
#include "coverage/Coverage.h"

#include <QStringList>
#include <QWidget>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class CoverageColumn;
class ObjectFilterModel;
class ObjectTreeModel;
class Prompter;
class QKeyEvent;
class QLabel;
class QModelIndex;
class QTreeView;
class RunControl;
class TreeFilter;
namespace dox {
class Catalogue;
}

// The object tree of the schema at hand, with its ticks, the filter box
// above it, the "Described" column beside the names, and under it the
// selected object's description and the members that have none.  The
// window hands it the catalogue to read and answers a double-click.
class ObjectTreeView : public QWidget {
    Q_OBJECT
public:
    // What the tree needs of the window.
    struct Window {
        Prompter* prompter = nullptr;
        // The open description file (null: none); names without a section
        // in it are drawn grey.
        std::function<const dox::DescFile*()> descriptionFile;
        // The description shown under the tree for an object.
        std::function<QString(const QString& caption)> description;
    };

    explicit ObjectTreeView(QWidget* parent = nullptr);
    ~ObjectTreeView() override;
    void connectTo(Window window);

    dox::ObjectTree& objects() { return m_tree; }
    const dox::ObjectTree& objects() const { return m_tree; }

    // How a refresh ended.
    enum class Refreshed { Done, Cancelled, Failed };
    // Reads the schema's objects and how much of each is described beside
    // the catalogue (readBeside), the window free meanwhile, and shows them
    // once read: the object selected before stays selected, the tree stays
    // as it was after a Cancel, and after a failure it shows the objects
    // read before it and the failure is shown once `then` has heard.
    // `then` hears how it ended and the warnings the reads left; `dl`, the
    // session's cache, which outlives the read, takes what it added.
    // `descriptionFile` is `source.tmp`, held while it reads.
    void refresh(RunControl& run, dox::Catalogue& catalogue, const dox::TreeSource& source,
                 std::shared_ptr<const dox::DescFile> descriptionFile, dox::DescriptionCache& dl,
                 std::function<void(Refreshed, const QStringList& warnings)> then);
    // Empties the tree and what it shows under it.
    void clear();
    // Shows every node's tick anew (after the ticks were set from outside).
    void showStates();
    // Selects the object and shows it; whether the tree has it.
    bool select(const QString& name);
    // The selected node and its caption.
    std::optional<dox::NodeRef> currentNode() const;
    QString currentCaption() const;
    // Whether an object's name is drawn grey: a description file is open
    // and has no section for it.
    bool isGrey(const QModelIndex& index) const;

    // Controls, named as the window names them.
    QTreeView* Tree = nullptr;
    QLabel* pDesc = nullptr;

signals:
    // An object or a category was double-clicked.
    void activated(std::optional<dox::NodeRef> node, const QString& caption);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What a refresh read: the schema's objects, how much of each is
    // described, and a failure that stopped the read.
    struct Read {
        dox::ObjectTree tree;
        dox::CoverageReport coverage;
        std::exception_ptr failure;
    };
    // Reads the schema's objects and measures them, on any thread.  `step`
    // is called after each object measured (it may throw to stop; Cancelled
    // is let through).
    static Read read(dox::Catalogue& catalogue, const dox::TreeSource& source,
                     dox::DescriptionCache& dl, const std::function<void()>& step);
    // Shows what was read; the object selected before stays selected.
    // Throws the read's failure once it shows.
    void show(Read read);

    void TreeChange(const QModelIndex& node);
    void TreeClick(const QModelIndex& node);
    void TreeKeyDown(QKeyEvent* event);
    void ToggleSelected();
    // The view's row of a node, and the node of a row.
    QModelIndex rowOf(dox::NodeRef node) const;
    std::optional<dox::NodeRef> nodeOf(const QModelIndex& row) const;
    template <class Fn> void guarded(Fn&& fn);

    Window m_window;
    dox::ObjectTree m_tree;
    TreeFilter* m_filter = nullptr;
    std::unique_ptr<CoverageColumn> m_coverage;
    ObjectTreeModel* m_model = nullptr;
    ObjectFilterModel* m_shown = nullptr; // the rows the filter lets through
    QPoint m_treePress; // where the last mouse press in the tree landed
};
