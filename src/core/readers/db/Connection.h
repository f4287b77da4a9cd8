#pragma once

#include "db/Catalogue.h"

#include <QStringList>
#include <functional>
#include <memory>

namespace dox {

// The seven name=value lines of a connection, in order: "User_Name" and
// "Password" when filled in, "Server", "Database", "OSAuthent", "MARS",
// "DriverID".  Values go in exactly as typed.
QStringList connectionParamLines(const QString& server, const QString& database,
                                 const QString& user, const QString& password, bool osAuth);

// The value of a name=value line; empty when the name is absent.
QString paramValue(const QStringList& lines, const QString& name);

// An ODBC connection string for the parameter lines.  Every value is put in
// braces, so that no typed ";", "}" or "=" can add a keyword: "}" doubled as
// ODBC has it, or for FreeTDS, whose parser does not undo the doubling, sent
// as typed where it cannot end the value and refused (Error) where it could.
// "host,port" becomes SERVER and PORT for FreeTDS; "OSAuthent=Yes" signs in
// with Kerberos (Trusted_Connection=Yes).  For FreeTDS a `querySeconds`
// above 0 becomes its statement timeout ("Timeout").
QString odbcConnectionString(const QStringList& lines, const QString& driver,
                             int querySeconds = 0);

// How long a server may stay silent: at sign-in, and per catalogue
// statement (FreeTDS only; other drivers keep their own).  0 waits forever.
struct Timeouts {
    int loginSeconds = 15;
    int querySeconds = 120;
};

// The window's database connection: its parameter list and, once opened,
// the catalogue it reads.  A database field that names an existing ".json"
// file opens a snapshot; anything else signs in to SQL Server over ODBC.
// Reads a snapshot file; throws Error when there is none or it cannot be
// read.  Touches nothing shared: it may run on any thread.
std::unique_ptr<Catalogue> openSnapshot(const QString& path);

class Connection {
public:
    Connection();
    ~Connection();

    // Closes the connection and replaces its parameter list.
    void SetConnectionParams(const QString& server, const QString& database, const QString& user,
                             const QString& password, bool osAuth);
    const QStringList& params() const { return m_params; }

    // Name of the ODBC driver, "FreeTDS" unless set.
    void setOdbcDriver(const QString& driver) { m_driver = driver; }
    QString odbcDriver() const { return m_driver; }
    void setTimeouts(Timeouts t) { m_timeouts = t; }
    Timeouts timeouts() const { return m_timeouts; }

    // The ODBC connection string open() signs in with: the parameters, the
    // driver and its statement timeout.
    QString connectionString() const;
    // Whether the Database parameter names a snapshot file (".json"):
    // open() then reads the file and signs in nowhere.
    bool namesSnapshot() const;
    // Signs in; throws Error with the driver's and the server's message.
    void open();
    // A sign-in with the parameters as they are now, to run on another
    // thread: it touches nothing of the connection.  What it opens is
    // bound to the thread it ran on.
    std::function<std::unique_ptr<Catalogue>()> signIn() const;
    // Opens on a catalogue opened elsewhere: a snapshot read off the
    // window's thread (see openSnapshot), a server signed in to on a thread
    // of its own (see signIn).
    void open(std::unique_ptr<Catalogue> catalogue) { m_catalogue = std::move(catalogue); }
    // The snapshot file the Database parameter names (see namesSnapshot).
    QString snapshotFile() const;
    void close();
    bool isOpen() const { return bool(m_catalogue); }
    // The open snapshot's file; empty for a server or when closed.
    QString snapshotPath() const;
    // The database as code comments and file names name it: an open
    // snapshot's own database name (its path when it names none), else the
    // Database parameter.
    QString databaseName() const;
    // The open connection's catalogue; throws when it is closed.
    Catalogue& catalogue();

private:
    QStringList m_params;
    QString m_driver;
    Timeouts m_timeouts;
    std::unique_ptr<Catalogue> m_catalogue;
};

} // namespace dox
