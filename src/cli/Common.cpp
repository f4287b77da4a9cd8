/*
 * Gives command-line commands their shared start: declaring options, reading arguments, and
 * turning the sign-in options into an open database connection. A command adds the options it
 * needs to a parser, has the arguments read, then opens the connection from the parser's values.
 * Options are looked up by name, so those a function reads must have been added to the parser
 * beforehand. Bad input and a request for help both leave as exceptions, so the process is not
 * ended here and the caller decides the exit.
 */
#include "Common.h"

#include "db/Catalogue.h"
#include "db/Connection.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTextStream>

namespace cli {

// The variable's name, shared by the option's help, the lookup and the error message so that the
// three agree.
const char* const kPasswordVariable = "DOXTERA_PASSWORD";

// Says what the catalogue warned of while it was read (parts left out or
// read another way).
void sayWarnings(dox::Catalogue& catalogue) {
    // Standard error keeps the warnings out of output piped from standard output.
    QTextStream err(stderr);
    for (const QString& warning : catalogue.takeWarnings())
        err << "doxtera-cli: " << warning << Qt::endl;
}

// Reads the command's options; --help prints the command's own usage.  An
// unknown option, or an argument where the command takes none, is a usage
// error.
void parse(QCommandLineParser& p, const char* command, const QStringList& args, bool takesArguments) {
    const QString name = QStringLiteral("doxtera-cli %1").arg(QLatin1String(command));
    // Help is looked for before the real parsing, so it shows even when other arguments are wrong,
    // and the parser need not declare a help option.
    for (const QString& a : args)
        if (a == QLatin1String("--help") || a == QLatin1String("-h") || a == QLatin1String("-?")) {
            QString help = p.helpText();
            // Only the first line of the parser's text, its general usage line, is replaced; for
            // the command "diff" it becomes "Usage: doxtera-cli diff [options]".
            help.replace(0, help.indexOf(QLatin1Char('\n')),
                         QStringLiteral("Usage: %1 [options]").arg(name));
            QTextStream(stdout) << help;
            throw HelpShown();
        }
    // The parser skips the first entry as the program's name; without `name` in front, the first
    // real argument would be lost. Unlike process(), parse() does not exit on an error but returns
    // false.
    if (!p.parse(QStringList{name} + args))
        throw UsageError(p.errorText());
    // Both texts go into one arg() call, so a "%1" typed by the user is not itself replaced.
    if (!takesArguments && !p.positionalArguments().isEmpty())
        throw UsageError(QStringLiteral("%1 takes no argument \"%2\"; options begin with \"-\".")
                             .arg(name, p.positionalArguments().first()));
}

// Read once: both sides of a diff sign in with it.
QString readPasswordFromStdin() {
    // The static is filled on the first call, and later calls return the same line, even an empty
    // one. The stream may buffer text beyond that line, so nothing else should count on reading
    // standard input afterwards.
    static const QString password = QTextStream(stdin).readLine();
    return password;
}

QCommandLineOption lintConfigOption(const QString& name) {
    return {name,
            QStringLiteral("The findings' rules: severities ([rules] rule=off|note|warning|error), "
                           "exceptions ([exceptions] rule=Object, Object.member, Object.*) and name "
                           "patterns ([patterns] kind=regular expression)."),
            QStringLiteral("file")};
}

// `name` must be the one given to lintConfigOption. Without the option no file is read and the
// default rules apply.
dox::LintConfig lintConfigOf(const QCommandLineParser& p, const QString& name) {
    return p.isSet(name) ? dox::readLintConfig(p.value(name)) : dox::LintConfig();
}

// The default is also the option's own default value, so value("property") yields it when the user
// gives none.
QCommandLineOption propertyOption() {
    const QString name = dox::defaultDescriptionProperty();
    return {QStringLiteral("property"),
            QStringLiteral("Extended property holding descriptions (default %1).").arg(name),
            QStringLiteral("name"), name};
}

// Kept apart from the server and database options, so a command that names its databases in
// another way can still take these. The timeouts' defaults are text that seconds() must be able to
// read.
QList<QCommandLineOption> signInOptions() {
    return {
        {{QStringLiteral("U"), QStringLiteral("user")}, QStringLiteral("SQL login name."),
         QStringLiteral("user")},
        {QStringLiteral("password-stdin"),
         QStringLiteral("Read the password from the first line of standard input "
                        "(otherwise from the environment variable %1).")
             .arg(QLatin1String(kPasswordVariable))},
        {QStringLiteral("os-auth"), QStringLiteral("Sign in with the Kerberos ticket.")},
        {QStringLiteral("odbc-driver"), QStringLiteral("ODBC driver name (default FreeTDS)."),
         QStringLiteral("name"), QStringLiteral("FreeTDS")},
        {QStringLiteral("login-timeout"),
         QStringLiteral("Seconds the server may take to answer the sign-in (default 15; 0 waits "
                        "forever)."),
         QStringLiteral("seconds"), QStringLiteral("15")},
        {QStringLiteral("query-timeout"),
         QStringLiteral("Seconds the server may take to answer one catalogue statement (default "
                        "120; 0 waits forever)."),
         QStringLiteral("seconds"), QStringLiteral("120")},
    };
}

void addConnectionOptions(QCommandLineParser& p) {
    p.addOptions({
        {{QStringLiteral("S"), QStringLiteral("server")},
         QStringLiteral("Server: host, host,port or host\\instance."), QStringLiteral("server")},
        {{QStringLiteral("d"), QStringLiteral("database")},
         QStringLiteral("Database name, or the path of a .json snapshot."),
         QStringLiteral("database")},
    });
    p.addOptions(signInOptions());
}

namespace {

// Opens the connection; a failed Kerberos sign-in says how to get a ticket.
void openWithHint(dox::Connection& connection, bool osAuth) {
    try {
        connection.open();
    } catch (const dox::Error& e) {
        // A bare throw passes on the original exception with its type intact.
        if (!osAuth)
            throw;
        throw dox::Error(e.message() + QStringLiteral("\n--os-auth signs in with your Kerberos "
                                                      "ticket: get one with kinit (klist lists "
                                                      "the tickets you have)."));
    }
}

} // namespace

// What a command is doing before its first result: reading a snapshot
// file, or connecting to a server.
QString openingText(const QCommandLineParser& p) {
    // The same test as in openConnection, so the text matches what will happen: "Shop.JSON" is
    // read as a snapshot, "Shop" is looked for on the server.
    const QString database = p.value(QStringLiteral("database"));
    return database.endsWith(QLatin1String(".json"), Qt::CaseInsensitive)
               ? QStringLiteral("Reading snapshot %1").arg(QDir::toNativeSeparators(database))
               : QStringLiteral("Connecting to %1").arg(p.value(QStringLiteral("server")));
}

int seconds(const QCommandLineParser& p, const QString& option) {
    bool ok = false;
    // Empty text, "1.5", "abc" and numbers too large for an int all fail the conversion; 0 passes,
    // as it means no limit.
    const int n = p.value(option).toInt(&ok);
    if (!ok || n < 0)
        throw UsageError(QStringLiteral("--%1 takes a number of seconds.").arg(option));
    return n;
}

// Opens the connection to `database` on `server` (or the snapshot
// `database` names) with the sign-in options.
void openConnection(const QCommandLineParser& p, dox::Connection& connection, const QString& server,
                    const QString& database) {
    const bool snapshot = database.endsWith(QLatin1String(".json"), Qt::CaseInsensitive);
    const bool osAuth = p.isSet(QStringLiteral("os-auth"));
    // Login and server are checked before the password is fetched, so a missing one is reported
    // without first waiting on standard input.
    if (!snapshot && !osAuth && p.value(QStringLiteral("user")).isEmpty())
        throw UsageError(QStringLiteral("No login: give -U with a SQL login, or --os-auth to sign in "
                                        "with your Kerberos ticket."));
    if (!snapshot && server.isEmpty())
        throw UsageError(QStringLiteral("No server: give -S host, host,port or host\\instance, or a "
                                        ".json snapshot as --database."));
    // A snapshot or a Kerberos sign-in needs no password, so neither source is touched. Otherwise
    // --password-stdin wins over the environment variable, even when that is set.
    const QString password = snapshot || osAuth ? QString()
                             : p.isSet(QStringLiteral("password-stdin"))
                                 ? readPasswordFromStdin()
                                 : qEnvironmentVariable(kPasswordVariable);
    // An unset variable, an empty one and an empty input line all end here.
    if (password.isEmpty() && !snapshot && !osAuth)
        throw UsageError(QStringLiteral("No password: set %1 or use --password-stdin")
                             .arg(QLatin1String(kPasswordVariable)));
    // Driver, timeouts and parameters are set before the connection opens. The timeouts are
    // checked for a snapshot too, so a bad number is a usage error there as well.
    connection.setOdbcDriver(p.value(QStringLiteral("odbc-driver")));
    dox::Timeouts timeouts;
    timeouts.loginSeconds = seconds(p, QStringLiteral("login-timeout"));
    timeouts.querySeconds = seconds(p, QStringLiteral("query-timeout"));
    connection.setTimeouts(timeouts);
    connection.SetConnectionParams(server, database, p.value(QStringLiteral("user")), password, osAuth);
    openWithHint(connection, osAuth);
}

void openConnection(const QCommandLineParser& p, dox::Connection& connection) {
    // An option that was not given yields an empty string, so a missing server is caught by the
    // overload above.
    openConnection(p, connection, p.value(QStringLiteral("server")), p.value(QStringLiteral("database")));
}

} // namespace cli
