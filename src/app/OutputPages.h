#pragma once

#include "Prompter.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

class FindBar;
class OpenFiles;
class PageImages;
class PreviewView;
class QLabel;
class QPushButton;
class QTabWidget;
class RunControl;
class TextPane;

// The output pages: the page's HTML source, its preview, the descriptions,
// the Pascal code and the SQL, each with its status line and its buttons
// (save; the preview's picture, PDF and copies), and the find bar under
// them.  A page shown in the preview over the run's (a report, the guide)
// saves itself.  Compare, Publish and Findings sit in the pages' bars; the
// window answers them.
class OutputPages : public QWidget {
    Q_OBJECT
public:
    // What the pages' buttons need of the window.
    struct Window {
        Prompter* prompter = nullptr;
        RunControl* run = nullptr;
        OpenFiles* files = nullptr;
        QLabel* status = nullptr;              // the status bar's messages
        std::function<QString()> databaseName; // saved files are named after it
        std::function<bool()> connected;       // Code and SQL are saved only then
    };

    explicit OutputPages(QWidget* parent = nullptr);
    // Wires the buttons to the window's services.
    void connectTo(Window window);

    // Shows the Source page's text in the preview, without waiting for it.
    void showRunPage();
    // Shows a page of its own (a report, the guide) in the preview, without
    // waiting for it; Back
    // returns to the run's page.  With `saveName` ("-changes.html") Save
    // and Ctrl+S on the preview save this page under the database's name
    // followed by it.
    void showInPreview(const QString& page, const QString& saveName = QString());
    // Empties the four text panes; nothing in them is the user's edit any more.
    void clearPanes();
    // The Source and Descriptions status lines say anew where their cursors
    // are, after a run put new texts in (the panes give no signal then).
    void updateStatusLines();

    // The size of the pieces a run's Descriptions, Code and SQL texts are
    // packed in as they grow (smaller in tests).
    void setPackPiece(qsizetype bytes) { m_packPiece = bytes; }
    qsizetype packPiece() const { return m_packPiece; }

    // The page files' dialogs.
    static const FileDialogSpec sd, sdc, sds, sdimg, sdpdf;

    // Controls, named as the window names them.
    QTabWidget* pcOut = nullptr;
    TextPane* Memo = nullptr;
    TextPane* Template = nullptr;
    TextPane* Code = nullptr;
    TextPane* SQL = nullptr;
    PreviewView* WebBrowser = nullptr;
    QLabel* StatLabel = nullptr;
    QLabel* StatLabel1 = nullptr;
    QLabel* StatLabel2 = nullptr;
    QLabel* StatLabel3 = nullptr;
    QPushButton* bSave = nullptr;
    QPushButton* bSaveImage = nullptr;
    QPushButton* bCopyImage = nullptr;
    QPushButton* bCopyHTML = nullptr;
    QPushButton* bSavePDF = nullptr;
    QPushButton* bSaveDesc = nullptr;
    QPushButton* bSaveCode = nullptr;
    QPushButton* bSaveSQL = nullptr;
    QPushButton* bCompare = nullptr;
    QPushButton* bPublish = nullptr;
    QPushButton* bFindings = nullptr;
    FindBar* findBar = nullptr;

private:
    // Shows `html` in the preview; what writing it meets is shown.
    void showPage(const QByteArray& html);
    void bSaveClick();
    void savePane(TextPane* pane, const FileDialogSpec& spec, const QString& extension);
    void bSaveImageClick();
    void bCopyImageClick();
    void bCopyHTMLClick();
    void bSavePDFClick();
    // Whether the preview's page has loaded; says so in the status bar
    // when not.
    bool pageReady();
    PageImages pageImages();
    QString presetName(const QString& suffix) const;

    Window m_window;
    QString m_pageOver;     // a page the preview shows over the run's (a report, the guide)
    QString m_pageOverName; // what its save offers after the database's name; empty: no save
    qsizetype m_packPiece = 32 << 20;
    int m_runPageAsked = 0; // the run's page shown again: the latest request
    QList<TextPane*> m_panesByPage; // each page's text pane, none for the preview
};
