#pragma once

#include <QKeySequence>
#include <QList>
#include <QWidget>

#include <functional>

class FindBar;
class QAbstractButton;
class QAction;
class QComboBox;
class QPushButton;
class QTabWidget;
class PreviewView;

// A command of the window: its keys, the words the quick guide and a menu
// give it, and what it does.  A command that has an action of its own
// elsewhere (Cancel, enabled only while a run is on) brings it.  A command
// with a button runs when the button is pressed, and its keys press the
// button while it may be pressed, so that both do the same.
struct WindowCommand {
    QList<QKeySequence> keys; // the first is the one shown; none: its button alone
    QString words;
    std::function<void()> run;
    QAction* action = nullptr; // made from the above when null
    QAbstractButton* button = nullptr;
};

// The window's commands, each an action of the window in one table, so the
// buttons, the keys, the guide's list of them and the Help menu come from
// one place: Connect, F5 Refresh, Sync…, Ctrl+Enter Create, Compare…,
// Findings…, Publish…, saving the descriptions, Ctrl+S saves the page shown, Ctrl+F finds in
// it (F3 / Shift+F3 next and previous), Ctrl+Tab / Ctrl+Shift+Tab the next
// and previous page, Esc cancels a run, Alt+Left / Alt+Right back and forth
// in the preview, zoom, Ctrl+Q quits, F1 the quick guide.  The editable
// boxes offer what was remembered in a popup, never by completing what is
// typed.
class WindowKeys : public QObject {
    Q_OBJECT
public:
    struct Targets {
        QWidget* window;
        QList<WindowCommand> commands; // the window's own, each with its button
        QTabWidget* pages;
        QList<QPushButton*> saves; // the save button of each page, in page order
        FindBar* find;
        QList<QComboBox*> boxes;
        PreviewView* preview; // Alt+Left / Alt+Right (and the mouse's back and
                              // forward buttons) go back and forth after links;
                              // Ctrl++, Ctrl+- and Ctrl+0 zoom
        QAction* cancel;            // Esc, while a run is on
        std::function<void()> guide; // F1
    };
    WindowKeys(const Targets& targets, QObject* parent = nullptr);

    // The action of the command of these words, for a menu.
    QAction* action(const QString& words) const;
    // "F5 Refresh, Ctrl+Enter Create, …, F1 this guide."
    QString keyGuide() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PreviewView* m_preview;
    QList<WindowCommand> m_commands;
    QList<QObject*> m_popups; // the boxes' completion popups
};
