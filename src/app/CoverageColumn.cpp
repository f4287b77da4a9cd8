/*
 * Keeps measured coverage in a hash and answers lookups from it. measure is static and only
 * returns a report; show then replaces the whole hash with that report. Both lookups, of and
 * select, build the same key as show does.
 */
#include "CoverageColumn.h"

#include "catalogue/ObjectTree.h"

#include <QLabel>

namespace {

// Folding the case makes lookups ignore it: kind 2 and "Orders" give "2/orders". The kind in front
// keeps objects of different kinds with one name apart.
QString keyOf(int kind, const QString& name) {
    return QString::number(kind) + QLatin1Char('/') + name.toCaseFolded();
}

} // namespace

CoverageColumn::CoverageColumn() : m_missing(new QLabel) {
    m_missing->setObjectName(QStringLiteral("lMissing"));
    m_missing->setWordWrap(true);
    m_missing->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Minimum);
    m_missing->setTextFormat(Qt::PlainText);
    m_missing->hide();
}

void CoverageColumn::clear() {
    m_objects.clear();
    m_missing->clear();
    m_missing->hide();
}

dox::CoverageReport CoverageColumn::measure(dox::Catalogue& catalogue, const QString& schema,
                                            const QString& property, const dox::DescFile* tmp,
                                            const dox::ObjectTree& tree,
                                            const std::function<void()>& step) {
    // An empty step becomes null below, since calling an empty std::function throws.
    const auto stepped = [&step](const dox::DescribedObject&) { step(); };
    return dox::measureCoverage(dox::describeSchema(
        catalogue, schema, property, tmp, &tree,
        step ? std::function<void(const dox::DescribedObject&)>(stepped) : nullptr));
}

void CoverageColumn::show(const dox::CoverageReport& report) {
    clear();
    for (const dox::ObjectCoverage& o : report.objects)
        m_objects.insert(keyOf(o.kind, o.name), o);
}

// The pointer leads into the hash, so it must not be kept across show or clear.
const dox::ObjectCoverage* CoverageColumn::of(int kind, const QString& caption) const {
    const auto o = m_objects.constFind(keyOf(kind, caption));
    return o == m_objects.constEnd() ? nullptr : &*o;
}

void CoverageColumn::select(const QString& caption) {
    QStringList missing;
    // Only the caption is known here, so the first kind that has it wins: a table comes before a
    // view of the same name.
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
