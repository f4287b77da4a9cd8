/*
 * Gathers what the catalogue knows of one object into a value that several writers can share. The
 * facts are read at once, along one path for tables and views and another for routines, while the
 * member descriptions are wrapped in functions that read on their first call. Those functions hold
 * a plain pointer to the catalogue, so it must outlive the object and its copies for as long as
 * they may be called.
 */
#include "catalogue/DocumentedObject.h"

#include "catalogue/ObjectTree.h"

#include <memory>

namespace dox {

namespace {

// A read done the first time it is asked for, then remembered.
template <class T> std::function<T()> once(std::function<T()> read) {
    // Shared, so copies of the function, and of the object holding it, read once between them. A
    // read that throws keeps nothing, and the next call tries again.
    auto kept = std::make_shared<std::optional<T>>();
    return [kept, read = std::move(read)] {
        if (!*kept)
            *kept = read();
        return **kept;
    };
}

} // namespace

QString kindCaption(const DocumentedObject& o) {
    QString text = o.typeDesc;
    text.remove(QStringLiteral("SQL_"));
    text.replace(QLatin1Char('_'), QLatin1Char(' '));
    if (!text.isEmpty())
        return text;
    switch (o.kind) {
    case KindTable: return QStringLiteral("TABLE");
    case KindView: return QStringLiteral("VIEW");
    case KindProcedure: return QStringLiteral("STORED PROCEDURE");
    case KindFunction: return QStringLiteral("FUNCTION");
    default: return QString();
    }
}

DocumentedObject readDocumentedObject(Catalogue& c, const QString& schema, const QString& name,
                                      int kind, const QString& property, bool details,
                                      const DescFile* relations) {
    DocumentedObject o;
    o.name = name;
    o.kind = kind;
    if (kind == KindTable || kind == KindView) {
        o.keyColumns = c.keyColumns(schema, name);
        o.typeDesc = c.kindText(schema, name);
        o.indexes = c.indexes(schema, name);
        o.columns = c.columns(schema, name);
        // Takes o.columns, so the columns must be read before it; it fills relationFaults as well.
        o.foreignKeys = objectRelations(c, relations, schema, name, o.columns, &o.relationFaults);
        if (!o.columns.isEmpty())
            o.defaults = c.columnDefaults(schema, name);
    } else {
        o.typeDesc = c.kindText(schema, name);
        o.arguments = c.arguments(schema, name);
    }
    if (details)
        o.details = c.details(schema, name);
    Catalogue* catalogue = &c;
    o.columnDescriptions = once<DescriptionMap>([catalogue, schema, name, property] {
        return catalogue->columnDescriptions(schema, name, property);
    });
    o.parameterDescriptions = once<QHash<int, QString>>([catalogue, schema, name, property] {
        return catalogue->parameterDescriptions(schema, name, property);
    });
    return o;
}

} // namespace dox
