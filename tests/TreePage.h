#pragma once

#include "ObjectTreeView.h"

#include <QAbstractItemModel>
#include <QBrush>
#include <QFont>
#include <QIcon>
#include <QLabel>
#include <QTest>
#include <QTreeView>

// The object tree as a user meets it, for the window's tests: nodes by
// place or by caption, what each shows (caption, box, Described column,
// colours), and the keys and clicks the user gives them.  Places are the
// rows shown: categories 0 to 3, objects in each.
class TreePage {
public:
    explicit TreePage(ObjectTreeView* part) : m_part(part) {}

    QTreeView* view() const { return m_part->Tree; }
    QAbstractItemModel* model() const { return view()->model(); }
    QLabel* description() const { return m_part->pDesc; }

    int categories() const { return model()->rowCount(); }
    int objects(int category) const { return model()->rowCount(node(category)); }
    QModelIndex node(int category, int child = -1, int column = 0) const {
        const QModelIndex top = model()->index(category, 0);
        if (child < 0)
            return column == 0 ? top : top.siblingAtColumn(column);
        return model()->index(child, column, top);
    }
    // The node with exactly this caption (an object before a category); invalid when none.
    QModelIndex find(const QString& caption) const {
        for (int c = 0; c < categories(); ++c)
            for (int i = 0; i < objects(c); ++i)
                if (node(c, i).data().toString() == caption)
                    return node(c, i);
        for (int c = 0; c < categories(); ++c)
            if (node(c).data().toString() == caption)
                return node(c);
        return {};
    }
    // The captions of a category's objects the tree shows.
    QStringList shown(int category) const {
        QStringList names;
        for (int i = 0; i < objects(category); ++i)
            if (!view()->isRowHidden(i, node(category)))
                names << node(category, i).data().toString();
        return names;
    }

    static QString caption(const QModelIndex& node) { return node.data().toString(); }
    QString caption(int category, int child = -1) const { return caption(node(category, child)); }
    // What a node's box says ("checked", "unchecked", "partly checked").
    static QString state(const QModelIndex& node) {
        return node.data(Qt::AccessibleDescriptionRole).toString();
    }
    static bool hasBox(const QModelIndex& node) {
        return !node.data(Qt::DecorationRole).value<QIcon>().isNull();
    }
    static bool bold(const QModelIndex& node) {
        return node.data(Qt::FontRole).value<QFont>().bold();
    }
    // The Described column of an object: its text, colour and hint.
    static QString described(const QModelIndex& node) {
        return node.siblingAtColumn(1).data().toString();
    }
    static QColor describedColour(const QModelIndex& node) {
        return node.siblingAtColumn(1).data(Qt::ForegroundRole).value<QBrush>().color();
    }
    static QString describedHint(const QModelIndex& node) {
        return node.siblingAtColumn(1).data(Qt::ToolTipRole).toString();
    }
    bool isGrey(const QModelIndex& node) const { return m_part->isGrey(node); }

    void select(const QModelIndex& node) const { view()->setCurrentIndex(node); }
    void selectNone() const { view()->setCurrentIndex({}); }
    QString current() const { return caption(view()->currentIndex()); }
    // Space on the selected node, as the user presses it.
    void space(Qt::KeyboardModifiers modifiers = {}) const {
        QTest::keyClick(view(), Qt::Key_Space, modifiers);
    }
    // Selects the node and ticks or unticks it by Space.
    void toggle(const QModelIndex& node) const {
        select(node);
        space();
    }
    // A click this far right of the node's row's left edge (its box is at 8).
    void click(const QModelIndex& node, int x) const {
        view()->scrollTo(node);
        const QRect row = view()->visualRect(node);
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, {},
                          QPoint(row.left() + x, row.center().y()));
    }
    // A double-click on the node.
    void activate(const QModelIndex& node) const { emit view()->doubleClicked(node); }

private:
    ObjectTreeView* m_part;
};
