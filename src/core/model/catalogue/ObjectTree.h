#pragma once

#include "db/Catalogue.h"

#include <QList>
#include <QString>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <functional>
#include <optional>

namespace dox {

class Catalogue;
class DescFile;
class DescriptionCache;

// Object kinds, which are also the tree's image indexes.
enum ObjectKindCode { KindTable = 0, KindView = 1, KindProcedure = 2, KindFunction = 3 };

// Check states, which are also the tree's state indexes.
enum CheckState { NoBox = -1, Unchecked = 1, Checked = 2 };

struct TreeObject {
    QString caption; // the bare object name
    int kind = KindTable;
    int state = Unchecked;
};

struct TreeCategory {
    QString caption; // "Tables (3) " once built
    int kind = KindTable;
    int state = NoBox;
    QList<TreeObject> children;
};

// A node: a category, or one of its children.
struct NodeRef {
    int category = -1;
    int child = -1; // -1: the category itself
    bool isCategory() const { return child < 0; }
    bool operator==(const NodeRef& o) const { return category == o.category && child == o.child; }
};

// The object tree: four categories of one schema's objects with check marks.
// After a build and after every toggle, a category with children is checked
// when at least one child is and unchecked otherwise; one without children
// has no box until the keyboard toggles it.
class ObjectTree {
public:
    QList<TreeCategory> categories;

    bool isEmpty() const { return categories.isEmpty(); }
    QString caption(NodeRef node) const;
    int state(NodeRef node) const;
    // Whether a category has some of its objects checked and some not.
    bool isPartial(int category) const;

    // Flips a node's check mark (no box becomes unchecked) and keeps the
    // categories right; nothing for no node.  A partly checked category
    // checks all its objects.  With `shown`, a category's tick sets only
    // the objects it accepts (those a filter shows): all of them checked,
    // or unchecked when all already were; the category follows its objects.
    void ToggleNodeCheck(std::optional<NodeRef> node,
                         const std::function<bool(const TreeObject&)>& shown = {});

    // Checks the objects `wanted` accepts and unchecks the others; a
    // category is checked when one of its objects is.
    void checkObjects(const std::function<bool(const TreeObject&)>& wanted);
    // The checked objects as "kind/name", to be checked again later.
    QSet<QString> checkedKeys() const;
    void checkKeys(const QSet<QString>& keys);

    // Exact search over all nodes in tree order, without regard to ASCII
    // case; or, with `prefix`, the first category whose caption begins with
    // the text (ASCII letters upper-cased).
    std::optional<NodeRef> FindCategoryNode(const QString& caption, bool prefix) const;
};

// What a tree build needs besides the catalogue.
// Whether a name passes the tree's filter: the text anywhere in it, without
// regard to case, "*" and "?" as wildcards; an empty filter passes all.
class NameFilter {
public:
    explicit NameFilter(const QString& text = QString());
    bool isEmpty() const { return m_empty; }
    bool matches(const QString& name) const;

private:
    bool m_empty;
    QRegularExpression m_pattern;
};

struct TreeSource {
    QString schema;
    QString property = defaultDescriptionProperty(); // extended property of descriptions
    const DescFile* tmp = nullptr;                      // the open description file
    bool FDA = false;                                    // descriptions are read from the database
};

// Builds the tree of one schema into `tree` (appending categories as they
// are built, so a failure leaves the ones done): tables and synonyms, views,
// stored procedures (sorted without regard to case, each once) and functions
// (in the server's order).  Check marks come from "_Checked"; with FDA the
// objects' descriptions are read in one request and appended to `dl` as
// "name=value".
void buildObjectTree(Catalogue& catalogue, const TreeSource& source, DescriptionCache& dl,
                     ObjectTree& tree);

} // namespace dox
