#include "TreeFilter.h"

#include <QLineEdit>
#include <QTreeWidget>

TreeFilter::TreeFilter(QTreeWidget* tree, QObject* parent)
    : QObject(parent), m_tree(tree), m_box(new QLineEdit) {
    m_box->setObjectName(QStringLiteral("eFilter"));
    m_box->setPlaceholderText(QStringLiteral("Filter objects (* and ? as wildcards)"));
    m_box->setToolTip(QStringLiteral("Shows only the objects whose names hold the text"));
    m_box->setClearButtonEnabled(true);
    connect(m_box, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_filter = dox::NameFilter(text);
        apply();
    });
}

void TreeFilter::apply() {
    m_tree->setUpdatesEnabled(false);
    for (int c = 0; c < m_tree->topLevelItemCount(); ++c) {
        QTreeWidgetItem* category = m_tree->topLevelItem(c);
        for (int i = 0; i < category->childCount(); ++i) {
            QTreeWidgetItem* object = category->child(i);
            object->setHidden(!m_filter.matches(object->text(0)));
        }
    }
    m_tree->setUpdatesEnabled(true);
}

std::function<bool(const dox::TreeObject&)> TreeFilter::shown() const {
    if (m_filter.isEmpty())
        return {};
    const dox::NameFilter filter = m_filter;
    return [filter](const dox::TreeObject& o) { return filter.matches(o.caption); };
}
