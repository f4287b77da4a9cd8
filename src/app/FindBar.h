#pragma once

#include <QList>
#include <QWidget>

class QLabel;
class QLineEdit;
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
    // After a find in the part shown: its count said, or the find goes on in
    // the other parts of a page in parts.
    void findInOtherParts(const QString& text, bool forward, int hops, int active, int matches,
                          bool wrapped);

    QTabWidget* m_pages;
    QList<TextPane*> m_panes;
    PreviewView* m_preview;
    QLineEdit* m_field;
    QLabel* m_count;
    int m_lastActive = 0, m_lastMatches = 0; // the preview's last find
    int m_partSearches = 0; // looks through the parts of a page, the last one's result wanted
};
