#pragma once

// What the commands of doxtera-cli share: reading their options, signing
// in, and the exit codes.  One file holds each command.

#include "Error.h"
#include "lint/Lint.h"

#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>

namespace dox {
class Catalogue;
class Connection;
struct DescribedObject;
struct OrphanEntry;
} // namespace dox

namespace cli {

extern const char* const kPasswordVariable;

// Exit codes: 1 an error, 2 a usage error, 3 a check that found something.
constexpr int kUsageExit = 2, kFoundExit = 3;

// --help was answered: nothing else to do.
struct HelpShown {};

// The command line asks for something that cannot be: exit code 2.
class UsageError : public dox::Error {
public:
    using Error::Error;
};

// Says what the catalogue warned of while it was read (parts left out or
// read another way).
void sayWarnings(dox::Catalogue& catalogue);

// Reads the command's options; --help prints the command's own usage.  An
// unknown option, or an argument where the command takes none, is a usage
// error.
void parse(QCommandLineParser& p, const char* command, const QStringList& args,
           bool takesArguments = false);

// The sign-in options of every command that reaches a server, and those
// with the server and database.
QList<QCommandLineOption> signInOptions();
// --property: the extended property that holds descriptions.
QCommandLineOption propertyOption();
// The rules of findings ([rules], [exceptions], [patterns]) from the file an
// option names: --config for lint, --lint-config where findings are listed
// beside other things.  Not given: the default rules.
QCommandLineOption lintConfigOption(const QString& name = QStringLiteral("lint-config"));
dox::LintConfig lintConfigOf(const QCommandLineParser& p, const QString& name = QStringLiteral("lint-config"));
void addConnectionOptions(QCommandLineParser& p);
// The password: from the first line of standard input (read once), else
// from the environment.
QString readPasswordFromStdin();
// What a command is doing before its first result: reading a snapshot
// file, or connecting to a server.
QString openingText(const QCommandLineParser& p);
int seconds(const QCommandLineParser& p, const QString& option);
// Opens the connection to `database` on `server` (or the snapshot
// `database` names) with the sign-in options; without them, the server and
// database options'.
void openConnection(const QCommandLineParser& p, dox::Connection& connection, const QString& server,
                    const QString& database);
void openConnection(const QCommandLineParser& p, dox::Connection& connection);

// The commands: each reads its arguments (after the command's name) and
// returns the exit code.
int snapshot(const QStringList& args);
int document(const QStringList& args);
int coverage(const QStringList& args);
int sync(const QStringList& args);
int diff(const QStringList& args);
int publish(const QStringList& args);
int lint(const QStringList& args);

} // namespace cli
