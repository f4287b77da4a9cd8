#pragma once

#include "catalogue/ObjectTree.h"

#include <QAbstractItemModel>
#include <QIcon>
#include <QSortFilterProxyModel>
#include <functional>

class CoverageColumn;

// The object tree as rows for a view: the four categories, each with its
// objects; column 0 the caption with the node's box, column 1 how much of
// the object is described.  The tree and the coverage are the owner's;
// it says when they change.
class ObjectTreeModel : public QAbstractItemModel {
public:
    ObjectTreeModel(const dox::ObjectTree& tree, const CoverageColumn& coverage,
                    QObject* parent = nullptr);

    // Around a change of the tree's nodes (not of their ticks).
    void beginRebuild() { beginResetModel(); }
    void endRebuild() { endResetModel(); }
    // After the ticks of a category and its objects changed.
    void statesChanged(int category);

    dox::NodeRef nodeOf(const QModelIndex& index) const;
    QModelIndex indexOf(dox::NodeRef node) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QVariant captionData(dox::NodeRef node, int role) const;
    QVariant coverageData(dox::NodeRef node, int role) const;

    const dox::ObjectTree& m_tree;
    const CoverageColumn& m_coverage;
    QIcon m_unchecked, m_checked, m_partial;
};

// The tree's filter: categories always, objects whose captions the
// filter takes.
class ObjectFilterModel : public QSortFilterProxyModel {
public:
    explicit ObjectFilterModel(std::function<bool(const QString&)> matches,
                               QObject* parent = nullptr)
        : QSortFilterProxyModel(parent), m_matches(std::move(matches)) {}
    // The filter's text changed.
    void refilter() { invalidateFilter(); }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        return !parent.isValid() ||
               m_matches(sourceModel()->index(row, 0, parent).data().toString());
    }

private:
    std::function<bool(const QString&)> m_matches;
};
