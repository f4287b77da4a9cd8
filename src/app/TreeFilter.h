#pragma once

#include "catalogue/ObjectTree.h"

#include <QObject>
#include <functional>

class QLineEdit;
class QTreeWidget;

// The filter box above the object tree: typing narrows the tree to the
// objects whose names match (the text anywhere, case ignored, "*" and "?"
// as wildcards); a category's tick then ticks only the objects shown, and
// clearing the filter shows them all again with their ticks.
class TreeFilter : public QObject {
    Q_OBJECT
public:
    TreeFilter(QTreeWidget* tree, QObject* parent = nullptr);

    QLineEdit* box() const { return m_box; }
    // Hides the objects the filter refuses (after the tree was rebuilt too).
    void apply();
    // The objects shown, for ticking a category; none without a filter.
    std::function<bool(const dox::TreeObject&)> shown() const;

private:
    QTreeWidget* m_tree;
    QLineEdit* m_box;
    dox::NameFilter m_filter;
};
