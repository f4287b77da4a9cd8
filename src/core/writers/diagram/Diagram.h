#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

namespace dox {

class Catalogue;
class DescFile;
struct DocumentedObject;

// One documented table or view as the diagram shows it.
struct DiagramObject {
    QString name;
    bool view = false;
    QStringList keyColumns;         // primary key, in order
    QStringList foreignKeyColumns;  // columns of this object's foreign keys, not in its key
    QStringList otherColumns;       // the rest, in column order
    QHash<QString, QString> types;  // case-folded column -> its type text
    QSet<QString> keyAndForeign;    // case-folded key columns that a foreign key holds too
};

// A foreign key between two objects: its column pairs (referencing,
// referenced), in key order.
struct DiagramKey {
    QString name, from, to;
    QList<QPair<QString, QString>> pairs;
    bool declared = true; // false: a relation of the description file, drawn dashed
};

struct DiagramColours {
    QString headerBackground = QStringLiteral("black"), headerText = QStringLiteral("white");
    QString viewBackground = QStringLiteral("silver"), viewText = QStringLiteral("black");
    QString bodyBackground = QStringLiteral("white"), bodyText = QStringLiteral("black");
};

// The diagram's colours from the page's style sheet: a table's header from
// "td.title", a view's from "td.header", the body from "td"; the defaults
// where the sheet has no such rule.
DiagramColours diagramColours(const QStringList& styleSheet);

// What the diagram needs of one documented table or view, from its facts
// as the run read them (its keys and the description file's relations);
// its keys are added to `keys`.  Only the database's keys mark columns as FK.
DiagramObject diagramObject(const DocumentedObject& object, bool view, QList<DiagramKey>& keys);

// Reads what the diagram needs of `tables` and `views` (documented objects)
// from the catalogue: columns, key columns, foreign keys, and the relations
// the description file `relations` holds.  Only the database's keys mark
// columns as FK.
void readDiagram(Catalogue& catalogue, const QString& schema, const QStringList& tables,
                 const QStringList& views, QList<DiagramObject>& objects,
                 QList<DiagramKey>& keys, const DescFile* relations = nullptr);

// Where a box of a drawing leads: the value of its xlink:href, escaped for
// the attribute.  By default the object's section of the page ("#name").
using DiagramTarget = std::function<QString(const QString& name)>;
QString sectionTarget(const QString& name);

// The diagram in Graphviz's DOT language: a box per object (its link
// "#o<index>" stands for the object's section, see renderDiagram), an arrow per key from the referencing object to the
// referenced one (labelled with its column pairs where their names differ,
// with every pair where it has several),
// a small dashed box for a key's target outside the run.  A box lists its
// key columns (marked), its foreign-key columns (marked) and, while it stays
// under twenty lines, the others, else "… n more".
QString diagramDot(const QList<DiagramObject>& objects, const QList<DiagramKey>& keys,
                   const DiagramColours& colours);

// The diagram laid out by Graphviz and rendered as SVG text (no XML
// prolog).  Throws Error when Graphviz fails.  Larger diagrams are laid out
// group by group (connected objects together) and the groups packed.
QString renderDiagram(const QList<DiagramObject>& objects, const QList<DiagramKey>& keys,
                      const DiagramColours& colours, const DiagramTarget& target = sectionTarget);

} // namespace dox
