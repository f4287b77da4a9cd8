/*
 * Builds the connection fields and runs the three jobs that start from them: signing in, searching
 * for servers and reading a database's information. Each job is handed to the run control and
 * returns at once; its outcome comes back in a later callback, which is where fields, boxes and
 * the connection's state change. The window's pointers, stored by connectTo, are shared by all
 * three and have to be set before any of them starts. The information read uses an open connection
 * as it is, or signs in first and closes the connection afterwards.
 */
#include "ConnectionBar.h"

#include "BrowseButton.h"
#include "OnOffSwitch.h"
#include "RememberedFields.h"
#include "RunControl.h"
#include "ServerWorker.h"
#include "SignIn.h"
#include "WidgetKit.h"
#include "db/Connection.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <array>
#include <memory>

ConnectionBar::ConnectionBar(QObject* parent) : QObject(parent) {
    eServer = makeDropDown("eServer", 0);
    eDB = makeDropDown("eDB", 0, QStringLiteral("Double-click to browse for file"));
    bDBInfo = makeImageButton("bDBInfo", "info", QStringLiteral("Database Information"));
    eUser = new QLineEdit(QStringLiteral("SYSDBA"));
    eUser->setObjectName(QStringLiteral("eUser"));
    ePwd = new QLineEdit;
    ePwd->setObjectName(QStringLiteral("ePwd"));
    ePwd->setEchoMode(QLineEdit::Password);
    cbxOSAuth = makeSwitch("cbxOSAuth", true);
    Label3 = makeLabel(QStringLiteral("OS Authentication"), "Label3");
    bConnect = makeButton("bConnect", QStringLiteral("Connect"),
                          QStringLiteral("Establishes connection to specified database."));
    bConnect->setFixedSize(75, 48);

    // Until connectTo has supplied a prompter, a click does nothing.
    connect(bDBInfo, &QToolButton::clicked, this, [this] {
        if (m_window.prompter)
            guarded(*m_window.prompter, [this] { bDBInfoClick(); });
    });
}

// The pointers are borrowed and must stay valid for as long as a job's callback may still run.
// Apart from the button's check of the prompter, they are used without a null test.
void ConnectionBar::connectTo(Window window) {
    m_window = std::move(window);
}

void ConnectionBar::placeIn(QGridLayout* grid, int row, int column) {
    grid->addWidget(makeLabel(QStringLiteral("Server:")), row, column);
    grid->addWidget(eServer, row, column + 1);
    grid->addWidget(makeLabel(QStringLiteral("Database:")), row, column + 2);
    // The leading :: is needed because the parameter `row` hides the function of that name.
    grid->addWidget(
        ::row({eDB, makeBrowseButton("bBrowseDB", [this] { emit browseDatabase(); }), bDBInfo}),
        row, column + 3);
    grid->addWidget(makeLabel(QStringLiteral("Username:")), row + 1, column);
    grid->addWidget(eUser, row + 1, column + 1);
    grid->addWidget(makeLabel(QStringLiteral("Password:")), row + 1, column + 2);
    grid->addWidget(::row({ePwd, nullptr, cbxOSAuth, Label3}), row + 1, column + 3);
    // Spans two rows and one column, so the button stands beside both lines of fields.
    grid->addWidget(bConnect, row, column + 4, 2, 1, Qt::AlignVCenter);
}

void ConnectionBar::SetConnectionParams() {
    m_window.connection->SetConnectionParams(eServer->currentText(), eDB->currentText(),
                                             eUser->text(), ePwd->text(), cbxOSAuth->isChecked());
}

// The fields are read once, here, so edits made while the connection opens do not affect it.
// `opened` runs inside guarded, which therefore covers what it throws as well as a failed sign-in.
void ConnectionBar::signIn(std::function<void()> opened, const QString& cancelled) {
    SetConnectionParams();
    openBeside(*m_window.run, *m_window.connection, eServer->currentText().trimmed(),
               [this, opened = std::move(opened), cancelled](const BesideRead& outcome) {
                   guarded(*m_window.prompter, [&] {
                       if (readEnded(*m_window.run, outcome, cancelled))
                           opened();
                   });
               });
}

void ConnectionBar::FindServers() {
    // Looked for beside the window, which stays free meanwhile, with Cancel.
    auto found = std::make_shared<QStringList>();
    // The search gets its own copy of the options and writes only to the shared list; the combo
    // box is touched in the ending callback alone.
    readApart(
        *m_window.run, QStringLiteral("Looking for servers...please wait"),
        [found, search = m_window.serverSearch](const ReadStep&) { *found = dox::findServers(search); },
        [this, found](const BesideRead& outcome) {
            guarded(*m_window.prompter, [&] {
                // Rethrown inside guarded so that the prompter can show it.
                if (outcome.failure)
                    std::rethrow_exception(outcome.failure);
                if (outcome.finished && !found->isEmpty())
                    setItems(eServer, *found);
            });
        });
}

// The name is taken before any sign-in, so the read asks about the database that was in the field
// at the click. An empty field ends it without a message.
void ConnectionBar::bDBInfoClick() {
    const QString database = eDB->currentText();
    if (database.isEmpty())
        return;
    if (m_window.connection->isOpen())
        return readDatabaseInformation(database, true);
    // False marks the connection as opened for this read only, so it gets closed afterwards.
    signIn([this, database] { readDatabaseInformation(database, false); }, QString());
}

void ConnectionBar::readDatabaseInformation(const QString& database, bool wasOpen) {
    // Read beside the catalogue, the window free meanwhile, with Cancel.
    auto info = std::make_shared<std::array<QString, 3>>(); // collation, status, server
    readBeside(
        *m_window.run, m_window.connection->catalogue(),
        QStringLiteral("Reading the information of database \"%1\"\u2026").arg(database),
        [info, database](dox::Catalogue& c, const ReadStep&) {
            // The values are filled in order, so if the status read throws, the collation is kept
            // while status and server stay blank.
            try {
                (*info)[0] = c.databaseCollation(database);
                (*info)[1] = c.databaseStatus(database);
                (*info)[2] = c.serverVersion();
            } catch (const dox::Cancelled&) {
                // Passed on, unlike the failures below, so that a Cancel ends the read instead of
                // leading to a partly filled box.
                throw;
            } catch (const std::exception&) {
                // The box shows what was read before the failure.
            }
        },
        [this, info, wasOpen](const BesideRead& outcome) {
            // Done before the outcome is looked at, so a cancelled read also closes a connection
            // opened for it, and only now because the read used that connection's catalogue.
            if (!wasOpen)
                m_window.connection->close();
            if (!outcome.finished)
                return m_window.run->showMessage(QStringLiteral("Database Information cancelled."));
            // The three values go in through one arg call, so a "%2" inside a collation text is
            // not taken for a placeholder.
            m_window.prompter->showInformation(QStringLiteral("Collation: %1\nStatus: %2\nServer: %3")
                                                   .arg((*info)[0], (*info)[1], (*info)[2]));
        });
}
