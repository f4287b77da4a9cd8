#include "WidgetKit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QPushButton* makeButton(const char* name, const QString& caption, const QString& hint) {
    auto* b = new QPushButton(caption);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

QWidget* bottomBar(const QList<QWidget*>& left, const QList<QWidget*>& right) {
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("bottomBar"));
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(4, 3, 4, 3);
    for (QWidget* w : left)
        layout->addWidget(w);
    layout->addStretch(1);
    for (QWidget* w : right)
        layout->addWidget(w);
    return bar;
}

QWidget* paneWithBar(QWidget* content, QWidget* bar) {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(content, 1);
    layout->addWidget(bar);
    return page;
}

QLabel* statusLabel(const char* name) {
    auto* l = new QLabel;
    l->setObjectName(QLatin1String(name));
    l->setMinimumWidth(220);
    return l;
}
