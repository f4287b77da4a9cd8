/*
 * Builds the five output pages and carries out what their buttons ask. The constructor makes the
 * panes, bars and tabs, and connectTo then hands over the window's services, which the handlers
 * and showPage dereference unchecked, so it has to run before a page is shown. The preview gets
 * its page by one of two ways: the Source pane's text through showRunPage, or a page of its own
 * through showInPreview. m_pageOver tells which of them is up, and so what Save writes, while
 * m_runPageAsked makes late answers harmless. The tab order is fixed, since tabs are addressed by
 * number.
 */
#include "OutputPages.h"

#include "FindBar.h"
#include "OpenFiles.h"
#include "RunControl.h"
#include "TextFile.h"
#include "TextPane.h"
#include "WidgetKit.h"
#include "docgen/Generation.h"
#include "output/PageImages.h"
#include "output/Preview.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

// The first three name no default suffix. HTML saves pass ".html" to askSavePath instead, so a
// chosen shop.htm is saved as shop.html.
const FileDialogSpec OutputPages::sd{QStringLiteral("HTML|*.htm;*.html"), QString()};
const FileDialogSpec OutputPages::sdc{QStringLiteral("Pascal units|*.pas|All files|*.*"), QString()};
const FileDialogSpec OutputPages::sds{QStringLiteral("SQL scripts|*.sql|All files|*.*"), QString()};
const FileDialogSpec OutputPages::sdimg{QStringLiteral("JPEG|*.jpg"), QStringLiteral("jpg")};
const FileDialogSpec OutputPages::sdpdf{QStringLiteral("PDF|*.pdf"), QStringLiteral("pdf")};

OutputPages::OutputPages(QWidget* parent) : QWidget(parent) {
    pcOut = new QTabWidget;
    pcOut->setObjectName(QStringLiteral("pcOut"));
    pcOut->tabBar()->setCursor(Qt::PointingHandCursor);

    // Pane, label and button come in as references to the members, so a call both builds the
    // page's widget and sets those three members. The code further down that connects them relies
    // on all four calls having run.
    auto textPage = [](TextPane*& pane, TextPane::Kind kind, const char* paneName,
                       QLabel*& status, const char* statusName, QPushButton*& save,
                       const char* saveName, const QString& saveHint, QWidget* beforeSave = nullptr) {
        pane = new TextPane(kind);
        pane->setObjectName(QLatin1String(paneName));
        status = statusLabel(statusName);
        save = makeButton(saveName, QStringLiteral("Save..."), saveHint);
        QList<QWidget*> right{save};
        // The extra button is passed by value, so it must exist before the call: bFindings is made
        // ahead of the Descriptions page for that reason.
        if (beforeSave)
            right.prepend(beforeSave);
        return paneWithBar(pane, bottomBar({status}, right));
    };
    // The order of the addPage calls sets the page numbers: 0 Source, 1 Preview, 2 Descriptions, 3
    // Code, 4 SQL. Other methods compare with these numbers, so a page put in between means
    // changing them too.
    auto addPage = [this](QWidget* page, const char* name, const QString& caption) {
        page->setObjectName(QLatin1String(name));
        pcOut->addTab(page, caption);
    };

    addPage(textPage(Memo, TextPane::Kind::Html, "Memo", StatLabel, "StatLabel", bSave, "bSave",
                     QStringLiteral("Saves HTML source code to file.")),
            "tsSource", QStringLiteral(" Source "));

    WebBrowser = new PreviewView;
    WebBrowser->setObjectName(QStringLiteral("WebBrowser"));
    bSaveImage = makeButton("bSaveImage", QStringLiteral("Save to image..."),
                            QStringLiteral("Saves preview to image"));
    bCopyImage = makeButton("bCopyImage", QStringLiteral("Copy as Image"),
                            QStringLiteral("Copy preview to clipboard as image"));
    bCopyHTML = makeButton("bCopyHTML", QStringLiteral("Copy as Web page"),
                           QStringLiteral("Copy preview to clipboard as web page"));
    bSavePDF = makeButton("bSavePDF", QStringLiteral("Save as PDF..."),
                          QStringLiteral("Saves preview to a PDF file"));
    bPublish = makeButton("bPublish", QStringLiteral("Publish..."),
                          QStringLiteral("Publishes every schema as a site of linked pages, as "
                                         "Markdown or as a data dictionary (CSV)"));
    bCompare = makeButton("bCompare", QStringLiteral("Compare..."),
                          QStringLiteral("Shows what changed since a catalogue snapshot"));
    addPage(paneWithBar(WebBrowser, bottomBar({bCompare, bPublish}, {bSavePDF, bSaveImage, bCopyImage, bCopyHTML})),
            "tsPreview", QStringLiteral(" Preview "));

    // The findings beside the file they help: undescribed objects, keys that
    // match nothing, relations to accept into it.
    bFindings = makeButton("bFindings", QStringLiteral("Findings..."),
                           QStringLiteral("Lists what a reviewer of the schema would point at, and the "
                                          "relations its column names imply"));
    addPage(textPage(Template, TextPane::Kind::Ini, "Template", StatLabel1, "StatLabel1", bSaveDesc,
                     "bSaveDesc", QStringLiteral("Saves descriptions to file."), bFindings),
            "tsDesc", QStringLiteral(" Descriptions "));
    addPage(textPage(Code, TextPane::Kind::Pascal, "Code", StatLabel2, "StatLabel2", bSaveCode,
                     "bSaveCode", QStringLiteral("Saves code to file.")),
            "tsCode", QStringLiteral(" Code "));
    addPage(textPage(SQL, TextPane::Kind::Sql, "SQL", StatLabel3, "StatLabel3", bSaveSQL,
                     "bSaveSQL", QStringLiteral("Saves SQL to file.")),
            "tsSQL", QStringLiteral(" SQL "));

    // Must follow the tab order, with a null for the preview, so that a tab's index finds its
    // pane. It is filled after the pages are made, as the pointers are null until then.
    m_panesByPage = {Memo, nullptr, Template, Code, SQL};
    findBar = new FindBar(pcOut, m_panesByPage, WebBrowser);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pcOut, 1);
    layout->addWidget(findBar);

    const std::pair<TextPane*, QLabel*> lines[] = {
        {Memo, StatLabel}, {Template, StatLabel1}, {Code, StatLabel2}, {SQL, StatLabel3}};
    for (const auto& [pane, label] : lines) {
        // The pair's names are copied into captures of their own, because C++17 does not let a
        // lambda capture structured bindings directly.
        const auto say = [pane = pane, label = label] { label->setText(pane->statusText()); };
        connect(pane, &QsciScintilla::cursorPositionChanged, this, say);
        // Text can change while the cursor stays put, as when Delete removes the character after
        // it, so the cursor's signal alone would not do.
        connect(pane, &QsciScintilla::textChanged, this, say);
    }
    // A pane takes a text it holds when its page is opened (shown or not).
    connect(pcOut, &QTabWidget::currentChanged, this, [this](int index) {
        // value() gives null for an index outside the list, such as the -1 of a tab widget without
        // pages, and the list itself holds null for the preview.
        if (TextPane* pane = m_panesByPage.value(index))
            pane->fill();
    });
    // The Descriptions tab says when the pane holds edits not saved.
    connect(Template, &QsciScintilla::modificationChanged, this, [this](bool changed) {
        pcOut->setTabText(2, changed ? QStringLiteral(" Descriptions* ") : QStringLiteral(" Descriptions "));
    });
}

// To be called once: a second call would connect the lambdas again and each click would act twice.
// The pointers in `window` are kept but not owned, so what they point to must outlive the use of
// these pages.
void OutputPages::connectTo(Window window) {
    m_window = std::move(window);
    // Qt does not support exceptions leaving a slot, so the handlers run under guarded with the
    // window's prompter. This covers the Error that askSavePath throws when the chosen path is one
    // of the open files.
    const auto on = [this](QPushButton* button, void (OutputPages::*handler)()) {
        connect(button, &QPushButton::clicked, this,
                [this, handler] { guarded(*m_window.prompter, [&] { (this->*handler)(); }); });
    };
    on(bSave, &OutputPages::bSaveClick);
    on(bSaveImage, &OutputPages::bSaveImageClick);
    on(bCopyImage, &OutputPages::bCopyImageClick);
    on(bCopyHTML, &OutputPages::bCopyHTMLClick);
    on(bSavePDF, &OutputPages::bSavePDFClick);
    // Code and SQL share savePane, whose arguments do not fit `on`. The buttons bSaveDesc,
    // bCompare, bPublish and bFindings get no handler here.
    connect(bSaveCode, &QPushButton::clicked, this, [this] {
        guarded(*m_window.prompter, [&] { savePane(Code, sdc, QStringLiteral(".pas")); });
    });
    connect(bSaveSQL, &QPushButton::clicked, this, [this] {
        guarded(*m_window.prompter, [&] { savePane(SQL, sds, QStringLiteral(".sql")); });
    });
    // Opening the preview by its tab asks for the run's page again. showInPreview blocks this
    // signal, or its own page would be replaced at once.
    connect(pcOut, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 1)
            guarded(*m_window.prompter, [&] { showRunPage(); });
    });
    // Opening a page whose pane takes a large text takes a moment.
    for (int page = 0; page < m_panesByPage.size(); ++page)
        if (TextPane* pane = m_panesByPage.at(page))
            connect(pane, &TextPane::filling, this, [this, page](bool on) {
                m_window.status->setText(on ? QStringLiteral("Opening the %1 page\u2026")
                                                  .arg(pcOut->tabText(page).trimmed())
                                            : QString());
                // Painted at once: filling the pane keeps the window's thread busy, and an
                // ordinary update would wait for the event loop until the filling was over.
                m_window.status->repaint();
            });
}

void OutputPages::updateStatusLines() {
    StatLabel->setText(Memo->statusText());
    StatLabel1->setText(Template->statusText());
}

void OutputPages::clearPanes() {
    for (TextPane* pane : {Template, Memo, Code, SQL}) {
        pane->clear();
        // Comes after clear(), since removing the text is itself an edit. For Template, dropping
        // the flag also takes the star off the tab's caption.
        pane->setModified(false);
    }
}

void OutputPages::showRunPage() {
    // From here Save writes the Source pane again. m_pageOverName may keep its old value, as it is
    // read only while m_pageOver holds a page.
    m_pageOver.clear();
    // A page held packed is unpacked off the window's thread; the latest
    // request shows, unless another page was shown or opened meanwhile.
    const int asked = ++m_runPageAsked;
    Memo->withUtf8([this, asked](QByteArray source) {
        // With requests 4 and 5 under way, the text for 4 finds the counter at 5 and is dropped.
        // showInPreview moves the counter too, so a report is not overwritten by a run's page that
        // arrives late.
        if (asked != m_runPageAsked || pcOut->currentIndex() != 1 || !m_pageOver.isEmpty())
            return;
        if (!Memo->holdsText())
            source.detach(); // the editor's bytes may change while the page is written
        showPage(source);
    });
}

void OutputPages::showInPreview(const QString& page, const QString& saveName) {
    ++m_runPageAsked; // the run's page on its way shows no more
    const QSignalBlocker quiet(pcOut); // the preview shows this page, not the source page's
    pcOut->setCurrentIndex(1);
    showPage(page.toUtf8());
    // Set only after the signals are blocked and the tab is switched, since showRunPage would
    // clear it. An empty `page` counts as no page over the run's, and Save would then write the
    // Source pane.
    m_pageOver = page;
    m_pageOverName = saveName;
    // Back returns to the run's page (or an empty one).
    WebBrowser->setBackTo([this] { guarded(*m_window.prompter, [this] { showRunPage(); }); });
}

// Failures come by two ways: thrown while the showing is started, which the outer guarded meets,
// or handed to the callback later, when the outer one may have returned. The callback rethrows
// inside a guarded of its own so that both end alike.
void OutputPages::showPage(const QByteArray& html) {
    guarded(*m_window.prompter, [&] {
        WebBrowser->showPage(html, [this](std::exception_ptr failure) {
            guarded(*m_window.prompter, [&] { std::rethrow_exception(failure); });
        });
    });
}

// The database's name is asked for at each save, so the suggestion follows the present connection.
// `suffix` may be a bare extension or a longer ending such as "-changes.html".
QString OutputPages::presetName(const QString& suffix) const {
    return dox::presetFileName(m_window.databaseName(), suffix);
}

void OutputPages::bSaveClick() {
    // A report (or the guide) shown over the page saves itself.
    if (pcOut->currentIndex() == 1 && !m_pageOver.isEmpty()) {
        if (m_pageOverName.isEmpty())
            return; // the guide
        const QString path = m_window.files->askSavePath(*m_window.prompter, sd, presetName(m_pageOverName),
                                                         QStringLiteral(".html"));
        // save() takes lines, so the page is cut at its CR LF pairs: "a\r\nb" gives two lines. A
        // lone line feed does not cut and stays inside its line.
        if (!path.isEmpty())
            m_window.status->setText(m_window.files->save(path, m_pageOver.split(QStringLiteral("\r\n"))));
        return;
    }
    if (Memo->length() == 0)
        return;
    const QString path = m_window.files->askSavePath(*m_window.prompter, sd, presetName(QStringLiteral(".html")),
                                                     QStringLiteral(".html"));
    if (path.isEmpty())
        return;
    // Put up only after the dialog has closed, and gone when the method returns.
    WaitCursor wait;
    m_window.status->setText(m_window.files->save(path, Memo->lineList()));
}

void OutputPages::savePane(TextPane* pane, const FileDialogSpec& spec, const QString& extension) {
    if (!m_window.connected())
        return;
    // The extension goes only into the suggested name. It is not passed as askSavePath's own
    // `extension`, so a name chosen under "All files" does not have its ending replaced.
    const QString path = m_window.files->askSavePath(*m_window.prompter, spec, presetName(extension));
    if (!path.isEmpty())
        m_window.status->setText(m_window.files->save(path, pane->lineList()));
}

bool OutputPages::pageReady() {
    if (!WebBrowser->isLoading())
        return true;
    m_window.status->setText(QStringLiteral("The page is still loading; try again when it has loaded."));
    return false;
}

PageImages OutputPages::pageImages() {
    // The page is drawn without scroll bars: no band of it is cut off.
    return PageImages(*WebBrowser, *m_window.run, *m_window.prompter, 0);
}

void OutputPages::bSaveImageClick() {
    if (!pageReady())
        return;
    const QString path = m_window.files->askSavePath(*m_window.prompter, sdimg, presetName(QStringLiteral(".jpg")));
    if (!path.isEmpty())
        pageImages().save(path);
}

void OutputPages::bCopyImageClick() {
    if (pageReady())
        pageImages().copy();
}

void OutputPages::bCopyHTMLClick() {
    // Page 0 is the Source page, where this does nothing, not even the message about loading,
    // because pageReady is not asked then.
    if (pcOut->currentIndex() == 0 || !pageReady())
        return;
    WebBrowser->copyAsWebPage([this](std::exception_ptr failure) {
        guarded(*m_window.prompter, [&] { std::rethrow_exception(failure); });
    });
}

void OutputPages::bSavePDFClick() {
    if (!pageReady())
        return;
    const QString path = m_window.files->askSavePath(*m_window.prompter, sdpdf, presetName(QStringLiteral(".pdf")));
    if (path.isEmpty())
        return;
    m_window.status->setText(QStringLiteral("Printing the page\u2026"));
    WebBrowser->print([this, path](const QByteArray& pdf, std::exception_ptr failure) {
        // Cleared before the outcome is looked at, so "Printing the page…" does not stay behind
        // when the print has failed.
        m_window.status->clear();
        guarded(*m_window.prompter, [&] {
            if (failure)
                std::rethrow_exception(failure);
            // An empty result is turned into an error before the write, so a file already at
            // `path` is not replaced by an empty one.
            if (pdf.isEmpty())
                throw dox::Error(QStringLiteral("Cannot print the preview to \"%1\".").arg(path));
            dox::writeFileWhole(path, pdf);
            m_window.status->setText(savedMessage(path));
        });
    });
}
