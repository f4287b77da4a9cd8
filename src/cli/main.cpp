// doxtera-cli: the documentation run without a window.

#include "Version.h"

#include <QCoreApplication>
#include <QTextStream>

namespace {

const char* const kUsage =
    "Usage: doxtera-cli [--version] [--help]\n"
    "\n"
    "Documents a Microsoft SQL Server database from the command line.\n"
    "\n"
    "Options:\n"
    "  --version   print the version and exit\n"
    "  --help      print this text and exit\n";

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("doxtera-cli"));
    QCoreApplication::setApplicationVersion(QLatin1String(dox::kVersion));

    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = app.arguments().mid(1);
    if (args == QStringList{QStringLiteral("--version")}) {
        out << "doxtera-cli " << dox::kVersion << '\n';
        return 0;
    }
    if (args.isEmpty() || args == QStringList{QStringLiteral("--help")}) {
        (args.isEmpty() ? err : out) << kUsage;
        return args.isEmpty() ? 2 : 0;
    }
    err << "doxtera-cli: unknown arguments: " << args.join(QLatin1Char(' ')) << '\n' << kUsage;
    return 2;
}
