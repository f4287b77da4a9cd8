#include "CoverageColumn.h"

#include "catalogue/ObjectTree.h"

#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>

namespace {

QString keyOf(int kind, const QString& name) {
    return QString::number(kind) + QLatin1Char('/') + name.toCaseFolded();
}

// The object kind of a top-level category: tables, views, procedures,
// functions, in tree order.
int kindOf(int category) {
    switch (category) {
    case 1: return dox::KindView;
    case 2: return dox::KindProcedure;
    case 3: return dox::KindFunction;
    default: return dox::KindTable;
    }
}

} // namespace

CoverageColumn::CoverageColumn(QTreeWidget* tree) : m_tree(tree), m_missing(new QLabel) {
    m_missing->setObjectName(QStringLiteral("lMissing"));
    m_missing->setWordWrap(true);
    m_missing->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Minimum);
    m_missing->setTextFormat(Qt::PlainText);
    m_missing->hide();
    m_tree->setColumnCount(2);
    m_tree->setHeaderLabels({QStringLiteral("Object"), QStringLiteral("Described")});
    m_tree->header()->setStretchLastSection(false);
    m_tree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    // A fixed width: measuring thousands of rows would cost every refresh.
    m_tree->header()->setSectionResizeMode(1, QHeaderView::Fixed);
    m_tree->header()->resizeSection(1, 64);
}

void CoverageColumn::clear() {
    m_objects.clear();
    m_missing->clear();
    m_missing->hide();
}

void CoverageColumn::measure(dox::Catalogue& catalogue, const QString& schema,
                             const QString& property, const dox::DescFile* tmp,
                             const dox::ObjectTree& tree) {
    clear();
    const dox::CoverageReport report =
        dox::measureCoverage(dox::describeSchema(catalogue, schema, property, tmp, &tree));
    for (const dox::ObjectCoverage& o : report.objects)
        m_objects.insert(keyOf(o.kind, o.name), o);
}

void CoverageColumn::show() {
    for (int c = 0; c < m_tree->topLevelItemCount(); ++c) {
        QTreeWidgetItem* category = m_tree->topLevelItem(c);
        for (int i = 0; i < category->childCount(); ++i) {
            QTreeWidgetItem* item = category->child(i);
            const auto o = m_objects.constFind(keyOf(kindOf(c), item->text(0)));
            if (o == m_objects.constEnd())
                continue;
            item->setText(1, QStringLiteral("%1/%2").arg(o->count.membersDescribed).arg(o->count.members));
            item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
            if (!o->described) {
                item->setForeground(1, QColor(192, 0, 0));
                item->setToolTip(1, QStringLiteral("No description"));
            } else if (o->count.membersDescribed < o->count.members) {
                item->setToolTip(1, QStringLiteral("%1 of %2 members described")
                                        .arg(o->count.membersDescribed)
                                        .arg(o->count.members));
            }
        }
    }
}

void CoverageColumn::select(const QString& caption) {
    QStringList missing;
    for (int kind : {dox::KindTable, dox::KindView, dox::KindProcedure, dox::KindFunction}) {
        const auto o = m_objects.constFind(keyOf(kind, caption));
        if (o != m_objects.constEnd()) {
            missing = o->undescribed;
            break;
        }
    }
    m_missing->setText(missing.isEmpty() ? QString()
                                         : QStringLiteral(" Not described: ") +
                                               missing.join(QStringLiteral(", ")));
    m_missing->setVisible(!missing.isEmpty());
}
