#pragma once

#include "discovery/ServerBrowser.h"

#include <QObject>

class OnOffSwitch;
class Prompter;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class RunControl;
namespace dox {
class Connection;
}

// The connection bar: the server and the database (or a snapshot file),
// the sign-in (a user and password, or the operating system's) and
// Connect.  It hands its fields to the connection, signs in off the
// window's thread, tells what it can of a database, and looks for servers;
// what Connect then shows is the window's.  Its fields take two rows of
// the window's top grid, whose columns the file row below lines up with.
class ConnectionBar : public QObject {
    Q_OBJECT
public:
    // What the bar needs of the window.
    struct Window {
        Prompter* prompter = nullptr;
        RunControl* run = nullptr;
        dox::Connection* connection = nullptr;
        dox::ServerBrowserOptions serverSearch; // where "Look for servers" asks
    };

    explicit ConnectionBar(QObject* parent = nullptr);
    void connectTo(Window window);
    // Lays the fields out in two rows and five columns of `grid` from
    // `row`, `column`: server and database over the sign-in, Connect at
    // the right of both.
    void placeIn(QGridLayout* grid, int row, int column);

    // Gives the connection the fields' server, database and sign-in.
    void SetConnectionParams();
    // Opens the connection with the fields as a run of its own, the window
    // free meanwhile; `opened` runs once it is open.  A failure is shown, and
    // a Cancel leaves `cancelled` in the status bar.
    void signIn(std::function<void()> opened, const QString& cancelled);
    // Fills the server list with the servers that answer, looked for as a
    // run of its own beside the window; the list stays as it was when none
    // does, or when the search is cancelled.
    void FindServers();

    // Controls, named as the window names them.
    QComboBox* eServer = nullptr;
    QComboBox* eDB = nullptr;
    QToolButton* bDBInfo = nullptr;
    QLineEdit* eUser = nullptr;
    QLineEdit* ePwd = nullptr;
    OnOffSwitch* cbxOSAuth = nullptr;
    QLabel* Label3 = nullptr;
    QPushButton* bConnect = nullptr;

signals:
    // The database field's browse button was pressed.
    void browseDatabase();

private:
    // Shows the database's collation and status and the server's version,
    // signing in for the moment when no connection is open.
    void bDBInfoClick();
    // Reads them beside the catalogue and shows them; the connection is
    // closed after unless it `wasOpen`.
    void readDatabaseInformation(const QString& database, bool wasOpen);

    Window m_window;
};
