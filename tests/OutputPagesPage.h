#pragma once

#include "OutputPages.h"
#include "TextPane.h"
#include "WaitForRun.h"
#include "output/Preview.h"

#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

// The output pages as a user meets them, for the window's tests: which page
// is open, a page opened by a click on its tab, what its tab says, each text
// pane with its text and status line, the preview, and the buttons in the
// pages' bars.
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
    // What the page's tab says (" Descriptions* " while its edits are not saved).
    QString caption(Page page) const { return m_part->pcOut->tabText(page); }
    // The pages' tabs themselves, for what only they tell (how many, shown).
    QTabWidget* tabs() const { return m_part->pcOut; }

    // The text pane of a page (none for the preview), its text and its status line.
    TextPane* pane(Page page) const {
        TextPane* const panes[] = {m_part->Memo, nullptr, m_part->Template, m_part->Code, m_part->SQL};
        return panes[page];
    }
    QString text(Page page) const { return pane(page)->text(); }
    QString statusLine(Page page) const {
        QLabel* const lines[] = {m_part->StatLabel, nullptr, m_part->StatLabel1, m_part->StatLabel2,
                                 m_part->StatLabel3};
        return lines[page] ? lines[page]->text() : QString();
    }
    static constexpr Page textPages[] = {Source, Descriptions, Code, Sql};

    // The preview: the page it shows, its parts, its scroll.
    PreviewView* preview() const { return m_part->WebBrowser; }

    // The Save button of a text page (none for the preview), and a press on it.
    QPushButton* saveButton(Page page) const {
        QPushButton* const buttons[] = {m_part->bSave, nullptr, m_part->bSaveDesc,
                                        m_part->bSaveCode, m_part->bSaveSQL};
        return buttons[page];
    }
    void save(Page page) const { saveButton(page)->click(); }
    // The preview's buttons: its picture saved or copied, its PDF, the web-page copy.
    // The preview's pictures, saved or copied; each returns once taken.
    void saveImage() const {
        m_part->bSaveImage->click();
        waitForRunIn(m_part);
    }
    void copyImage() const {
        m_part->bCopyImage->click();
        waitForRunIn(m_part);
    }
    void savePdf() const { m_part->bSavePDF->click(); }
    void copyWebPage() const { m_part->bCopyHTML->click(); }
    // Compare…, Publish… and Findings… in the pages' bars.
    // Compare… returns once its comparison has ended, however it ends.
    void compare() const {
        m_part->bCompare->click();
        waitForRunIn(m_part->bCompare);
    }
    // Presses Publish... and waits for the run's end.
    void publish() const {
        m_part->bPublish->click();
        waitForRunIn(m_part);
    }
    // Presses Findings... and waits for its first read's end.
    bool openFindings() const {
        m_part->bFindings->click();
        return waitForRunIn(m_part);
    }

private:
    OutputPages* m_part;
};
