/*
 * Builds SVG text directly, by string formatting and fixed coordinates, in two forms: an overview
 * of connected groups, and a small picture of one object with its direct neighbours. For the
 * overview, keys become pairs of list indexes, a union-find merges the objects they join, and the
 * groups are then sorted and placed in rows. For the small picture, neighbourhoods() gathers both
 * directions of the keys in one pass, and a caller hands one entry of its result to
 * neighbourhoodSvg(). Names are matched case-folded throughout but drawn in the spelling they came
 * with. Nothing is kept between calls.
 */
#include "diagram/LargeDiagram.h"

#include "catalogue/TextConversions.h"

#include <QLocale>
#include <QMap>
#include <algorithm>
#include <cmath>
#include <numeric>

namespace dox {

namespace {

// The fixed English locale groups digits the same way on every machine: 1234 becomes "1,234".
QString number(qsizetype n) { return QLocale(QLocale::English).toString(qlonglong(n)); }

// A box with one line of text, linked to `target` unless it is empty.
QString box(double x, double y, double width, const QString& text, const QString& fill,
            const QString& textColour, const QString& stroke, const QString& target, bool bold = false) {
    // Text over 30 characters is cut to 28 plus an ellipsis, and cut before escaping, so that an
    // entity is not split. The text goes in with the last arg() call, which replaces its
    // placeholders in one pass; a percent sign followed by a digit in a name is therefore not
    // taken for a placeholder.
    const QString shape =
        QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"20\" fill=\"%4\" stroke=\"%5\"/>"
                       "<text x=\"%6\" y=\"%7\" font-family=\"Helvetica,sans-serif\" font-size=\"11\" "
                       "fill=\"%8\"%9>%10</text>")
            .arg(x)
            .arg(y)
            .arg(width)
            .arg(htmlEscape(fill), htmlEscape(stroke))
            .arg(x + 5)
            .arg(y + 14)
            .arg(htmlEscape(textColour), bold ? QStringLiteral(" font-weight=\"bold\"") : QString(),
                 htmlEscape(text.size() > 30 ? text.left(28) + QStringLiteral("\u2026") : text));
    // The target goes in as it is, since a DiagramTarget already returns it escaped. The title
    // holds the uncut text, so a shortened name can still be read in full on a linked box.
    return QStringLiteral("<g class=\"node\">%1</g>")
        .arg(target.isEmpty() ? shape
                              : QStringLiteral("<a xlink:href=\"%1\">%2<title>%3</title></a>")
                                    .arg(target, shape, htmlEscape(text)));
}

} // namespace

// An object without keys still gets an entry, with empty lists. A key from an object to itself
// puts it in both of its own lists.
QHash<QString, Neighbourhood> neighbourhoods(const QList<DiagramObject>& objects,
                                             const QList<DiagramKey>& keys) {
    QHash<QString, Neighbourhood> out;
    for (const DiagramObject& o : objects)
        out.insert(o.name.toCaseFolded(), {});
    for (const DiagramKey& k : keys) {
        // The subscript adds an entry when the referencing object is not in the list, so the
        // result can hold more names than `objects`.
        Neighbourhood& from = out[k.from.toCaseFolded()];
        // Several keys to the same object, even spelled in different case, count once; the first
        // spelling is kept.
        if (!from.references.contains(k.to, Qt::CaseInsensitive))
            from.references << k.to;
        if (k.declared)
            from.declared.insert(k.to.toCaseFolded());
        // Looked up with find(), not the subscript: a referenced object outside the list gets no
        // entry, and no insertion can rehash the table while the reference `from` is in use.
        const auto to = out.find(k.to.toCaseFolded());
        if (to != out.end() && !to->referrers.contains(k.from, Qt::CaseInsensitive))
            to->referrers << k.from;
        // The set does not record a direction, so one declared key either way makes the neighbour
        // count as declared on both sides.
        if (to != out.end() && k.declared)
            to->declared.insert(k.from.toCaseFolded());
    }
    return out;
}

// Union-find over list positions. With objects A, B, C and keys A to B and C to B, the parents
// become 1, 1, 1, so all three share group 1. An object without keys stays its own group. The
// group number is only an identifier and depends on the order of the keys.
DiagramGroups diagramGroups(const QList<DiagramObject>& objects, const QList<DiagramKey>& keys) {
    DiagramGroups g;
    QHash<QString, int> index;
    for (int i = 0; i < objects.size(); ++i)
        index.insert(objects.at(i).name.toCaseFolded(), i);
    QList<int> parent(objects.size());
    std::iota(parent.begin(), parent.end(), 0);
    // Each step also points the node at its grandparent, which shortens the path for later
    // lookups. The loop ends because a root is its own parent.
    const auto root = [&](int i) {
        while (parent[i] != i)
            i = parent[i] = parent[parent[i]];
        return i;
    };
    for (const DiagramKey& k : keys) {
        const auto a = index.constFind(k.from.toCaseFolded()), b = index.constFind(k.to.toCaseFolded());
        // A key with an end outside the list joins nothing and is left out of the pairs, so the
        // indexes in `keys` can be used without a further check.
        if (a == index.constEnd() || b == index.constEnd())
            continue;
        g.keys.append({*a, *b});
        // Roots are linked, not the objects themselves; that moves the whole group along. Where
        // both ends already share a root, it is set to itself and no cycle arises.
        parent[root(*a)] = root(*b);
    }
    g.of.resize(objects.size());
    // Resolved only after the last key, since a later key can still change an object's root.
    for (int i = 0; i < objects.size(); ++i)
        g.of[i] = root(i);
    return g;
}

QString renderOverview(const QList<DiagramObject>& objects, const QList<DiagramKey>& keys,
                       const DiagramColours& colours, int maxGroups, const DiagramTarget& target) {
    const DiagramGroups connected = diagramGroups(objects, keys);
    // Counts keys, not distinct referencing objects: two keys from one table to another add two,
    // and a key to the object itself adds one.
    QList<int> referenced(objects.size(), 0);
    for (const auto& [from, to] : connected.keys)
        ++referenced[to];
    // A sorted map, filled in index order, and the stable sort below give the same drawing for the
    // same input: groups of equal size stay in the order of their group numbers.
    QMap<int, QList<int>> groups;
    for (int i = 0; i < objects.size(); ++i)
        groups[connected.of.at(i)] << i;
    QList<QList<int>> ordered = groups.values();
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const QList<int>& a, const QList<int>& b) { return a.size() > b.size(); });

    // Boxes in rows: a heading with the group's size, then its five most
    // referenced objects, linked.  As many a row as keeps the drawing about
    // half as wide again as it is high.
    constexpr int kTop = 5;
    constexpr double kWidth = 220, kGap = 16, kLine = 20;
    QStringList parts;
    const int shown = int(qMin<qsizetype>(ordered.size(), maxGroups));
    double lines = 0;
    for (int g = 0; g < shown; ++g) {
        const qsizetype size = ordered.at(g).size();
        // Lines a group takes: one for a single object, else a heading, up to five names and
        // perhaps a "more" line. Three objects take 4 lines, eight take 1 + 5 + 1 = 7. This must
        // agree with what the drawing loop below puts out.
        lines += size == 1 ? 1 : 1 + qMin<qsizetype>(size, kTop) + (size > kTop ? 1 : 0);
    }
    const double boxHeight = shown > 0 ? lines / shown * kLine + kGap : 0;
    // With p boxes a row, the width is about p * 236 and the height about shown / p * boxHeight;
    // setting width to 1.5 times height and solving for p gives the root. Twelve groups averaging
    // 4 lines have boxHeight 96, so the root of 7.3 rounds to 3 a row. The bounds keep it at least
    // 1, which the modulo below needs, even with no groups.
    const int perRow = qBound(1, int(std::lround(std::sqrt(1.5 * shown * boxHeight / (kWidth + kGap)))), qMax(1, shown));
    double rowTop = 10, rowHeight = 0;
    for (int g = 0; g < shown; ++g) {
        QList<int> members = ordered.at(g);
        std::stable_sort(members.begin(), members.end(),
                         [&](int a, int b) { return referenced[a] > referenced[b]; });
        const double x = 10 + (g % perRow) * (kWidth + kGap);
        // The next row starts below the tallest box of the one just finished, so that groups of
        // different heights do not overlap.
        if (g > 0 && g % perRow == 0) {
            rowTop += rowHeight + kGap;
            rowHeight = 0;
        }
        double y = rowTop;
        // A group of one is drawn as its name, linked; a larger one gets its size as a heading,
        // which leads nowhere.
        parts << box(x, y, kWidth,
                     members.size() == 1 ? objects.at(members.first()).name
                                         : QStringLiteral("%1 objects").arg(number(members.size())),
                     colours.headerBackground, colours.headerText, colours.bodyText,
                     members.size() == 1 ? target(objects.at(members.first()).name) : QString(), true);
        y += 20;
        if (members.size() > 1) {
            for (int m = 0; m < qMin<qsizetype>(members.size(), kTop); ++m, y += 20)
                parts << box(x, y, kWidth, objects.at(members.at(m)).name, colours.bodyBackground,
                             colours.bodyText, colours.bodyText, target(objects.at(members.at(m)).name));
            if (members.size() > kTop) {
                parts << box(x, y, kWidth,
                             QStringLiteral("\u2026 %1 more").arg(number(members.size() - kTop)),
                             colours.bodyBackground, colours.bodyText, colours.bodyText, QString());
                y += 20;
            }
        }
        rowHeight = qMax(rowHeight, y - rowTop);
    }
    double height = rowTop + rowHeight + 10;
    if (ordered.size() > shown) {
        // The note's baseline lies 4 below the old height, inside the 20 added next. With 250
        // groups and a limit of 200 it reads "… 50 more groups".
        parts << QStringLiteral("<text x=\"10\" y=\"%1\" font-family=\"Helvetica,sans-serif\" "
                                "font-size=\"11\" fill=\"%2\">\u2026 %3 more groups</text>")
                     .arg(height + 4)
                     .arg(htmlEscape(colours.bodyText), number(ordered.size() - shown));
        height += 20;
    }
    // The gap after the last column serves as the right margin.
    const double width = 10 + qMin(shown, perRow) * (kWidth + kGap);
    // The parts are filled in last, so percent signs in object names are not replaced by the width
    // or height.
    return QStringLiteral("<svg width=\"%1pt\" height=\"%2pt\" viewBox=\"0 0 %1 %2\" "
                          "xmlns=\"http://www.w3.org/2000/svg\" "
                          "xmlns:xlink=\"http://www.w3.org/1999/xlink\">\n%3\n</svg>")
        .arg(width)
        .arg(height)
        .arg(parts.join(QLatin1Char('\n')));
}

QString neighbourhoodSvg(const QString& name, const Neighbourhood& around,
                         const QSet<QString>& documented, const DiagramColours& colours, int cap,
                         const DiagramTarget& target) {
    // Boxes are 190 wide and start at 5, 250 and 495, which leaves 55 between columns for the
    // lines.
    constexpr double kWidth = 190, kColumn = 250;
    // A side over the cap gets one extra row at index `cap`: 11 names with a cap of 8 give 9 rows,
    // the last "… 3 more". The column code recognises that row by its index alone.
    const auto side = [&](const QStringList& names) {
        QStringList shown = names.mid(0, cap);
        if (names.size() > cap)
            shown << QStringLiteral("\u2026 %1 more").arg(number(names.size() - cap));
        return shown;
    };
    const QStringList left = side(around.referrers), right = side(around.references);
    // At least one row, so that the middle box has room when there are no neighbours.
    const int rows = int(qMax<qsizetype>(1, qMax(left.size(), right.size())));
    const double height = rows * 26 + 10;
    const double middle = height / 2 - 10;
    QStringList parts;
    const auto column = [&](const QStringList& names, double x, bool leftSide) {
        for (int i = 0; i < names.size(); ++i) {
            // The shorter side is centred by half a row, 13, for each row it lacks: one name
            // beside three starts at 5 + 2 * 13 = 31.
            const double y = 5 + i * 26 + (rows - names.size()) * 13;
            const bool more = i >= cap; // "… n more"
            // Tied by relations the database does not declare only: dashed.
            const bool dashed = !more && !around.declared.contains(names.at(i).toCaseFolded());
            // Both sides run left to right, from the referencing box's right edge to the
            // referenced box's left edge: 195 to 250 on the left, 440 to 495 on the right.
            parts << QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" stroke=\"%5\"%6/>")
                         .arg(leftSide ? x + kWidth : kColumn + kWidth)
                         .arg(leftSide ? y + 10 : middle + 10)
                         .arg(leftSide ? kColumn : x)
                         .arg(leftSide ? middle + 10 : y + 10)
                         .arg(htmlEscape(colours.bodyText),
                              dashed ? QStringLiteral(" stroke-dasharray=\"4 3\"") : QString());
            parts << box(x, y, kWidth, names.at(i), colours.bodyBackground, colours.bodyText,
                         colours.bodyText,
                         !more && documented.contains(names.at(i).toCaseFolded()) ? target(names.at(i)) : QString());
        }
    };
    column(left, 5, true);
    column(right, 2 * kColumn - 5, false);
    parts << box(kColumn, middle, kWidth, name, colours.headerBackground, colours.headerText,
                 colours.bodyText, QString(), true);
    return QStringLiteral("<svg width=\"%1pt\" height=\"%2pt\" viewBox=\"0 0 %1 %2\" "
                          "xmlns=\"http://www.w3.org/2000/svg\" "
                          "xmlns:xlink=\"http://www.w3.org/1999/xlink\">\n%3\n</svg>")
        .arg(2 * kColumn + kWidth)
        .arg(height)
        .arg(parts.join(QLatin1Char('\n')));
}

} // namespace dox
