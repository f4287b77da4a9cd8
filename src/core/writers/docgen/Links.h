#pragma once

#include "catalogue/TextConversions.h"
#include "db/ObjectDetails.h"
#include "diagram/Diagram.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

namespace dox {

// Where the names a page writes lead.  The single page leads to its own
// sections, a published site to its pages; the writer asks and never
// rewrites what it wrote.
class LinkPolicy {
public:
    virtual ~LinkPolicy() = default;
    // `html` (the object's name as the page shows it) leading to the object
    // `to`, or `html` alone where there is nowhere to lead.  `to.schema` is
    // empty where the page names an object without its schema; a trigger
    // leads to its `parent`.
    virtual QString object(const ObjectRef& to, const QString& html) const = 0;
    // A description's "@@name@@" mark, the name as the description spells it.
    virtual QString mark(const QString& name) const = 0;
    // The value of a diagram box's xlink:href, escaped for the attribute.
    virtual QString diagramTarget(const QString& name) const { return sectionTarget(name); }

    // The two as the writers of descriptions and drawings take them.
    std::function<QString(const QString&)> marks() const {
        return [this](const QString& name) { return mark(name); };
    }
    DiagramTarget diagramTargets() const {
        return [this](const QString& name) { return diagramTarget(name); };
    }
};

// The single page: a name leads to the section of the run's object of that
// name in the page's schema, spelt as the section is.  Before the run says
// which objects it documents, every name leads to a section of its own
// spelling.
class PageLinks : public LinkPolicy {
public:
    void setSchema(const QString& schema) { m_schema = schema; }
    void setObjects(const QStringList& objects);
    QString object(const ObjectRef& to, const QString& html) const override;
    QString mark(const QString& name) const override;

private:
    // The section's name as the run spells it; empty when the page has none.
    QString sectionOf(const QString& name) const;

    QString m_schema;
    QHash<QString, QString> m_objects; // folded name -> name
};

} // namespace dox
