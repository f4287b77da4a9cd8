/*
 * Builds small preset widgets and the rows, bars and pages that hold them. The single widgets come
 * back without a parent, so the caller owns each until a layout or parent takes it. The containers
 * install their layout on a new panel, which makes that panel the parent of the widgets passed in.
 */
#include "WidgetKit.h"

#include "OnOffSwitch.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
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
    // The stretch takes the spare width, which pushes the second group to the right edge; it is
    // there even when one list is empty.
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
    // Only the content has a stretch factor, so extra height goes to it and not to the bar.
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

QComboBox* makeDropDown(const char* name, int tag, const QString& hint) {
    auto* box = new QComboBox;
    box->setObjectName(QLatin1String(name));
    box->setEditable(true);
    // Enter in the edit field adds no entry by itself; the list changes only through code.
    box->setInsertPolicy(QComboBox::NoInsert);
    // A dynamic property, read back with property("tag"); the box itself does nothing with it.
    box->setProperty("tag", tag);
    box->setToolTip(hint);
    box->setMinimumWidth(150);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return box;
}

QToolButton* makeImageButton(const char* name, const char* icon, const QString& hint) {
    auto* b = new QToolButton;
    b->setObjectName(QLatin1String(name));
    // The icon is named without folder or ending: "open" would load ":/icons/open.svg".
    b->setIcon(QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(icon))));
    b->setIconSize(QSize(16, 16));
    b->setToolTip(hint);
    b->setCursor(Qt::PointingHandCursor);
    b->setAutoRaise(true);
    return b;
}

OnOffSwitch* makeSwitch(const char* name, bool on, const QString& hint) {
    auto* s = new OnOffSwitch;
    s->setObjectName(QLatin1String(name));
    s->setChecked(on);
    s->setToolTip(hint);
    return s;
}

QLabel* makeLabel(const QString& caption, const char* name) {
    auto* l = new QLabel(caption);
    // Without a name the label keeps an empty object name and the ordinary cursor.
    if (name) {
        l->setObjectName(QLatin1String(name));
        l->setCursor(Qt::PointingHandCursor);
    }
    return l;
}

QWidget* row(std::initializer_list<QWidget*> widgets, const char* name) {
    auto* panel = new QWidget;
    if (name)
        panel->setObjectName(QLatin1String(name));
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // Order is kept, and a null adds 12 pixels of space: {a, nullptr, b} sets b apart from a.
    for (QWidget* w : widgets)
        if (w)
            layout->addWidget(w);
        else
            layout->addSpacing(12);
    return panel;
}
