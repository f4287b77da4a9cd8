// doxtera-cli: what the window does, without a window.  Each command is
// in a file of its own (Common.h lists them).

#include "Common.h"
#include "Version.h"

#include <QCoreApplication>
#include <QTextStream>

using namespace cli;

namespace {

const char* const kUsage =
    "Usage: doxtera-cli COMMAND [options]\n"
    "\n"
    "Commands:\n"
    "  document   document a database's objects: <database>.html, .ini, .pas and .sql\n"
    "  snapshot   write a database's catalogue to a JSON snapshot file\n"
    "  coverage   how much of a schema is described\n"
    "  sync       compare the description file with the database; push, apply or pull\n"
    "  diff       report what changed between two catalogues (snapshots or live databases)\n"
    "  publish    write every schema as a site of linked pages (HTML or Markdown),\n"
    "             or the data dictionary as CSV\n"
    "  lint       findings: what a reviewer of the schemas would point at\n"
    "\n"
    "Run 'doxtera-cli COMMAND --help' for a command's options.\n"
    "\n"
    "Exit codes: 0 done, 1 an error, 2 a usage error, 3 a check found something\n"
    "(coverage --fail-under, sync --check, diff --fail-on-change, lint --fail-on).\n";

// Qt's ODBC driver writes each statement the server refuses to standard
// error; what that means is said by the program itself.
QtMessageHandler driverMessages = nullptr;
// Drops the messages that start with QODBC and passes the others to the handler that was in place
// before. The pointer is null until qInstallMessageHandler has returned, so a message arriving in
// between is dropped instead of calling through null.
void withoutDriverMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (!message.startsWith(QLatin1String("QODBC")) && driverMessages)
        driverMessages(type, context, message);
}

} // namespace

// Picks the command by its first argument and turns every outcome into an exit code. Commands
// report failure by throwing, so this is the one place where their errors are printed.
int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    driverMessages = qInstallMessageHandler(withoutDriverMessages);
    QCoreApplication::setApplicationName(QStringLiteral("doxtera-cli"));
    QCoreApplication::setApplicationVersion(QLatin1String(dox::kVersion));

    QTextStream out(stdout);
    QTextStream err(stderr);
    // The program's own name is cut off here, and the command's name by the mid(1) calls below, so
    // a command sees only its options. value(0) gives an empty string when there are no arguments,
    // where an index would be out of range.
    const QStringList args = app.arguments().mid(1);
    const QString command = args.value(0);
    try {
        if (command == QLatin1String("--version")) {
            out << "doxtera-cli " << dox::versionText() << '\n';
            return 0;
        }
        if (command == QLatin1String("--help") || command == QLatin1String("-h") ||
            command == QLatin1String("help")) {
            out << kUsage;
            return 0;
        }
        if (command == QLatin1String("snapshot"))
            return snapshot(args.mid(1));
        if (command == QLatin1String("document"))
            return document(args.mid(1));
        if (command == QLatin1String("coverage"))
            return coverage(args.mid(1));
        if (command == QLatin1String("sync"))
            return sync(args.mid(1));
        if (command == QLatin1String("diff"))
            return diff(args.mid(1));
        if (command == QLatin1String("publish"))
            return publish(args.mid(1));
        if (command == QLatin1String("lint"))
            return lint(args.mid(1));
        // Without a command only the usage text is printed; an unknown one is named first. Unlike
        // a request for help, this goes to standard error and does not count as success.
        err << (command.isEmpty() ? QString()
                                  : QStringLiteral("doxtera-cli: unknown command \"%1\"\n").arg(command))
            << kUsage;
        return kUsageExit;
    } catch (const HelpShown&) {
        // A command's --help leaves through an exception so that nothing after the parsing runs;
        // it is a normal end, not an error.
        return 0;
    } catch (const UsageError& e) {
        err << "doxtera-cli: " << e.message() << '\n'
            << QStringLiteral("Run 'doxtera-cli %1 --help' for its options.\n").arg(command);
        // Usage errors have a handler of their own ahead of the general one, as they add a hint
        // naming the command and return a different code.
        return kUsageExit;
    } catch (const std::exception& e) {
        err << "doxtera-cli: " << dox::messageOf(e) << '\n';
        return 1;
    }
}
