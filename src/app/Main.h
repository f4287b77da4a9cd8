#pragma once

#include "ObjectPlaces.h"
#include "ObjectTreeView.h"
#include "Prompter.h"
#include "Session.h"
#include "catalogue/DescriptionFile.h"
#include "catalogue/ObjectTree.h"
#include "db/Connection.h"
#include "discovery/ServerBrowser.h"
#include "settings/PasswordVault.h"
#include "settings/SettingsStore.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QSet>
#include <array>
#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QImage;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QToolButton;
class CreateRun;
class RunControl;
class RememberedFields;
class OpenFiles;
class OutputPages;
class ConnectionBar;
class WindowKeys;
class OnOffSwitch;

// What the window is given from outside; tests hand in their own.
struct MainServices {
    QString programPath; // the default style sheet lies beside it
    std::optional<dox::ScrambleKey> scrambleKey;
    std::unique_ptr<dox::PasswordVault> vault; // null: passwords are not remembered
    std::unique_ptr<Prompter> prompter;
    // Opens a file in the desktop's associated program; whether one did.
    std::function<bool(const QString&)> openExternally;
    dox::ServerBrowserOptions serverSearch; // where "Look for servers" asks
};

// The main window: every control, the state it owns, and the event wiring.
// Handlers stay thin and call the core.
class Twnd_Main : public QMainWindow {
    Q_OBJECT
public:
    explicit Twnd_Main(MainServices services, QWidget* parent = nullptr);
    ~Twnd_Main() override;

    // Operations used across the window.
    void LoadSet();
    void SaveSet();

    dox::Session& session() { return m_session; }
    dox::Connection& connection() { return m_connection; }

    // Rebuilds the object tree from the database (needs an open connection)
    // beside the catalogue: see ObjectTreeView::refresh.
    using Refreshed = ObjectTreeView::Refreshed;
    void RefreshObjects(std::function<void(Refreshed, const QStringList& warnings)> then);
    // Shows the HTML pane's text in the preview; returns once it has loaded.
    void Preview();
    // Opens the snapshot (when given) with the description file, as Connect does.
    void openFiles(const QString& snapshot, const QString& descriptionFile);

    // The server, database and sign-in fields with Connect.
    ConnectionBar* connectionBar() const { return m_bar; }
    // The output pages with their save and copy buttons.
    OutputPages* pages() const { return m_pages; }
    // The object tree with its filter and coverage.
    ObjectTreeView* objectTreeView() const { return m_objects; }
    const dox::ObjectTree& objectTree() const;
    const dox::DescFile* descFile() const { return m_tmp.get(); }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Window events.
    void FormCreate();
    void FormShow();
    void FormDestroy();

    // Control events.
    void bConnectClick();
    // Once Connect's connection is open: the schemas, and the tree read.
    void showConnected();
    void eDblClick(QComboBox* sender);
    void eDBExit();
    void eDEPChange();
    void bEditCSSClick();
    void bEditDescClick();
    void cbSchemaChange();
    void bRefreshClick();
    void bSyncClick();
    void bCompareClick();
    void bPublishClick();
    void bFindingsClick();
    // Selects the object in the tree and shows it in the page at hand.
    void goToObject(const QString& name);
    // Shows the object in the page at hand.
    void TreeDblClick(std::optional<dox::NodeRef> node, const QString& caption);
    void bStartClick();
    void bSaveDescClick();

    // Runs a handler; an error it lets escape is shown in a message box
    // titled with the application title, and the window goes on.
    template <class Fn> void guarded(Fn&& fn);
    template <class Signal, class Sender, class Handler>
    void on(Sender* sender, Signal signal, Handler handler);

    void buildUi();
    QWidget* buildToolPanel();
    QWidget* buildLeftPanel();
    void wireEvents();
    void placeWindow(const dox::StoredSettings& s);
    void noteKeyring();
    QString descriptionProperty() const;
    // The database as file names and code comments name it.
    QString databaseName() const;
    // Whether an action that drops the Descriptions pane may go on: edits
    // not saved are saved or discarded as the user says, or the action is
    // cancelled.
    bool descriptionEditsSettled();
    // Saves the Descriptions pane: into the open description file (merged),
    // else where the user chooses (`ask`: always where the user chooses).
    // Whether it was saved.
    bool saveDescriptions(bool ask);

    MainServices m_services;
    dox::SettingsStore m_store;
    dox::Session m_session;
    dox::Connection m_connection;
    QString m_odbcDriver;
    std::shared_ptr<dox::DescFile> m_tmp; // the open description file (a run may hold it)
    int m_leftPanelWidth = 350;
    std::optional<QSize> m_pendingOuterSize;
    bool m_shown = false;
    bool m_destroyed = false;
    bool m_keyringNoted = false;
    RunControl* m_run = nullptr;
    std::unique_ptr<RememberedFields> m_remembered;
    OpenFiles* m_files = nullptr;
    WindowKeys* m_keys = nullptr; // the window's commands
    OutputPages* m_pages = nullptr;
    ConnectionBar* m_bar = nullptr;
    ObjectTreeView* m_objects = nullptr;
    QString m_derivedFrom; // the database text the description file was last derived from
    QString m_treeSchema;  // the schema the tree shows
    QString m_lastOpened;  // the database (or snapshot) that last opened
    ObjectPlaces m_places; // where the last run wrote each object in the text panes
    QPointer<CreateRun> m_create; // the Create run that is on, if any
    // The ticks of the schemas left for another, as "kind/name", so that
    // switching back finds them.
    QHash<QString, QSet<QString>> m_ticksBySchema;
    QWidget* m_startBar = nullptr; // Refresh, Cancel and Create

public:
    // Controls, named as the window names them.
    QLabel* Icon = nullptr;
    QComboBox* eCSS = nullptr;
    QToolButton* bEditCSS = nullptr;
    QComboBox* eTemp = nullptr;
    QToolButton* bEditDesc = nullptr;
    OnOffSwitch* cbxGetServers = nullptr;
    QLabel* lDom = nullptr;
    OnOffSwitch* cbxIdx = nullptr;
    QLabel* lIdx = nullptr;
    OnOffSwitch* cbxDiagram = nullptr;
    QLabel* lDiagram = nullptr;
    OnOffSwitch* cbxDetails = nullptr;
    QLabel* lDetails = nullptr;
    QComboBox* eDEP = nullptr;
    QWidget* LeftPanel = nullptr;
    QSplitter* Splitter1 = nullptr;
    QComboBox* cbSchema = nullptr;
    QPushButton* bRefresh = nullptr;
    QPushButton* bSync = nullptr;
    bool m_findingsOnPage = false; // set in the Findings dialog
    QPushButton* bStart = nullptr;
    QLabel* sbPanel0 = nullptr; // status bar panel 0: the copyright text
    QLabel* sbPanel1 = nullptr; // status bar panel 1: progress messages
    QLabel* sbVersion = nullptr; // the version and the build's revision

    // The window's file dialogs.
    static const FileDialogSpec sdd;
};
