#pragma once

#include "OutputPages.h"
#include "TextPane.h"

#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

// The output pages as a user meets them, for the window's tests: which page
// is open, a page opened by a click on its tab, and each text pane with its
// status line.
class OutputPagesPage {
public:
    enum Page { Source, Preview, Descriptions, Code, Sql };

    explicit OutputPagesPage(OutputPages* part) : m_part(part) {}

    int current() const { return m_part->pcOut->currentIndex(); }
    bool tabsFree() const { return m_part->pcOut->tabBar()->isEnabled(); }
    // Opens the page as a click on its tab does.
    void open(Page page) const {
        QTabBar* tabs = m_part->pcOut->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(page).center());
    }
    // The text pane of a page (none for the preview) and its status line.
    TextPane* pane(Page page) const {
        TextPane* const panes[] = {m_part->Memo, nullptr, m_part->Template, m_part->Code, m_part->SQL};
        return panes[page];
    }
    QString statusLine(Page page) const {
        QLabel* const lines[] = {m_part->StatLabel, nullptr, m_part->StatLabel1, m_part->StatLabel2,
                                 m_part->StatLabel3};
        return lines[page] ? lines[page]->text() : QString();
    }
    static constexpr Page textPages[] = {Source, Descriptions, Code, Sql};

private:
    OutputPages* m_part;
};
