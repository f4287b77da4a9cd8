/*
 * Turns the text typed in a line edit into a name filter and hands it out as a predicate over tree
 * objects.
 */
#include "TreeFilter.h"

#include <QLineEdit>

TreeFilter::TreeFilter(QObject* parent) : QObject(parent), m_box(new QLineEdit) {
    m_box->setObjectName(QStringLiteral("eFilter"));
    m_box->setPlaceholderText(QStringLiteral("Filter objects (* and ? as wildcards)"));
    m_box->setToolTip(QStringLiteral("Shows only the objects whose names hold the text"));
    m_box->setClearButtonEnabled(true);
    connect(m_box, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Replaced before the signal, so slots that ask matches() or shown() get the new filter.
        m_filter = dox::NameFilter(text);
        emit changed();
    });
}

std::function<bool(const dox::TreeObject&)> TreeFilter::shown() const {
    if (m_filter.isEmpty())
        return {};
    // A copy, so later typing leaves a predicate already handed out unchanged.
    const dox::NameFilter filter = m_filter;
    return [filter](const dox::TreeObject& o) { return filter.matches(o.caption); };
}
