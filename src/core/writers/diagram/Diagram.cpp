#include "diagram/Diagram.h"

#include "Error.h"
#include "db/Catalogue.h"
#include "catalogue/DocumentedObject.h"
#include "catalogue/VirtualRelations.h"
#include "db/SqlTypes.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <cmath>
#include <functional>

#include <graphviz/cgraph.h>
#include <graphviz/gvc.h>

namespace dox {

namespace {

constexpr int kMaxLines = 20;   // a box stays under this many lines
constexpr int kPackAbove = 300; // larger diagrams are laid out group by group
constexpr double kWidestAspect = 4.0; // a longer side beyond this many times the other is laid out again

// Text inside a Graphviz HTML-like label.
QString labelText(const QString& text) {
    QString out = text;
    out.replace(QLatin1Char('&'), QLatin1String("&amp;"))
        .replace(QLatin1Char('<'), QLatin1String("&lt;"))
        .replace(QLatin1Char('>'), QLatin1String("&gt;"))
        .replace(QLatin1Char('"'), QLatin1String("&quot;"));
    return out;
}

// A DOT string literal; Graphviz reads "\\" in it as one backslash.
// A quoted DOT string; a line break in `text` is one in the label.
QString dotString(const QString& text) {
    QString out = text;
    out.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('"'), QLatin1String("\\\""))
        .replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

// The value of `property` in the first rule for `selector` of the sheet.
QString cssValue(const QStringList& sheet, const QString& selector, const QString& property) {
    const QRegularExpression rule(QStringLiteral("^\\s*%1\\s*\\{([^}]*)\\}")
                                      .arg(QRegularExpression::escape(selector)),
                                  QRegularExpression::CaseInsensitiveOption);
    const QRegularExpression declaration(
        QStringLiteral("(?:^|;)\\s*%1\\s*:\\s*([^;]+)").arg(QRegularExpression::escape(property)),
        QRegularExpression::CaseInsensitiveOption);
    for (const QString& line : sheet) {
        const auto r = rule.match(line);
        if (!r.hasMatch())
            continue;
        const auto d = declaration.match(r.captured(1));
        if (d.hasMatch())
            return d.captured(1).trimmed();
    }
    return QString();
}

QString row(const QString& mark, const QString& column, const QString& colour) {
    const QString cell = QStringLiteral("<TD ALIGN=\"LEFT\"><FONT COLOR=\"%1\">%2</FONT></TD>");
    return QStringLiteral("<TR>%1%2</TR>")
        .arg(mark.isEmpty() ? QStringLiteral("<TD></TD>") : cell.arg(labelText(colour), mark),
             cell.arg(labelText(colour), labelText(column)));
}

// Graphviz reports problems through a callback; they are gathered here
// instead of printed, and end the drawing with an error.
QString graphvizErrors;
int gatherError(char* message) {
    graphvizErrors += QString::fromLocal8Bit(message);
    return 0;
}

// One Graphviz context for the program's life, as Graphviz's own tools
// keep one for all their graphs: its text layout remembers the last font's
// name between layouts, pointing into the context's list of fonts, so a
// context freed after each diagram left the next one's layout reading
// freed memory.  (Diagrams are drawn one at a time, as the errors above
// are gathered.)
GVC_t* graphvizContext() {
    static GVC_t* const gvc = gvContext();
    return gvc;
}

} // namespace

DiagramColours diagramColours(const QStringList& styleSheet) {
    DiagramColours c;
    const auto take = [&](QString& into, const char* selector, const char* property) {
        const QString v = cssValue(styleSheet, QLatin1String(selector), QLatin1String(property));
        if (!v.isEmpty())
            into = v;
    };
    take(c.headerBackground, "td.title", "background-color");
    take(c.headerText, "td.title", "color");
    take(c.viewBackground, "td.header", "background-color");
    take(c.viewText, "td.header", "color");
    take(c.bodyBackground, "td", "background-color");
    take(c.bodyText, "td", "color");
    return c;
}

DiagramObject diagramObject(const DocumentedObject& o, bool view, QList<DiagramKey>& keys) {
    DiagramObject d;
    d.name = o.name;
    d.view = view;
    d.keyColumns = o.keyColumns;
    for (const ForeignKeyRow& fk : o.foreignKeys) {
        DiagramKey key{fk.FKEY_NAME, o.name, fk.referencedTable(), {}, fk.declared};
        for (const ForeignKeyField& f : fk.fields) {
            key.pairs.append({f.COLUMN_NAME, f.PKEY_COLUMN_NAME});
            if (!fk.declared)
                continue;
            if (d.keyColumns.contains(f.COLUMN_NAME, Qt::CaseInsensitive))
                d.keyAndForeign.insert(f.COLUMN_NAME.toCaseFolded());
            else if (!d.foreignKeyColumns.contains(f.COLUMN_NAME, Qt::CaseInsensitive))
                d.foreignKeyColumns << f.COLUMN_NAME;
        }
        keys << key;
    }
    for (const ColumnRow& c : o.columns) {
        d.types.insert(c.COLUMN_NAME.toCaseFolded(), columnTypeText(c));
        if (!d.keyColumns.contains(c.COLUMN_NAME, Qt::CaseInsensitive) &&
            !d.foreignKeyColumns.contains(c.COLUMN_NAME, Qt::CaseInsensitive))
            d.otherColumns << c.COLUMN_NAME;
    }
    return d;
}

void readDiagram(Catalogue& catalogue, const QString& schema, const QStringList& tables,
                 const QStringList& views, QList<DiagramObject>& objects, QList<DiagramKey>& keys,
                 const DescFile* relations) {
    for (const QStringList* list : {&tables, &views})
        for (const QString& name : *list) {
            DocumentedObject o;
            o.name = name;
            o.keyColumns = catalogue.keyColumns(schema, name);
            o.columns = catalogue.columns(schema, name);
            o.foreignKeys = objectRelations(catalogue, relations, schema, name, o.columns);
            objects << diagramObject(o, list == &views, keys);
        }
}

QString diagramDot(const QList<DiagramObject>& objects, const QList<DiagramKey>& keys,
                   const DiagramColours& colours) {
    QStringList dot;
    dot << QStringLiteral("digraph doxtera {")
        << QStringLiteral("  graph [rankdir=LR, nodesep=0.25, ranksep=0.5, fontname=\"Helvetica\"%1];")
               .arg(objects.size() > kPackAbove
                        ? QStringLiteral(", pack=24, packmode=\"array_u\"")
                        : QString())
        << QStringLiteral("  node [shape=plaintext, fontname=\"Helvetica\", fontsize=9];")
        << QStringLiteral("  edge [fontname=\"Helvetica\", fontsize=8, arrowsize=0.7, color=%1, fontcolor=%1];")
               .arg(dotString(colours.bodyText));
    QHash<QString, QString> ids; // case-folded name -> node id
    for (int i = 0; i < objects.size(); ++i) {
        const DiagramObject& o = objects.at(i);
        const QString id = QStringLiteral("o%1").arg(i);
        ids.insert(o.name.toCaseFolded(), id);
        const QString& head = o.view ? colours.viewBackground : colours.headerBackground;
        const QString& headText = o.view ? colours.viewText : colours.headerText;
        QString label = QStringLiteral("<TABLE BORDER=\"1\" CELLBORDER=\"0\" CELLSPACING=\"0\" "
                                       "CELLPADDING=\"2\" COLOR=%1 BGCOLOR=%2>")
                            .arg(dotString(colours.bodyText), dotString(colours.bodyBackground));
        label += QStringLiteral("<TR><TD COLSPAN=\"2\" BGCOLOR=%1><FONT COLOR=%2><B>%3</B></FONT></TD></TR>")
                     .arg(dotString(head), dotString(headText), labelText(o.name));
        for (const QString& c : o.keyColumns)
            label += row(o.keyAndForeign.contains(c.toCaseFolded()) ? QStringLiteral("PK FK")
                                                                     : QStringLiteral("PK"),
                         c, colours.bodyText);
        for (const QString& c : o.foreignKeyColumns)
            label += row(QStringLiteral("FK"), c, colours.bodyText);
        const int lines = 1 + int(o.keyColumns.size() + o.foreignKeyColumns.size() + o.otherColumns.size());
        if (lines < kMaxLines) {
            for (const QString& c : o.otherColumns)
                label += row(QString(), c, colours.bodyText);
        } else if (!o.otherColumns.isEmpty()) {
            label += QStringLiteral("<TR><TD COLSPAN=\"2\" ALIGN=\"LEFT\"><FONT COLOR=%1>\u2026 %2 more</FONT></TD></TR>")
                         .arg(dotString(colours.bodyText))
                         .arg(o.otherColumns.size());
        }
        label += QStringLiteral("</TABLE>");
        // The link names the node; renderDiagram puts the section's name in
        // its place, escaped as XML wants it.
        dot << QStringLiteral("  %1 [URL=\"#%1\", tooltip=%2, label=<%3>];")
                   .arg(id, dotString(o.name), label);
    }
    QHash<QString, QString> outside; // keys leaving the run end at a stub
    for (const DiagramKey& k : keys) {
        const QString from = ids.value(k.from.toCaseFolded());
        QString to = ids.value(k.to.toCaseFolded());
        if (from.isEmpty())
            continue;
        if (to.isEmpty()) {
            to = outside.value(k.to.toCaseFolded());
            if (to.isEmpty()) {
                to = QStringLiteral("x%1").arg(outside.size());
                outside.insert(k.to.toCaseFolded(), to);
                dot << QStringLiteral("  %1 [shape=box, style=dashed, fontsize=8, height=0.2, "
                                      "color=%2, fontcolor=%2, label=%3, tooltip=%3];")
                           .arg(to, dotString(colours.bodyText), dotString(k.to));
            }
        }
        // The pairs whose names differ; a key of several columns shows them
        // all, so it never reads as a key of one.
        QStringList differing;
        for (const auto& [column, referenced] : k.pairs)
            if (k.pairs.size() > 1 || column.compare(referenced, Qt::CaseInsensitive) != 0)
                differing << column + QStringLiteral(" \u2192 ") + referenced;
        dot << QStringLiteral("  %1 -> %2 [tooltip=%3%4%5];")
                   .arg(from, to,
                        dotString(relationName(k.name, k.declared)),
                        k.declared ? QString() : QStringLiteral(", style=dashed"),
                        differing.isEmpty()
                            ? QString()
                            : QStringLiteral(", label=%1").arg(dotString(differing.join(QLatin1Char('\n')))));
    }
    dot << QStringLiteral("}");
    return dot.join(QLatin1Char('\n'));
}

QString sectionTarget(const QString& name) { return QLatin1Char('#') + labelText(name); }

QString renderDiagram(const QList<DiagramObject>& objects, const QList<DiagramKey>& keys,
                      const DiagramColours& colours, const DiagramTarget& target) {
    const QByteArray dot = diagramDot(objects, keys, colours).toUtf8();
    graphvizErrors.clear();
    agseterrf(gatherError);
    agseterr(AGERR);
    GVC_t* const gvc = graphvizContext();
    Agraph_t* graph = agmemread(dot.constData());
    if (!graph)
        throw Error(QStringLiteral("The diagram could not be built."));
    struct Release {
        GVC_t* gvc;
        Agraph_t* graph;
        bool laidOut = false;
        ~Release() {
            if (laidOut)
                gvFreeLayout(gvc, graph);
            agclose(graph);
        }
    } release{gvc, graph};
    // Laid out again with `change` made in between: a layout is gone
    // before the graph changes.
    const auto layOut = [&](const std::function<void()>& change, const char* engine = "dot") {
        if (release.laidOut)
            gvFreeLayout(gvc, graph);
        release.laidOut = false;
        if (change)
            change();
        if (gvLayout(gvc, graph, engine) != 0)
            throw Error(QStringLiteral("The diagram could not be laid out."));
        release.laidOut = true;
    };
    const auto set = [](void* object, const char* name, const char* value, const char* otherwise) {
        agsafeset(object, const_cast<char*>(name), const_cast<char*>(value), const_cast<char*>(otherwise));
    };
    const auto tooLong = [&](bool across) {
        const boxf box = GD_bb(graph);
        const double width = qMax(1.0, box.UR.x - box.LL.x), height = qMax(1.0, box.UR.y - box.LL.y);
        return across ? width > kWidestAspect * height : height > kWidestAspect * width;
    };
    layOut({});
    // No drawing is a strip far longer than a page on either side.
    bool ranked = true; // laid out in ranks (dot), not round a middle
    if (tooLong(false)) {
        // Too many boxes in one column.  Groups of tables not tied to each
        // other are laid out each on its own and set in rows; a table that
        // many point at (a star) takes them around it.
        if (objects.size() <= kPackAbove) // else packed from the start
            layOut([&] {
                set(graph, "pack", "24", "");
                set(graph, "packmode", "array_u", "");
            });
        // Straight lines (routed ones take seconds at this size) without
        // the column pairs, which would crowd round the middle; each arrow's
        // tooltip still names its key.
        if (tooLong(false)) {
            ranked = false;
            layOut(
                [&] {
                    set(graph, "overlap", "false", "");
                    set(graph, "splines", "line", "");
                    set(graph, "sep", "+8", "");
                    for (Agnode_t* n = agfstnode(graph); n; n = agnxtnode(graph, n))
                        for (Agedge_t* e = agfstout(graph, n); e; e = agnxtout(graph, e))
                            set(e, "label", "", "");
                },
                "neato");
        }
    }
    if (ranked && tooLong(true)) {
        // A long chain of references: its ranks wrap into bands laid one
        // under the other, as text wraps into lines; the key that crosses
        // from one band to the next no longer holds the ranks apart.
        const boxf box = GD_bb(graph);
        int last = 0;
        for (Agnode_t* n = agfstnode(graph); n; n = agnxtnode(graph, n))
            last = qMax(last, ND_rank(n));
        const double ranks = last + 1, width = box.UR.x - box.LL.x, height = qMax(1.0, box.UR.y - box.LL.y);
        const int band = qMax(2, int(std::lround(std::sqrt(1.5 * ranks * height / (width / ranks)))));
        QList<Agedge_t*> crossing;
        for (Agnode_t* n = agfstnode(graph); n; n = agnxtnode(graph, n))
            for (Agedge_t* e = agfstout(graph, n); e; e = agnxtout(graph, e))
                if (ND_rank(agtail(e)) / band != ND_rank(aghead(e)) / band)
                    crossing << e;
        if (band < ranks)
            layOut([&] {
                for (Agedge_t* e : crossing)
                    set(e, "constraint", "false", "true");
            });
    }
    if (ranked && tooLong(true)) // still one strip: top to bottom it keeps the page's width
        layOut([&] { set(graph, "rankdir", "TB", ""); });
    char* data = nullptr;
    unsigned int length = 0;
    if (gvRenderData(gvc, graph, "svg", &data, &length) != 0 || !data)
        throw Error(QStringLiteral("The diagram could not be drawn."));
    if (!graphvizErrors.trimmed().isEmpty()) {
        gvFreeRenderData(data);
        throw Error(QStringLiteral("The diagram could not be drawn: %1").arg(graphvizErrors.trimmed()));
    }
    QString svg = QString::fromUtf8(data, int(length));
    gvFreeRenderData(data);
    // One pass over the drawing: each node's link gets its object's target.
    static const QRegularExpression link(QStringLiteral("xlink:href=\"#o(\\d+)\""));
    QString linked;
    linked.reserve(svg.size() + svg.size() / 8);
    qsizetype done = 0;
    for (auto it = link.globalMatch(svg); it.hasNext();) {
        const auto m = it.next();
        linked += QStringView(svg).mid(done, m.capturedStart() - done);
        const int index = m.captured(1).toInt();
        linked += index < objects.size()
                      ? QStringLiteral("xlink:href=\"%1\"").arg(target(objects.at(index).name))
                      : m.captured();
        done = m.capturedEnd();
    }
    linked += QStringView(svg).mid(done);
    svg = linked;
    // The tooltips (each element's <title>) name objects, not node ids:
    // "o2" is its object, "x0" the table a key leaves the run for, "->"
    // an arrow.
    QStringList outside;
    {
        QSet<QString> inRun;
        for (const DiagramObject& o : objects)
            inRun << o.name.toCaseFolded();
        for (const DiagramKey& k : keys)
            if (inRun.contains(k.from.toCaseFolded()) && !inRun.contains(k.to.toCaseFolded()) &&
                !outside.contains(k.to, Qt::CaseInsensitive))
                outside << k.to;
    }
    static const QRegularExpression title(QStringLiteral("<title>([^<]*)</title>"));
    static const QRegularExpression node(QStringLiteral("\\b([ox])(\\d+)\\b"));
    QString titled;
    titled.reserve(svg.size() + svg.size() / 8);
    done = 0;
    for (auto it = title.globalMatch(svg); it.hasNext();) {
        const auto m = it.next();
        titled += QStringView(svg).mid(done, m.capturedStart() - done);
        QString text = m.captured(1);
        if (text == QLatin1String("doxtera")) // the graph's own
            text = QStringLiteral("Diagram");
        text.replace(QLatin1String("&#45;&gt;"), QStringLiteral(" \u2192 "));
        QString named;
        qsizetype from = 0;
        for (auto n = node.globalMatch(text); n.hasNext();) {
            const auto id = n.next();
            const int index = id.captured(2).toInt();
            const QString name = id.captured(1) == QLatin1String("x") ? outside.value(index)
                                 : index < objects.size()            ? objects.at(index).name
                                                                     : QString();
            named += QStringView(text).mid(from, id.capturedStart() - from);
            named += name.isEmpty() ? id.captured() : labelText(name);
            from = id.capturedEnd();
        }
        named += QStringView(text).mid(from);
        titled += QStringLiteral("<title>%1</title>").arg(named);
        done = m.capturedEnd();
    }
    titled += QStringView(svg).mid(done);
    svg = titled;
    // Inline in the page: from the <svg> element on.
    const int start = int(svg.indexOf(QLatin1String("<svg")));
    return start > 0 ? svg.mid(start).trimmed() : svg.trimmed();
}

} // namespace dox
