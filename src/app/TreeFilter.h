#pragma once

#include "catalogue/ObjectTree.h"

#include <QObject>
#include <functional>

class QLineEdit;

// The filter box above the object tree: the objects whose names match (the
// text anywhere, case ignored, "*" and "?" as wildcards) are shown; a
// category's tick then ticks only the objects shown, and clearing the
// filter shows them all again with their ticks.
class TreeFilter : public QObject {
    Q_OBJECT
public:
    explicit TreeFilter(QObject* parent = nullptr);

    QLineEdit* box() const { return m_box; }
    bool matches(const QString& caption) const { return m_filter.matches(caption); }
    // The objects shown, for ticking a category; none without a filter.
    std::function<bool(const dox::TreeObject&)> shown() const;

signals:
    void changed();

private:
    QLineEdit* m_box;
    dox::NameFilter m_filter;
};
