/*
 * Runs the main window, from the settings read at the start, through connecting, ticking objects
 * and creating documentation, to the settings written at close. The constructor builds the widgets
 * first, then wires their signals, then loads the settings, because each step uses what the one
 * before made. Handlers run inside guarded, which works with the window's prompter. After a
 * connection opens, RefreshObjects rereads the style sheet and the description file and hands them
 * to the tree; later steps take these from m_session and m_tmp. Connecting, creating and closing
 * first ask descriptionEditsSettled, since they would lose unsaved edits in the Descriptions pane.
 */
#include "Main.h"

#include "BrowseButton.h"
#include "ChangeReport.h"
#include "ConnectionBar.h"
#include "CreateRun.h"
#include "Error.h"
#include "FindingsDialog.h"
#include "HelpPages.h"
#include "ObjectTreeView.h"
#include "OnOffSwitch.h"
#include "OpenFiles.h"
#include "OutputPages.h"
#include "PublishSite.h"
#include "RememberedFields.h"
#include "RunControl.h"
#include "ServerWorker.h"
#include "SignIn.h"
#include "SyncDialog.h"
#include "TextFile.h"
#include "TextPane.h"
#include "Version.h"
#include "WidgetKit.h"
#include "WindowKeys.h"
#include "docgen/Generation.h"
#include "docgen/StyleSheet.h"
#include "output/Preview.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>
#include <optional>

// Used by saveDescriptions when it has to ask for a file; the description format comes first in
// the list.
const FileDialogSpec Twnd_Main::sdd{QStringLiteral("Descriptions|*.ini|All files|*.*"), QString()};

namespace {

// Appends the field's trimmed text (a file's absolute path, for `file`) to
// its list unless the list holds it in any letter case.
void rememberEntry(QComboBox* box, bool file = false) {
    // A relative path would mean another file once the program starts in another folder, so files
    // are listed by absolute path.
    QString text = box->currentText().trimmed();
    if (file)
        text = absolutePath(text);
    // MatchFixedString ignores case: with "Sales" in the list, "SALES" adds nothing. Blank text is
    // not added either.
    if (!text.isEmpty() && box->findText(text, Qt::MatchFixedString) < 0)
        setItems(box, itemsOf(box) << text);
}

// Names a description file after a database. eDBExit looks for that name and saveDescriptions
// suggests it, so both must build it here.
QString withIniExtension(const QString& path) {
    return dox::withExtension(path, QStringLiteral(".ini"));
}

} // namespace

// The leading :: is needed: a plain guarded inside the body would find this member again. The
// prompter must be set by now, which the constructor sees to before it wires anything.
template <class Fn> void Twnd_Main::guarded(Fn&& fn) {
    ::guarded(*m_services.prompter, std::forward<Fn>(fn));
}

// Connects a signal to a handler that runs inside guarded. The handler may take all of the
// signal's arguments or none of them.
template <class Signal, class Sender, class Handler>
void Twnd_Main::on(Sender* sender, Signal signal, Handler handler) {
    // With this as the context object, Qt drops the connection when the window goes, so the
    // captured pointer is not used after that.
    connect(sender, signal, this, [this, handler](auto&&... args) {
        guarded([&] {
            if constexpr (std::is_invocable_v<Handler, decltype(args)...>)
                handler(args...);
            else
                handler(); // the handler needs none of the signal's arguments
        });
    });
}

// The store is built from the member m_services because the parameter has already been moved from
// at that point.
Twnd_Main::Twnd_Main(MainServices services, QWidget* parent)
    : QMainWindow(parent), m_services(std::move(services)),
      m_store(m_services.scrambleKey, m_services.vault.get()) {
    // A caller may bring its own prompter and its own way to open files; these are the fallbacks.
    // They must be in place before wireEvents, which hands the prompter's raw pointer to the
    // panels.
    if (!m_services.prompter)
        m_services.prompter = std::make_unique<WidgetPrompter>(this);
    if (!m_services.openExternally)
        m_services.openExternally = [](const QString& path) {
            return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
        };
    buildUi();
    wireEvents();
    // One button for each output page, in the page order that TreeDblClick also uses: text,
    // preview, descriptions, code, SQL. The first two pages share bSave, hence its double entry.
    const QList<QPushButton*> saves{m_pages->bSave, m_pages->bSave, m_pages->bSaveDesc, m_pages->bSaveCode,
                                    m_pages->bSaveSQL};
    // Turns a member function into a callable that runs it inside guarded, so a command started by
    // key is handled like a click wired through on().
    const auto run = [this](void (Twnd_Main::*handler)()) {
        return [this, handler] { guarded([&] { (this->*handler)(); }); };
    };
    // Each command goes with the button that does the same. Create has two key entries because Qt
    // tells the keypad's Enter from the main Return key.
    const QList<WindowCommand> commands{
        {{}, QStringLiteral("Connect"), run(&Twnd_Main::bConnectClick), nullptr, m_bar->bConnect},
        {{Qt::Key_F5},
         QStringLiteral("Refresh"),
         run(&Twnd_Main::bRefreshClick),
         nullptr,
         bRefresh},
        {{}, QStringLiteral("Sync"), run(&Twnd_Main::bSyncClick), nullptr, bSync},
        {{Qt::CTRL | Qt::Key_Enter, Qt::CTRL | Qt::Key_Return},
         QStringLiteral("Create"),
         run(&Twnd_Main::bStartClick),
         nullptr,
         bStart},
        {{}, QStringLiteral("Compare"), run(&Twnd_Main::bCompareClick), nullptr, m_pages->bCompare},
        {{},
         QStringLiteral("Findings"),
         run(&Twnd_Main::bFindingsClick),
         nullptr,
         m_pages->bFindings},
        {{}, QStringLiteral("Publish"), run(&Twnd_Main::bPublishClick), nullptr, m_pages->bPublish},
        {{},
         QStringLiteral("save the descriptions"),
         run(&Twnd_Main::bSaveDescClick),
         nullptr,
         m_pages->bSaveDesc},
    };
    // The guide callback reads m_keys only when it is called, and by then the assignment below has
    // been made. Capturing the local pointer instead would read it before it has a value.
    auto* keys = new WindowKeys(
        {this,
         commands,
         m_pages->pcOut,
         saves,
         m_pages->findBar,
         {m_bar->eServer, m_bar->eDB, eCSS, eTemp, eDEP},
         m_pages->WebBrowser,
         m_run->cancelAction(),
         [this] { m_pages->showInPreview(HelpPages::guidePage(m_keys->keyGuide())); }},
        this);
    m_keys = keys;
    // The action is looked up by its caption, so this text must stay equal to the one WindowKeys
    // gives it.
    auto* help = new HelpPages(this, *m_services.prompter, keys->action(QStringLiteral("this guide")));
    statusBar()->addPermanentWidget(help->button());
    // Comes last because loading the settings writes to widgets of every panel and may show a
    // message through the prompter.
    guarded([this] { FormCreate(); });
}

// C++ destroys members such as m_tmp before the QWidget base deletes the child widgets. What still
// points from a child, a run or a read into those members has to be cut here, in the body.
Twnd_Main::~Twnd_Main() {
    // A run or a read still on reads nothing of the window's once abandoned.
    if (m_create)
        m_create->abandon();
    // Comes before the panes and the tree are emptied, so that no read under way delivers into
    // them afterwards.
    abandonReadsBeside(this);
    m_pages->WebBrowser->dropCaptures();
    // The tree's items ask the open description file how to look; they go
    // while it is still there.
    m_objects->clear();
}

// ---------------------------------------------------------------- layout

void Twnd_Main::buildUi() {
    // Builds the tool panel, the left panel and the pages before RunControl, RememberedFields and
    // OpenFiles, since the first two take pointers to widgets made there.
    setObjectName(QStringLiteral("wnd_Main"));
    setWindowTitle(QStringLiteral("Doxtera for MS SQL"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setMinimumSize(900, 560);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, TextPane::windowColour());
    setPalette(pal);

    auto* central = new QWidget;
    central->setObjectName(QStringLiteral("centralWidget"));
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QWidget* toolPanel = buildToolPanel();
    layout->addWidget(toolPanel);

    Splitter1 = new QSplitter(Qt::Horizontal);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    // Neither side can be dragged down to nothing, so the tree and the pages both stay reachable.
    Splitter1->setChildrenCollapsible(false);
    Splitter1->addWidget(buildLeftPanel());
    m_pages = new OutputPages;
    Splitter1->addWidget(m_pages);
    // Stretch 0 against 1: when the window grows, the extra width goes to the pages and the tree
    // keeps its own.
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    layout->addWidget(Splitter1, 1);
    setCentralWidget(central);

    auto* sb = new QStatusBar;
    sb->setObjectName(QStringLiteral("sb"));
    sb->setSizeGripEnabled(true);
    sbPanel0 = new QLabel;
    sbPanel0->setObjectName(QStringLiteral("sbPanel0"));
    sbPanel0->setFixedWidth(200);
    sbPanel0->setAlignment(Qt::AlignCenter);
    sbPanel1 = new QLabel;
    sbPanel1->setObjectName(QStringLiteral("sbPanel1"));
    sbPanel1->setFixedWidth(500);
    sb->addWidget(sbPanel0);
    sb->addWidget(sbPanel1);
    sbVersion = new QLabel;
    sbVersion->setObjectName(QStringLiteral("sbVersion"));
    sb->addPermanentWidget(sbVersion);
    setStatusBar(sb);
    // Takes the widgets by pointer, so all of them must exist by now. A new control that has to
    // follow the state of a run belongs in this list.
    m_run = new RunControl(this, sbPanel1,
                           {toolPanel, cbSchema, m_objects->Tree, bRefresh, bStart,
                            m_pages->bPublish, m_pages->bFindings});
    using S = dox::StoredSettings;
    // Ties each field to its list in the settings and to its last value. eDEP has no last value,
    // hence the nullptr. LoadSet and SaveSet both go through this table, so a new remembered field
    // is added here once.
    m_remembered = std::make_unique<RememberedFields>(
        QList<RememberedFields::Field>{{m_bar->eServer, &S::servers, &S::lastServer},
                                       {m_bar->eDB, &S::databases, &S::lastDatabase},
                                       {eCSS, &S::styleSheets, &S::lastStyleSheet},
                                       {eTemp, &S::templates, &S::lastTemplate},
                                       {eDEP, &S::properties, nullptr}});
    m_files = new OpenFiles(this);
    // The mark on Refresh tells that the tree no longer matches its sources. Without a connection
    // there is no tree to be out of date, so none is set.
    m_files->descriptionFileChanged = [this] {
        if (m_connection.isOpen())
            bRefresh->setIcon(QIcon(QStringLiteral(":/icons/warning.svg")));
    };
    // Cancel belongs to m_run and does not exist while the left panel is being built. Both buttons
    // are therefore added here, in this order, which puts Cancel before Create.
    m_startBar->layout()->addWidget(m_run->cancelButton());
    m_startBar->layout()->addWidget(bStart);

    // The design size; placeWindow replaces it when the settings hold both a width and a height.
    resize(1010, 733);
}

// Lays out a grid: the icon and the connection bar in rows 0 and 1, the files in row 2 and the
// switches in row 3. Rows 2 and 3 start in column 1 and span five columns.
QWidget* Twnd_Main::buildToolPanel() {
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("ToolPanel"));
    // The height is fixed, so another row needs a larger number here.
    panel->setFixedHeight(124);
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(8, 6, 8, 6);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);

    Icon = new QLabel;
    Icon->setObjectName(QStringLiteral("Icon"));
    Icon->setFixedSize(32, 32);

    m_bar = new ConnectionBar(this);

    eCSS = makeDropDown("eCSS", 1,
                        QStringLiteral("File containing CSS specifications (colors, fonts etc.) \n"
                                       "for HTML documentation creation.\n"
                                       "Double-click to browse for file."));
    bEditCSS = makeImageButton("bEditCSS", "edit", QStringLiteral("Edit CSS file"));
    eTemp = makeDropDown("eTemp", 2,
                         QStringLiteral("File containing objects and their fields/arguments "
                                        "descriptions \nused for structure documentation "
                                        "creation.\nDouble-click to browse for file."));
    bEditDesc = makeImageButton("bEditDesc", "edit", QStringLiteral("Edit Description file"));

    cbxGetServers = makeSwitch("cbxGetServers", false);
    lDom = makeLabel(QStringLiteral("Look for servers on startup"), "lDom");
    // A switch and its label, both with the hint.
    const auto labelled = [](const char* name, bool on, const char* labelName, const QString& caption,
                             const QString& hint) {
        // The caption gets the same hint as the switch, so it shows wherever the pointer rests on
        // the pair.
        auto* label = makeLabel(caption, labelName);
        label->setToolTip(hint);
        return std::make_pair(makeSwitch(name, on, hint), label);
    };
    std::tie(cbxIdx, lIdx) = labelled("cbxIdx", true, "lIdx", QStringLiteral("Include Indices in Tables"),
                                      QStringLiteral("Includes indices into table documentation"));
    std::tie(cbxDiagram, lDiagram) = labelled(
        "cbxDiagram", false, "lDiagram", QStringLiteral("Include Diagram"),
        QStringLiteral("Heads the documentation with a diagram of the tables, views and their keys"));
    std::tie(cbxDetails, lDetails) = labelled(
        "cbxDetails", false, "lDetails", QStringLiteral("Include Details"),
        QStringLiteral("Adds triggers, constraints, index options, size, source and dependencies to each object"));
    eDEP = makeDropDown(
        "eDEP", 2,
        QStringLiteral("Extended property name containing description for database objects"));
    // The default property must stay first, as index 0 is selected next. A stored list may replace
    // these two entries when LoadSet runs.
    eDEP->addItems({dox::defaultDescriptionProperty(), QStringLiteral("CAPTION")});
    eDEP->setCurrentIndex(0);

    // First block: the connection bar beside the icon.
    grid->addWidget(Icon, 0, 0, 2, 1, Qt::AlignTop);
    m_bar->placeIn(grid, 0, 1);
    // The browse buttons and a double-click in the field both end in eDblClick. The field is
    // captured by value, because the button outlives this function.
    const auto browse = [this](const char* name, QComboBox* field) {
        return makeBrowseButton(name, [this, field] { guarded([&] { eDblClick(field); }); });
    };

    // Panel9: the file row.
    auto* panel9 = new QWidget;
    panel9->setObjectName(QStringLiteral("Panel9"));
    auto* fileRow = new QGridLayout(panel9);
    fileRow->setContentsMargins(0, 0, 0, 0);
    fileRow->addWidget(makeLabel(QStringLiteral("CSS file:")), 0, 0);
    fileRow->addWidget(row({eCSS, browse("bBrowseCSS", eCSS), bEditCSS}), 0, 1);
    fileRow->addWidget(makeLabel(QStringLiteral("Desc. file:")), 0, 2);
    fileRow->addWidget(row({eTemp, browse("bBrowseDesc", eTemp), bEditDesc}), 0, 3);
    // The property whose descriptions are read sits with the description
    // file: the switch row below keeps room for every caption.
    fileRow->addWidget(makeLabel(QStringLiteral("Description ext.property name:")), 0, 4);
    fileRow->addWidget(eDEP, 0, 5);
    eDEP->setMinimumWidth(120);
    eDEP->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    fileRow->setColumnStretch(1, 1);
    fileRow->setColumnStretch(3, 1);
    grid->addWidget(panel9, 2, 1, 1, 5);

    // Panel7: the switch row.
    auto* panel7 = row({cbxGetServers, lDom, nullptr, cbxIdx, lIdx, nullptr, cbxDiagram, lDiagram,
                        nullptr, cbxDetails, lDetails},
                       "Panel7");
    // The cast counts on row() using a QHBoxLayout. The stretch at the end holds the switches
    // together at the left.
    static_cast<QHBoxLayout*>(panel7->layout())->addStretch(1);
    grid->addWidget(panel7, 3, 1, 1, 5);
    grid->setColumnStretch(2, 1);
    grid->setColumnStretch(4, 1);
    return panel;
}

// Creates bStart without placing it; buildUi puts it into m_startBar once the Cancel button
// exists.
QWidget* Twnd_Main::buildLeftPanel() {
    LeftPanel = new QWidget;
    LeftPanel->setObjectName(QStringLiteral("LeftPanel"));
    auto* layout = new QVBoxLayout(LeftPanel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("headerBar"));
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(4, 3, 4, 3);
    auto* caption = new QLabel(QStringLiteral(" Database Objects"));
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    cbSchema = new QComboBox;
    cbSchema->setObjectName(QStringLiteral("cbSchema"));
    cbSchema->setToolTip(QStringLiteral("Schema"));
    cbSchema->setMaxVisibleItems(35);
    cbSchema->setCursor(Qt::PointingHandCursor);
    cbSchema->setMinimumWidth(120);
    headerLayout->addWidget(caption);
    headerLayout->addStretch(1);
    headerLayout->addWidget(cbSchema);

    m_objects = new ObjectTreeView;

    bRefresh = makeButton("bRefresh", QStringLiteral("Refresh"), QStringLiteral("Refresh data"));
    bRefresh->setLayoutDirection(Qt::RightToLeft); // the refresh-needed mark on its right
    bStart = makeButton("bStart", QStringLiteral("Create"),
                        QStringLiteral("Creates HTML structure documentation for selected "
                                       "objects. \nIt can be copied and pasted e.g. to Microsoft "
                                       "Word.\nDescriptions for selected objects are created as "
                                       "well."));

    bSync = makeButton("bSync", QStringLiteral("Sync..."),
                       QStringLiteral("Compares the description file with the database and brings "
                                      "them in step"));
    layout->addWidget(header);
    layout->addWidget(m_objects, 1);
    m_startBar = bottomBar({bRefresh, bSync}, {}); // Cancel and Create follow
    layout->addWidget(m_startBar);
    return LeftPanel;
}

// Runs once, after buildUi. The lambdas given to the panels read m_tmp, m_session and m_connection
// when they are called, so they see what the latest refresh or connection left there and need no
// new wiring.
void Twnd_Main::wireEvents() {
    m_bar->connectTo({m_services.prompter.get(), m_run, &m_connection, m_services.serverSearch});
    on(m_bar, &ConnectionBar::browseDatabase, [this] { eDblClick(m_bar->eDB); });
    // In an editable combo box the inner line edit gets the mouse events, so the filter goes there
    // and not on the box.
    for (QComboBox* box : {m_bar->eDB, eCSS, eTemp})
        box->lineEdit()->installEventFilter(this);
    // Leaving the field and choosing from its list can both fire for one change. eDBExit compares
    // with m_derivedFrom, so the second call does nothing.
    on(m_bar->eDB->lineEdit(), &QLineEdit::editingFinished, [this] { eDBExit(); });
    on(m_bar->eDB, &QComboBox::activated, [this] { eDBExit(); });
    // textEdited and activated come from the user only. Text set by LoadSet, eDBExit or a dialog
    // therefore does not raise the mark on Refresh by this path.
    for (QComboBox* box : {eTemp, eDEP}) {
        on(box->lineEdit(), &QLineEdit::textEdited, [this] { eDEPChange(); });
        on(box, &QComboBox::activated, [this] { eDEPChange(); });
    }
    on(bEditCSS, &QToolButton::clicked, [this] { bEditCSSClick(); });
    on(bEditDesc, &QToolButton::clicked, [this] { bEditDescClick(); });
    on(cbSchema, &QComboBox::activated, [this] { cbSchemaChange(); });
    // The description file is fetched through a callable, because RefreshObjects replaces m_tmp
    // and a stored pointer would go stale.
    m_objects->connectTo({m_services.prompter.get(), [this] { return m_tmp.get(); },
                          [this](const QString& caption) {
                              return dox::objectDescription(m_tmp.get(), m_session.dl, caption);
                          }});
    on(m_objects, &ObjectTreeView::activated,
       [this](std::optional<dox::NodeRef> node, const QString& caption) {
           TreeDblClick(node, caption);
       });
    m_pages->connectTo({m_services.prompter.get(), m_run, m_files, sbPanel1, [this] { return databaseName(); },
                        [this] { return m_connection.isOpen(); }});
    // Keeps the width after each move of the handle, so SaveSet has it ready. If the splitter
    // reports no sizes, the old width stays.
    connect(Splitter1, &QSplitter::splitterMoved, this,
            [this] { m_leftPanelWidth = Splitter1->sizes().value(0, m_leftPanelWidth); });
}

// Turns a double-click in the database, style sheet or description field into a file dialog.
bool Twnd_Main::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick) {
        for (QComboBox* box : {m_bar->eDB, eCSS, eTemp})
            if (watched == box->lineEdit()) {
                guarded([&] { eDblClick(box); });
                // Consumes the event; otherwise the line edit would go on to select the word under
                // the pointer.
                return true;
            }
    }
    // Other events, and double-clicks on other objects, take their normal course.
    return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------- window events

void Twnd_Main::FormCreate() {
    // Fills in what does not depend on a connection. The style sheet comes after LoadSet because
    // it is meant to override the one LoadSet put in the field.
    sbPanel0->setText(QLatin1String(dox::kCopyright));
    sbVersion->setText(QStringLiteral("Doxtera ") + dox::versionText());
    m_pages->pcOut->setCurrentIndex(0);
    Icon->setPixmap(QIcon(QStringLiteral(":/icons/doxtera.svg")).pixmap(32, 32));
    LoadSet();

    // Each start begins with the default style sheet, whatever was used last; the stored ones
    // remain in the list to choose from. The default joins the list unless it is there in any
    // letter case.
    eCSS->setEditText(dox::DefaultStyleSheetPath(m_services.programPath));
    const QString css = eCSS->currentText().trimmed();
    if (!css.isEmpty() && eCSS->findText(css, Qt::MatchFixedString) < 0)
        setItems(eCSS, itemsOf(eCSS) << css);

    m_session.CSS = eCSS->currentText();
    dox::LoadOrCreateStyleSheet(m_session.CSS, m_session.sl);
}

void Twnd_Main::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Qt sends a show event each time the window is shown again, but the stored size and the
    // server search are for the first time only.
    if (!m_shown) {
        m_shown = true;
        guarded([this] { FormShow(); });
    }
}

void Twnd_Main::FormShow() {
    // The outer size stored last time is only exact once the frame is known.
    if (m_pendingOuterSize) {
        // The difference is the title bar and the borders. A stored outer size of 1026 x 772 with
        // a frame of 16 x 39 gives an inner size of 1010 x 733. Without this step the window would
        // grow by its frame at each start.
        const QSize frame = frameGeometry().size() - geometry().size();
        resize(*m_pendingOuterSize - frame);
        // From here on SaveSet measures the real window and no longer writes the stored size back.
        m_pendingOuterSize.reset();
    }
    // The splitter shares out its width once it has one.
    Splitter1->setSizes({m_leftPanelWidth, Splitter1->width() - m_leftPanelWidth});
    // A delay of 0 lets the show event finish and the event loop go on before the search starts.
    if (cbxGetServers->isChecked())
        QTimer::singleShot(0, this, [this] { guarded([this] { m_bar->FindServers(); }); });
}

void Twnd_Main::closeEvent(QCloseEvent* event) {
    if (!m_destroyed) {
        // Starts as false, so a save that throws counts as not settled and the window stays open
        // with the edits in it.
        bool settled = false; // edits in the Descriptions pane saved or let go
        guarded([&] { settled = descriptionEditsSettled(); });
        if (!settled) {
            event->ignore();
            return;
        }
        // Set before the settings are saved, so a second close event neither asks again nor saves
        // twice, even if the first save failed.
        m_destroyed = true;
        guarded([this] { FormDestroy(); });
    }
    event->accept();
}

void Twnd_Main::FormDestroy() { SaveSet(); }

// ---------------------------------------------------------------- settings

void Twnd_Main::LoadSet() {
    // The record starts from what the widgets show. A value the store leaves alone thus goes back
    // to its widget unchanged, and the design state serves as the default.
    dox::StoredSettings s;
    s.osAuth = m_bar->cbxOSAuth->isChecked();
    s.listServers = cbxGetServers->isChecked();
    s.includeIndices = cbxIdx->isChecked();
    s.includeDiagram = cbxDiagram->isChecked();
    s.includeDetails = cbxDetails->isChecked();
    m_remembered->store(s, false);

    // The problems are kept and shown at the very end, so a bad entry does not stop the remaining
    // settings from being applied.
    const QStringList problems = m_store.LoadSet(s);

    // No widget shows the driver. It is held in a member so that SaveSet can write it back.
    m_odbcDriver = s.odbcDriver;
    m_connection.setOdbcDriver(m_odbcDriver);
    dox::Timeouts timeouts; // unless the settings file names others
    // Each timeout falls back on its own: with only queryTimeout stored, the login timeout keeps
    // its default.
    timeouts.loginSeconds = s.loginTimeout.value_or(timeouts.loginSeconds);
    timeouts.querySeconds = s.queryTimeout.value_or(timeouts.querySeconds);
    m_connection.setTimeouts(timeouts);
    m_bar->eUser->setText(s.userName);
    m_bar->ePwd->setText(s.password);
    m_bar->cbxOSAuth->setChecked(s.osAuth);
    cbxGetServers->setChecked(s.listServers);
    cbxIdx->setChecked(s.includeIndices);
    cbxDiagram->setChecked(s.includeDiagram);
    cbxDetails->setChecked(s.includeDetails);
    if (s.leftPanelWidth)
        m_leftPanelWidth = *s.leftPanelWidth;
    m_remembered->load(s);
    // Taken over at once, so a session that never connects stores the same database again at
    // close.
    m_lastOpened = s.lastDatabase;
    // The text of the field was set by code, which fires none of its signals, so eDBExit has to be
    // called by hand.
    if (RememberedFields::offerSample(m_bar->eDB, s, m_services.programPath))
        eDBExit(); // its description file beside it
    placeWindow(s);
    noteKeyring();
    if (!problems.isEmpty())
        m_services.prompter->showError(problems.join(QLatin1Char('\n')));
}

// Runs at close and also after each successful connection, so it must not count on the window
// going away afterwards.
void Twnd_Main::SaveSet() {
    dox::StoredSettings s;
    s.userName = m_bar->eUser->text();
    s.password = m_bar->ePwd->text();
    // Left unset when there is no driver, so that an empty name is not stored as if it had been
    // chosen.
    if (!m_odbcDriver.isEmpty())
        s.odbcDriver = m_odbcDriver;
    s.osAuth = m_bar->cbxOSAuth->isChecked();
    s.listServers = cbxGetServers->isChecked();
    s.includeIndices = cbxIdx->isChecked();
    s.includeDiagram = cbxDiagram->isChecked();
    s.includeDetails = cbxDetails->isChecked();
    s.leftPanelWidth = m_leftPanelWidth;
    // A maximised window is stored as a normal window of that size.
    const QRect outer = frameGeometry();
    // Position and size both include the frame; placeWindow and FormShow count on that.
    s.left = outer.left();
    s.top = outer.top();
    // Until the first show the frame is not known and frameGeometry would be too small. A save
    // made that early, as when connecting from openFiles, writes the stored size back as it was.
    s.height = m_pendingOuterSize ? m_pendingOuterSize->height() : outer.height();
    s.width = m_pendingOuterSize ? m_pendingOuterSize->width() : outer.width();
    m_remembered->store(s, true);
    // Must follow store(), which is given the database field as the source of lastDatabase. A name
    // typed but never opened would otherwise be kept.
    s.lastDatabase = m_lastOpened; // only what opened is offered at the next start
    try {
        m_store.SaveSet(s);
    } catch (...) {
        // A problem with the keyring is noted before the exception goes on, since the line after
        // the try block is then not reached.
        noteKeyring();
        throw;
    }
    noteKeyring();
}

// Opens with the stored outer size (or the design size), centred on the work
// area of the display that holds the stored position.
void Twnd_Main::placeWindow(const dox::StoredSettings& s) {
    // Both values must be present. The pending size keeps the stored outer size for FormShow; the
    // resize here is a first estimate that takes no account of the frame.
    if (s.width && s.height) {
        m_pendingOuterSize = QSize(*s.width, *s.height);
        // A stored 800 x 600 opens as 900 x 600, as the minimum size is 900 x 560.
        resize(m_pendingOuterSize->expandedTo(minimumSize()));
    }
    QScreen* screen = nullptr;
    // Tests whether the values are stored, not whether they are zero, so a window at the left edge
    // of the screen counts.
    if (s.left && s.top)
        screen = QGuiApplication::screenAt(QPoint(*s.left, *s.top));
    // The stored position may lie on a display that is no longer attached; the primary one takes
    // over then.
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QSize outer = m_pendingOuterSize.value_or(frameGeometry().size());
    const QRect area = screen->availableGeometry();
    // For a work area of 1920 x 1040 at the origin the centre is 959, 519. An outer size of 1026 x
    // 772 takes off 513 and 386, so the window goes to 446, 133.
    move(area.center() - QPoint(outer.width() / 2, outer.height() / 2));
}

// ---------------------------------------------------------------- database

void Twnd_Main::bConnectClick() {
    // Cancelling the question about unsaved edits leaves the present connection and its panes as
    // they are.
    if (!descriptionEditsSettled())
        return;
    WaitCursor wait;
    // Nothing of the database connected before stays, whether or not this
    // connection opens.
    m_pages->clearPanes();
    m_pages->WebBrowser->blank();
    cbSchema->clear();
    m_objects->clear();
    // Ticks are kept by schema name, and a name such as dbo occurs in many databases. Kept ticks
    // would be applied to objects of another database.
    m_ticksBySchema.clear();
    m_treeSchema.clear();
    m_pages->pcOut->setCurrentIndex(0);
    // The window is filled by showConnected, given here as the step that follows a successful
    // sign-in. Code placed after this call must not assume that a connection is open.
    m_bar->signIn([this] { showConnected(); }, QStringLiteral("Connect cancelled."));
}

// Remembers what was opened, saves the settings, fills the schema list and starts the first
// refresh. An exception on the way closes the connection before it is passed on, so the window
// does not stay connected with half-filled lists.
void Twnd_Main::showConnected() {
    try {
        m_session.FDA = true;
        for (QComboBox* box : {m_bar->eServer, eDEP})
            rememberEntry(box);
        // A snapshot is a file; a database name stays as typed.
        const bool snapshot = !m_connection.snapshotPath().isEmpty();
        // Opening a snapshot is told from connecting to a server by the connection's own snapshot
        // path, not by the text typed.
        rememberEntry(m_bar->eDB, snapshot);
        for (QComboBox* box : {eCSS, eTemp})
            rememberEntry(box, true);
        // This form, an absolute path for a snapshot and trimmed text for a database, is also the
        // key under which the description file is remembered. eDBExit builds its key the same way,
        // and the two must stay alike.
        m_lastOpened = snapshot ? absolutePath(m_bar->eDB->currentText())
                                : m_bar->eDB->currentText().trimmed();
        m_remembered->rememberDescriptionFile(m_lastOpened, absolutePath(eTemp->currentText()));
        // Saves now and not only at close, so what opened is remembered even if the program does
        // not end normally.
        SaveSet();
        cbSchema->clear();
        cbSchema->addItems(m_connection.catalogue().schemas());
        // Programmatic selection: the change handler runs on the user's choice only.
        const int dbo = cbSchema->findText(QStringLiteral("dbo"), Qt::MatchFixedString);
        // Takes dbo in any letter case, else the first schema, else none when the list is empty.
        cbSchema->setCurrentIndex(dbo >= 0 ? dbo : (cbSchema->count() > 0 ? 0 : -1));
        // The outcome comes through this callback, so the callback closes the connection itself on
        // failure or cancel and does not rely on the catch block below.
        RefreshObjects([this](Refreshed refreshed, const QStringList& warnings) {
            if (refreshed == Refreshed::Failed)
                return m_connection.close();
            if (refreshed == Refreshed::Cancelled) {
                // After a cancel the tree may hold part of the objects; it is emptied together
                // with the schema list to match the closed connection.
                m_connection.close();
                cbSchema->clear();
                m_objects->clear();
                return m_run->showMessage(QStringLiteral("Connect cancelled."));
            }
            // Adds up the objects of all categories, ticked or not; the categories themselves are
            // not counted.
            int objects = 0;
            for (const dox::TreeCategory& c : objectTree().categories)
                objects += int(c.children.size());
            // The plural endings are arguments of their own: one object and three schemas read "1
            // object in schema "dbo", 3 schemas."
            m_run->showMessage(
                QStringLiteral("Connected to %1: %2 object%3 in schema \"%4\", %5 schema%6.")
                    .arg(databaseName())
                    .arg(objects)
                    .arg(objects == 1 ? QString() : QStringLiteral("s"))
                    .arg(m_treeSchema)
                    .arg(cbSchema->count())
                    .arg(cbSchema->count() == 1 ? QString() : QStringLiteral("s")));
            // Taking the catalogue's warnings comes last, so those raised during the refresh are
            // reported too.
            m_run->reportWarnings(warnings + m_connection.catalogue().takeWarnings());
        });
    } catch (...) {
        m_connection.close();
        throw;
    }
}

// Opens files named from outside the window. An empty snapshot only fills in the description file
// and connects to nothing.
void Twnd_Main::openFiles(const QString& snapshot, const QString& descriptionFile) {
    eTemp->setCurrentText(descriptionFile);
    if (snapshot.isEmpty())
        return;
    // Setting the text by code does not run eDBExit, so the description file given above is the
    // one that connecting reads.
    m_bar->eDB->setCurrentText(snapshot);
    guarded([this] { bConnectClick(); });
}

void Twnd_Main::noteKeyring() {
    const QString problem = m_store.keyringProblem();
    // Shown once in the life of the window. LoadSet and every SaveSet come through here, and a
    // repeat would cover newer messages in the status bar.
    if (m_keyringNoted || problem.isEmpty())
        return;
    m_keyringNoted = true;
    sbPanel1->setText(problem);
}

// ---------------------------------------------------------------- object tree

QString Twnd_Main::databaseName() const {
    // While connected, the name comes from the connection, because the field may have been edited
    // since.
    return m_connection.isOpen() ? m_connection.databaseName() : m_bar->eDB->currentText();
}

QString Twnd_Main::descriptionProperty() const {
    return dox::descriptionPropertyOr(eDEP->currentText());
}

// Reads the style sheet and the description file anew and has the tree filled for the schema
// chosen. Connecting, changing the schema and Refresh all come through here; what differs between
// them is in then, which gets the outcome.
void Twnd_Main::RefreshObjects(std::function<void(Refreshed, const QStringList&)> then) {
    // The style sheet named in its field, else the one beside the program.
    m_session.CSS = eCSS->currentText();
    // The fallback goes into the session only; the field keeps the text that was typed.
    if (!QFileInfo(m_session.CSS).isFile())
        m_session.CSS = dox::DefaultStyleSheetPath(m_services.programPath);
    dox::LoadStyleSheet(m_session.CSS, m_session.sl);

    // May be null when there is no file to open, so each user of m_tmp has to test it first.
    m_tmp = dox::OpenDescFile(eTemp->currentText());
    // The descriptions gathered for the previous tree must go before the refresh is handed the
    // same container.
    m_session.dl.clear();
    m_files->setStyleSheet(m_session.CSS);
    m_files->setDescriptionFile(m_tmp ? m_tmp->path() : QString());
    m_files->setSnapshot(m_connection.snapshotPath());

    dox::TreeSource source;
    source.schema = cbSchema->currentText();
    source.property = descriptionProperty();
    source.tmp = m_tmp.get();
    source.FDA = m_session.FDA;
    // Records whose objects the tree is about to hold. cbSchemaChange needs it, since by then the
    // box already shows the next schema.
    m_treeSchema = source.schema;
    m_objects->refresh(*m_run, m_connection.catalogue(), source, m_tmp, m_session.dl, std::move(then));
}

void Twnd_Main::bSyncClick() {
    if (!m_connection.isOpen())
        return;
    WaitCursor wait;
    // The dialog reports back through two callbacks: one puts the file it used into the field, the
    // other refreshes. The refresh reads the field, so the file has to be set first.
    SyncDialog::showFor(
        {cbSchema->currentText(), descriptionProperty(), eTemp->currentText().trimmed(),
         m_bar->eServer->currentText(), databaseName(), &m_connection.catalogue(),
         m_services.prompter.get(), [this](const QString& file) { eTemp->setCurrentText(file); },
         [this] { guarded([this] { bRefreshClick(); }); }, m_run},
        this);
}

void Twnd_Main::bFindingsClick() {
    if (!m_connection.isOpen())
        return;
    WaitCursor wait;
    // m_findingsOnPage is passed by address, so the dialog can change it; bStartClick hands its
    // value to the next run.
    FindingsDialog::showFor(
        {cbSchema->currentText(), descriptionProperty(), eTemp->currentText().trimmed(),
         databaseName(), &m_connection.catalogue(), m_services.prompter.get(),
         [this](const QString& object) { goToObject(object); },
         [this](const QString& file) { eTemp->setCurrentText(file); },
         [this] { guarded([this] { bRefreshClick(); }); }, &m_findingsOnPage, m_run},
        this);
}

void Twnd_Main::goToObject(const QString& name) {
    // Behaves as if the object had been double-clicked in the tree, so the current page moves to
    // it as well. An unknown name does nothing.
    if (m_objects->select(name))
        TreeDblClick(m_objects->currentNode(), m_objects->currentCaption());
}

void Twnd_Main::bPublishClick() {
    if (m_connection.isOpen())
        publishFromWindow({&m_connection.catalogue(), m_services.prompter.get(), m_run,
                           m_bar->eServer->currentText(), databaseName(), descriptionProperty(),
                           eTemp->currentText().trimmed(), m_session.sl, QDir::homePath()});
}

// The comparison hands back a finished page, which is shown in the preview and carries its own
// file name ending.
void Twnd_Main::bCompareClick() {
    if (m_connection.isOpen())
        compareWithSnapshot(*m_services.prompter, *m_run, m_connection.catalogue(), databaseName(),
                            m_session.sl, [this](const QString& page) {
                                m_pages->showInPreview(page, QStringLiteral("-changes.html"));
                            });
}

// Brings the current output page to the object. The places recorded by the last run are tried
// first, and a text search is used when they give nothing or when a category was activated.
void Twnd_Main::TreeDblClick(std::optional<dox::NodeRef> ref, const QString& caption) {
    const QString schema = cbSchema->currentText();
    // A text pane goes to where the last run wrote the object's text.
    TextPane* const panes[] = {m_pages->Memo, nullptr, m_pages->Template, m_pages->Code, m_pages->SQL};
    // The index is -1 when no page is current, so it is checked before it is used on panes. The
    // preview has no text pane, hence the nullptr at index 1.
    const int page = m_pages->pcOut->currentIndex();
    if (ref && !ref->isCategory() && page >= 0 && page < 5 && panes[page]) {
        const dox::TreeObject& o =
            objectTree().categories.at(ref->category).children.at(ref->child);
        // The recorded places leave out the preview, so pages 0, 2, 3 and 4 become places 0, 1, 2
        // and 3.
        if (m_places.show(panes[page], page == 0 ? 0 : page - 1, o.kind, o.caption))
            return;
    }
    // Each page writes an object in its own way. For Orders in schema dbo the searches are
    // "dbo.Orders", "[Orders]", "TOrders = " and "[dbo].[Orders]". A change to how a run writes
    // these has to be followed here.
    switch (m_pages->pcOut->currentIndex()) {
    case 0:
        m_pages->Memo->SearchText(QStringLiteral("%1.%2").arg(schema, caption));
        break;
    case 1:
        m_pages->WebBrowser->scrollWhenThere(caption, true);
        break;
    case 2:
        m_pages->Template->SearchText(QStringLiteral("[%1]").arg(caption));
        break;
    case 3:
        m_pages->Code->SearchText(QStringLiteral("T%1 = ").arg(caption));
        break;
    case 4:
        m_pages->SQL->SearchText(QStringLiteral("[%1].[%2]").arg(schema, caption));
        break;
    default:
        break;
    }
}

const dox::ObjectTree& Twnd_Main::objectTree() const {
    return m_objects->objects();
}

// On entry the box shows the new schema while the tree and m_treeSchema still belong to the old
// one. RefreshObjects replaces both, so the ticks have to be stored before it is called.
void Twnd_Main::cbSchemaChange() {
    // The ticks of the schema left wait for the way back.
    m_ticksBySchema.insert(m_treeSchema, objectTree().checkedKeys());
    RefreshObjects([this](Refreshed refreshed, const QStringList& warnings) {
        if (refreshed == Refreshed::Cancelled) {
            m_objects->clear(); // the schema left's objects are not this one's
            return m_run->showMessage(QStringLiteral("Refresh cancelled."));
        }
        m_run->reportWarnings(warnings);
        // A schema visited for the first time has no entry and keeps the ticks the refresh gave
        // it.
        const auto kept = m_ticksBySchema.constFind(m_treeSchema);
        if (refreshed == Refreshed::Failed || kept == m_ticksBySchema.constEnd())
            return;
        m_objects->objects().checkKeys(*kept);
        // checkKeys changes the object data only; the items on screen follow with this call.
        m_objects->showStates();
    });
}

void Twnd_Main::bRefreshClick() {
    // The mark goes even without a connection, since there is then nothing left to refresh.
    bRefresh->setIcon(QIcon());
    if (!m_connection.isOpen())
        return;
    RefreshObjects([this](Refreshed refreshed, const QStringList& warnings) {
        if (refreshed == Refreshed::Cancelled)
            return m_run->showMessage(QStringLiteral("Refresh cancelled."));
        m_run->reportWarnings(warnings);
        m_objects->Tree->setFocus();
    });
}

// ---------------------------------------------------------------- description file

void Twnd_Main::eDBExit() {
    // Picks the description file that goes with the database in the field.
    const QString database = m_bar->eDB->currentText();
    // Passing through the field changes nothing; a new database does.
    if (database == m_derivedFrom)
        return;
    m_derivedFrom = database;
    // An empty name has no description file, and the one of the previous database must not stay in
    // the field.
    if (database.isEmpty()) {
        eTemp->setEditText(QString());
        return;
    }
    // The file last used with this database, else the one named after it.
    const bool snapshot = database.trimmed().endsWith(QLatin1String(".json"), Qt::CaseInsensitive);
    // The remembered file counts only while it still exists; otherwise the search goes on by name.
    const QString used = m_remembered->descriptionFileOf(snapshot ? absolutePath(database) : database.trimmed());
    if (!used.isEmpty() && QFileInfo(used).isFile()) {
        eTemp->setEditText(used);
        return;
    }
    // A plain name is looked for in the current folder. For a snapshot given by absolute path,
    // QFileInfo ignores that folder and looks where the path points.
    const QFileInfo found(QDir::current(), withIniExtension(database));
    eTemp->setEditText(found.isFile() ? found.absoluteFilePath() : QString());
}



// Asks for a file for one of the fields. The field's tag property picks the filter: 0 for the
// database, 1 for the style sheet, 2 for the description file.
void Twnd_Main::eDblClick(QComboBox* sender) {
    static const QString filters[] = {
        QStringLiteral("Catalogue snapshots|*.json"), // what the database field can open
        QStringLiteral("CSS|*.css"),
        QStringLiteral("Templates|*.ini"),
    };
    // A field without a tag reads as 0, and qBound keeps any other number within the three
    // filters.
    const int tag = sender->property("tag").toInt();
    const QString path = m_services.prompter->askOpenFile({filters[qBound(0, tag, 2)], QString()},
                                                          browseStart(sender->currentText()));
    if (path.isEmpty())
        return;
    sender->setEditText(path);
    // Setting the text fires no signal that leads to eDBExit, so a chosen snapshot gets its
    // description file here.
    if (tag == 0)
        eDBExit();
}

// Only sets the mark. The new file or property is read at the next refresh, so the tree keeps its
// old descriptions until then.
void Twnd_Main::eDEPChange() {
    if (m_connection.isOpen())
        bRefresh->setIcon(QIcon(QStringLiteral(":/icons/warning.svg")));
}

void Twnd_Main::bEditCSSClick() {
    sbPanel1->setText(OpenFiles::edit(eCSS->currentText(), "style sheet", m_services.openExternally,
                                      *m_services.prompter));
}

void Twnd_Main::bEditDescClick() {
    sbPanel1->setText(OpenFiles::edit(eTemp->currentText(), "description file",
                                      m_services.openExternally, *m_services.prompter));
}

// The button asks for a file name each time; saving without a question is left to
// descriptionEditsSettled.
void Twnd_Main::bSaveDescClick() {
    if (m_connection.isOpen())
        saveDescriptions(true);
}

bool Twnd_Main::saveDescriptions(bool ask) {
    // Without ask the text goes to the open description file, provided it still exists on disk. In
    // the other cases a path is asked for.
    QString path = !ask && m_tmp && QFileInfo(m_tmp->path()).isFile() ? m_tmp->path() : QString();
    if (path.isEmpty()) {
        const QString database = dox::databaseTitle(databaseName());
        // It may go over its own description file: the pane's sections keep it whole.
        path = m_files->askSavePath(*m_services.prompter, sdd,
                                    database.isEmpty() ? QString() : withIniExtension(database),
                                    QString(), m_tmp ? m_tmp->path() : QString());
        // Reported as false, so a close, a connect or a run that waits for the save stops as well.
        if (path.isEmpty())
            return false;
    }
    sbPanel1->setText(m_files->save(path, m_pages->Template->lineList())); // over its own file it is merged
    // Comes after the save, so if that throws, the pane still counts as modified and the edits are
    // asked about again.
    m_pages->Template->setModified(false);
    return true;
}

// Returns true when the pane may be emptied: nothing was changed, the changes were saved, or the
// user let them go. Any caller about to clear the pane or close the window has to stop on false.
bool Twnd_Main::descriptionEditsSettled() {
    if (!m_pages->Template->isModified())
        return true;
    switch (m_services.prompter->askUnsaved(
        QStringLiteral("The Descriptions pane holds changes that are not saved. Save them?"))) {
    case Prompter::Unsaved::Save: return saveDescriptions(false);
    case Prompter::Unsaved::Discard: return true;
    case Prompter::Unsaved::Cancel: break;
    }
    // Reached by Cancel alone; the edits stay in the pane, still marked as modified.
    return false;
}

// ---------------------------------------------------------------- the run and the preview

void Twnd_Main::Preview() { m_pages->showRunPage(); }

void Twnd_Main::bStartClick() {
    if (!descriptionEditsSettled())
        return;
    // The old output goes before the ticks are checked, so the panes are empty even when no run
    // follows.
    m_pages->clearPanes();
    m_pages->WebBrowser->blank();
    // An empty tree ends here without a word; a tree with nothing ticked gets a warning.
    const dox::RunOutcome ready = dox::checkRun(objectTree());
    if (ready == dox::RunOutcome::NothingInTree)
        return;
    if (ready == dox::RunOutcome::NothingChecked) {
        m_services.prompter->showWarning(QStringLiteral("Nothing to do. No object checked."));
        return;
    }

    // The choices are copied on the window's side before the start, so later changes to the fields
    // do not reach this run.
    dox::RunSettings settings;
    settings.schema = cbSchema->currentText();
    settings.property = descriptionProperty();
    settings.includeIndices = cbxIdx->isChecked();
    settings.includeDiagram = cbxDiagram->isChecked();
    settings.includeDetails = cbxDetails->isChecked();
    settings.database = databaseName();
    // The run gets pointers to the session, the tree and the places, which belong to the window;
    // the destructor abandons it for that reason. The caption of the current object goes along
    // only when an object is selected, and m_places is filled for TreeDblClick to use.
    m_create = CreateRun::start(
        {&m_connection.catalogue(), &m_session, m_tmp, &objectTree(), std::move(settings),
         m_findingsOnPage, m_pages, m_run, &m_places, sbPanel1,
         m_objects->currentNode() ? m_objects->currentCaption() : QString(), m_services.prompter.get()},
        this);
}
