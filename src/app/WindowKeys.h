#pragma once

#include <QList>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class PreviewView;
class TextPane;

// A find bar under the output pages: the text searched in the page shown
// (an editor pane or the preview), without regard to case, with next,
// previous and the number of matches; Esc closes it.
class FindBar : public QWidget {
    Q_OBJECT
public:
    // `panes`: the editor of each page, null for the preview page.
    FindBar(QTabWidget* pages, QList<TextPane*> panes, PreviewView* preview, QWidget* parent = nullptr);

    QLineEdit* field() const { return m_field; }
    QLabel* count() const { return m_count; }
    void open();
    void next();
    void previous();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void find(bool forward, bool fromStart);
    void findInPreview(const QString& text, bool forward, bool fromStart, int hops,
                       bool retried = false);

    QTabWidget* m_pages;
    QList<TextPane*> m_panes;
    PreviewView* m_preview;
    QLineEdit* m_field;
    QLabel* m_count;
    int m_lastActive = 0, m_lastMatches = 0; // the preview's last find
};

// The keys users expect of a desktop program: F5 Refresh, Ctrl+Enter
// Create, Ctrl+S saves the page shown, Ctrl+F finds in it (F3 / Shift+F3
// next and previous), Ctrl+Tab / Ctrl+Shift+Tab the next and previous page,
// Ctrl+Q quits.  The editable boxes offer what was remembered in a popup,
// never by completing what is typed.
class WindowKeys : public QObject {
    Q_OBJECT
public:
    struct Targets {
        QWidget* window;
        QPushButton* refresh;
        QPushButton* create;
        QTabWidget* pages;
        QList<QPushButton*> saves; // the save button of each page, in page order
        FindBar* find;
        QList<QComboBox*> boxes;
        PreviewView* preview; // Alt+Left / Alt+Right (and the mouse's back and
                              // forward buttons) go back and forth after links;
                              // Ctrl++, Ctrl+- and Ctrl+0 zoom
    };
    WindowKeys(const Targets& targets, QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PreviewView* m_preview;
    QList<QObject*> m_popups; // the boxes' completion popups
};
