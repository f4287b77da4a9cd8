/*
 * Turns the typed connection fields into name=value lines and opens a catalogue from them. The
 * lines are the one store of those fields: paramValue reads them back for the connection string,
 * for the snapshot test and for the database name. open() picks a snapshot file or a server by the
 * Database line; a server goes through the function that signIn() returns, which can also be run
 * elsewhere and its result handed to the other open(). SetConnectionParams comes before open(),
 * and closes what was open.
 */
#include "Connection.h"

#include "Error.h"
#include "db/OdbcCatalogue.h"
#include "db/SnapshotCatalogue.h"

#include <QFileInfo>

namespace dox {

QStringList connectionParamLines(const QString& server, const QString& database,
                                 const QString& user, const QString& password, bool osAuth) {
    QStringList lines;
    if (!user.isEmpty())
        lines << QStringLiteral("User_Name=%1").arg(user);
    if (!password.isEmpty())
        lines << QStringLiteral("Password=%1").arg(password);
    lines << QStringLiteral("Server=%1").arg(server) << QStringLiteral("Database=%1").arg(database)
          << (osAuth ? QStringLiteral("OSAuthent=Yes") : QStringLiteral("OSAuthent=No"))
          << QStringLiteral("MARS=YES") << QStringLiteral("DriverID=MSSQL");
    return lines;
}

QString paramValue(const QStringList& lines, const QString& name) {
    // With the = in the prefix, a name does not match a longer one that begins with it. The first
    // match wins, and the value runs to the end of the line, so Password=a=b gives a=b.
    const QString prefix = name + QLatin1Char('=');
    for (const QString& line : lines)
        if (line.startsWith(prefix, Qt::CaseInsensitive))
            return line.mid(prefix.size());
    return QString();
}

namespace {

// A value in braces, so that ";" and "=" stay inside it.  The ODBC rule
// doubles "}" inside; FreeTDS instead ends a braced value at the first "}"
// followed by ";" or by the end and keeps doubled braces as typed, so for it
// a "}" is sent as it is, and a value that such a "}" would end early is
// refused rather than let it add a keyword.
QString braced(const QString& key, QString value, bool freeTds) {
    // For example a}b goes out as {a}b} for FreeTDS and as {a}}b} for other drivers; a};b is
    // refused for FreeTDS only.
    if (freeTds) {
        if (value.contains(QLatin1String("};")) || value.endsWith(QLatin1Char('}')))
            throw Error(QStringLiteral("The FreeTDS driver cannot take a %1 that holds \"};\" "
                                       "or ends in \"}\".")
                            .arg(key));
    } else {
        value.replace(QLatin1Char('}'), QStringLiteral("}}"));
    }
    return QLatin1Char('{') + value + QLatin1Char('}');
}

} // namespace

QString odbcConnectionString(const QStringList& lines, const QString& driver, int querySeconds) {
    const bool freeTds = driver.contains(QLatin1String("FreeTDS"), Qt::CaseInsensitive);
    QStringList parts;
    auto add = [&](const QString& key, const QString& value) {
        parts << key + QLatin1Char('=') + braced(key, value, freeTds);
    };
    add(QStringLiteral("DRIVER"), driver);
    QString server = paramValue(lines, QStringLiteral("Server"));
    const int comma = server.lastIndexOf(QLatin1Char(','));
    // For FreeTDS db1,1433 gives SERVER={db1} and PORT={1433}. A comma at the very start has no
    // host before it, so the text stays whole, as it does for other drivers.
    if (freeTds && comma > 0) {
        add(QStringLiteral("SERVER"), server.left(comma).trimmed());
        add(QStringLiteral("PORT"), server.mid(comma + 1).trimmed());
    } else {
        add(QStringLiteral("SERVER"), server);
    }
    add(QStringLiteral("DATABASE"), paramValue(lines, QStringLiteral("Database")));
    const QString user = paramValue(lines, QStringLiteral("User_Name"));
    const QString password = paramValue(lines, QStringLiteral("Password"));
    if (!user.isEmpty())
        add(QStringLiteral("UID"), user);
    if (!password.isEmpty())
        add(QStringLiteral("PWD"), password);
    // Fixed keywords go in without braces, as no typed text is in them.
    if (paramValue(lines, QStringLiteral("OSAuthent")).compare(QLatin1String("Yes"),
                                                               Qt::CaseInsensitive) == 0)
        parts << QStringLiteral("Trusted_Connection=Yes");
    if (freeTds)
        parts << QStringLiteral("TDS_Version=7.4") << QStringLiteral("ClientCharset=UTF-8");
    if (freeTds && querySeconds > 0)
        parts << QStringLiteral("Timeout=%1").arg(querySeconds);
    return parts.join(QLatin1Char(';'));
}

Connection::Connection() : m_driver(QStringLiteral("FreeTDS")) {}
Connection::~Connection() = default;

void Connection::SetConnectionParams(const QString& server, const QString& database,
                                     const QString& user, const QString& password, bool osAuth) {
    // Closed first, because snapshotPath() and databaseName() read the open catalogue and the
    // parameter lines together, and the two must belong to the same connection.
    close();
    m_params = connectionParamLines(server, database, user, password, osAuth);
}

bool Connection::namesSnapshot() const {
    return paramValue(m_params, QStringLiteral("Database")).endsWith(QLatin1String(".json"), Qt::CaseInsensitive);
}

std::unique_ptr<Catalogue> openSnapshot(const QString& path) {
    // isFile also turns away a folder whose name ends in .json.
    if (!QFileInfo(path).isFile())
        throw Error(QStringLiteral("No such snapshot file: %1").arg(path));
    return std::make_unique<SnapshotCatalogue>(path);
}

void Connection::open() {
    // The old catalogue goes before the new one is opened, so a failure here leaves the connection
    // closed.
    close();
    if (namesSnapshot()) {
        m_catalogue = openSnapshot(snapshotFile());
        return;
    }
    m_catalogue = signIn()();
}

std::function<std::unique_ptr<Catalogue>()> Connection::signIn() const {
    // The captures are copies, so later changes to the parameters, driver or timeouts, or the end
    // of this Connection, do not reach a sign-in already handed out.
    return
        [connection = connectionString(), timeouts = m_timeouts,
         database = paramValue(m_params, QStringLiteral("Database")),
         server = paramValue(m_params, QStringLiteral("Server"))]() -> std::unique_ptr<Catalogue> {
            try {
                return std::make_unique<OdbcCatalogue>(connection, timeouts);
            } catch (const Error& e) { // the driver's words name neither host nor database
                throw Error(QStringLiteral("Cannot connect to database \"%1\" on server \"%2\": %3")
                                .arg(database, server, e.message()));
            }
        };
}

QString Connection::snapshotFile() const {
    return namesSnapshot() ? paramValue(m_params, QStringLiteral("Database")) : QString();
}

QString Connection::connectionString() const {
    return odbcConnectionString(m_params, m_driver, m_timeouts.querySeconds);
}

void Connection::close() { m_catalogue.reset(); }

QString Connection::snapshotPath() const {
    // Only a catalogue that reports an origin counts as a snapshot; the path itself comes from the
    // Database line.
    return m_catalogue && m_catalogue->snapshotOrigin()
               ? paramValue(m_params, QStringLiteral("Database"))
               : QString();
}

QString Connection::databaseName() const {
    const QString field = paramValue(m_params, QStringLiteral("Database"));
    if (const auto origin = m_catalogue ? m_catalogue->snapshotOrigin() : std::nullopt)
        return origin->database.isEmpty() ? field : origin->database;
    return field;
}

Catalogue& Connection::catalogue() {
    if (!m_catalogue)
        throw Error(QStringLiteral("Not connected to a database."));
    return *m_catalogue;
}

} // namespace dox
