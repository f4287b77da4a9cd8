/*
 * Turns one schema's object names into a two-level tree with check marks, and toggles, lists,
 * restores and searches those marks. A build appends one category after another, reading each
 * object's mark from the description file. Marks are stored both on objects and on their category,
 * so code that changes an object's state must also bring its category up to date, as the toggle
 * and checkObjects do.
 */
#include "ObjectTree.h"

#include "catalogue/DescriptionFile.h"
#include "catalogue/TextConversions.h"
#include "db/Catalogue.h"

#include <QCollator>

#include <algorithm>

namespace dox {

namespace {

// Sorted by the user's locale without regard to case, each name once.
QStringList sortedNames(QStringList names) {
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Equal names end up side by side, so the loop below need only compare with the last name
    // kept. The sort is stable: of "orders" followed by "Orders", "orders" stays.
    std::stable_sort(names.begin(), names.end(),
                     [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    QStringList out;
    for (const QString& n : names)
        if (out.isEmpty() || collator.compare(out.last(), n) != 0)
            out << n;
    return out;
}

// The category enters the tree before its objects are read, with a bare caption and no box; count
// and state come last. An exception halfway leaves it with the objects read so far.
void buildCategory(const QString& caption, int kind, const QStringList& names,
                   const TreeSource& source, const DescriptionMap& descriptions, DescriptionCache& dl,
                   ObjectTree& tree) {
    tree.categories.append(TreeCategory{caption, kind, NoBox, {}});
    TreeCategory& category = tree.categories.last();
    int pending = Unchecked;
    for (const QString& name : names) {
        const QString checked = ReadDesc(source.tmp, name, QStringLiteral("_Checked"),
                                         QStringLiteral("0"));
        // Only the text "0" means unchecked; another value, such as "1" or "no", checks the
        // object.
        const int state =
            checked.compare(QLatin1String("0"), Qt::CaseInsensitive) == 0 ? Unchecked : Checked;
        if (state == Checked)
            pending = Checked;
        category.children.append(TreeObject{name, kind, state});
        if (source.FDA && descriptions.contains(name))
            dl.append(name, descriptions.value(name));
    }
    // Three names under "Tables" give "Tables (3) ". The exact search of FindCategoryNode compares
    // with this whole text, so a caller who knows only "Tables" needs its prefix mode.
    category.caption = QStringLiteral("%1 (%2) ").arg(caption).arg(names.size());
    if (!names.isEmpty())
        category.state = pending;
}

} // namespace

QString ObjectTree::caption(NodeRef node) const {
    const TreeCategory& c = categories.at(node.category);
    return node.isCategory() ? c.caption : c.children.at(node.child).caption;
}

int ObjectTree::state(NodeRef node) const {
    const TreeCategory& c = categories.at(node.category);
    return node.isCategory() ? c.state : c.children.at(node.child).state;
}

bool ObjectTree::isPartial(int category) const {
    const QList<TreeObject>& children = categories.at(category).children;
    const auto checked = std::count_if(children.begin(), children.end(),
                                       [](const TreeObject& o) { return o.state == Checked; });
    // One of three checked is partial; none, all three or an empty category is not.
    return checked > 0 && checked < children.size();
}

void ObjectTree::ToggleNodeCheck(std::optional<NodeRef> node,
                                 const std::function<bool(const TreeObject&)>& shown) {
    if (!node || node->category < 0 || node->category >= categories.size())
        return;
    TreeCategory& category = categories[node->category];
    // NoBox flips to Unchecked, just as Checked does, so a childless category first gets an empty
    // box.
    auto flip = [](int state) { return state == Unchecked ? Checked : Unchecked; };
    if (node->isCategory() && shown) {
        // Only the objects shown follow, all checked unless all already are;
        // hidden ones keep their marks.
        const bool allShownChecked =
            std::all_of(category.children.begin(), category.children.end(),
                        [&](const TreeObject& o) { return !shown(o) || o.state == Checked; });
        // With A checked, B unchecked and C hidden, the first tick checks A and B and the second
        // unchecks both. If the filter shows no child, allShownChecked is true as well, but the
        // state then reaches no object.
        const int state = category.children.isEmpty() ? flip(category.state)
                          : allShownChecked           ? Unchecked
                                                      : Checked;
        bool anyChecked = false;
        for (TreeObject& child : category.children) {
            if (shown(child))
                child.state = state;
            anyChecked |= child.state == Checked;
        }
        // A hidden object that is still checked keeps the category checked, even after the shown
        // ones were all unchecked.
        category.state = category.children.isEmpty() ? state : anyChecked ? Checked : Unchecked;
        return;
    }
    if (node->isCategory()) {
        // A partly checked category already has the state Checked, so a plain flip would clear it.
        // isPartial has to be asked before the loop changes the children.
        category.state = isPartial(node->category) ? Checked : flip(category.state);
        for (TreeObject& child : category.children)
            child.state = category.state;
        return;
    }
    TreeObject& child = category.children[node->child];
    child.state = flip(child.state);
    const bool anyChecked = std::any_of(category.children.begin(), category.children.end(),
                                        [](const TreeObject& o) { return o.state == Checked; });
    category.state = anyChecked ? Checked : Unchecked;
}

namespace {

// The kind keeps a table and a procedure of the same name apart: a checked table Orders gives
// "0/Orders". Letter case counts.
QString checkKey(const TreeObject& o) { return QString::number(o.kind) + QLatin1Char('/') + o.caption; }

} // namespace

QSet<QString> ObjectTree::checkedKeys() const {
    QSet<QString> keys;
    for (const TreeCategory& c : categories)
        for (const TreeObject& o : c.children)
            if (o.state == Checked)
                keys << checkKey(o);
    return keys;
}

// Replaces the marks instead of adding to them: an object whose key is absent becomes unchecked,
// and a key without an object has no effect.
void ObjectTree::checkKeys(const QSet<QString>& keys) {
    checkObjects([&](const TreeObject& o) { return keys.contains(checkKey(o)); });
}

void ObjectTree::checkObjects(const std::function<bool(const TreeObject&)>& wanted) {
    for (TreeCategory& category : categories) {
        // An empty category keeps its state, as it has no objects to derive one from.
        if (category.children.isEmpty())
            continue;
        category.state = Unchecked;
        for (TreeObject& child : category.children) {
            child.state = wanted(child) ? Checked : Unchecked;
            if (child.state == Checked)
                category.state = Checked;
        }
    }
}

namespace {

// "*" any run of characters, "?" one, everything else as it is.
QString wildcardPattern(const QString& text) {
    // Each character is escaped on its own so that only the two wildcards gain a meaning: "a.b*"
    // becomes "a\.b.*".
    QString pattern;
    for (const QChar ch : text)
        pattern += ch == QLatin1Char('*')   ? QStringLiteral(".*")
                   : ch == QLatin1Char('?') ? QStringLiteral(".")
                                            : QRegularExpression::escape(QString(ch));
    return pattern;
}

} // namespace

NameFilter::NameFilter(const QString& text)
    : m_empty(text.trimmed().isEmpty()),
      m_pattern(wildcardPattern(text.trimmed()),
                QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption) {}

// The pattern has no anchors, so "ord" also finds "WorkOrders".
bool NameFilter::matches(const QString& name) const {
    return m_empty || m_pattern.match(name).hasMatch();
}

std::optional<NodeRef> ObjectTree::FindCategoryNode(const QString& caption, bool prefix) const {
    const QString wanted = asciiUpper(caption);
    for (int c = 0; c < categories.size(); ++c) {
        const TreeCategory& category = categories.at(c);
        if (prefix) {
            if (asciiUpper(category.caption).startsWith(wanted))
                return NodeRef{c, -1};
            continue;
        }
        if (asciiUpper(category.caption) == wanted)
            return NodeRef{c, -1};
        // A category's children are searched before the next category, so a table is found before
        // a procedure of the same name.
        for (int i = 0; i < category.children.size(); ++i)
            if (asciiUpper(category.children.at(i).caption) == wanted)
                return NodeRef{c, i};
    }
    return std::nullopt;
}

// Appends to `tree` without clearing it, so a fresh tree needs an empty one. The description
// request comes before the first category; if it throws, the tree is unchanged.
void buildObjectTree(Catalogue& catalogue, const TreeSource& source, DescriptionCache& dl,
                     ObjectTree& tree) {
    // The schema's object descriptions come in one request.
    const DescriptionMap descriptions = source.FDA
                                            ? catalogue.objectDescriptions(source.schema,
                                                                           source.property)
                                            : DescriptionMap();
    auto build = [&](const QString& caption, int kind, const QStringList& names) {
        buildCategory(caption, kind, names, source, descriptions, dl, tree);
    };
    build(QStringLiteral("Tables"), KindTable,
          sortedNames(catalogue.objectNames(source.schema, ObjectKind::TablesAndSynonyms)));
    build(QStringLiteral("Views"), KindView,
          sortedNames(catalogue.objectNames(source.schema, ObjectKind::Views)));
    // One catalogue call supplies both lists; a routine of another type lands in neither.
    QStringList procedures, functions;
    for (const RoutineRow& r : catalogue.routines(source.schema)) {
        if (r.ROUTINE_TYPE.compare(QLatin1String("PROCEDURE"), Qt::CaseInsensitive) == 0)
            procedures << r.SPECIFIC_NAME;
        else if (r.ROUTINE_TYPE.compare(QLatin1String("FUNCTION"), Qt::CaseInsensitive) == 0)
            functions << r.SPECIFIC_NAME;
    }
    build(QStringLiteral("Stored Procedures"), KindProcedure, sortedNames(procedures));
    // These names bypass sortedNames, so one that the catalogue gives twice also appears twice.
    build(QStringLiteral("Functions"), KindFunction, functions);
}

} // namespace dox
