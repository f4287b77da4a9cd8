#pragma once

#include "Error.h"
#include "Prompter.h"

#include <QApplication>
#include <QList>

class QLabel;
class QPushButton;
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
