#pragma once

#include "Error.h"
#include "Prompter.h"

#include <QApplication>
#include <QList>

class OnOffSwitch;
class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;
class QWidget;

// The little builders the window's parts share: buttons, the bars under
// the pages, status lines, the hourglass, and handlers whose errors become
// messages.

QPushButton* makeButton(const char* name, const QString& caption, const QString& hint);
// A bar of widgets at the left and at the right.
QWidget* bottomBar(const QList<QWidget*>& left, const QList<QWidget*>& right);
// `content` over `bar`.
QWidget* paneWithBar(QWidget* content, QWidget* bar);
QLabel* statusLabel(const char* name);
// An editable drop-down of remembered entries; `tag` says what a browse
// for it looks for (0 a snapshot, 1 a style sheet, 2 a description file).
QComboBox* makeDropDown(const char* name, int tag, const QString& hint = QString());
QToolButton* makeImageButton(const char* name, const char* icon, const QString& hint);
OnOffSwitch* makeSwitch(const char* name, bool on, const QString& hint = QString());
// A caption; a named one (a switch's) shows the hand over it.
QLabel* makeLabel(const QString& caption, const char* name = nullptr);
// Widgets side by side; a null leaves a gap.
QWidget* row(std::initializer_list<QWidget*> widgets, const char* name = nullptr);

// Shows the hourglass for its lifetime, whatever way the handler ends.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Runs a handler; an error it lets escape is shown as a message, and the
// window goes on.
template <class Fn> void guarded(Prompter& prompter, Fn&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        prompter.showError(dox::messageOf(e));
    }
}
