// doxtera-pdf: prints an HTML file to PDF with the preview's engine, for
// doxtera-cli, which itself has no web engine.  Usage: doxtera-pdf IN OUT.

#include "Error.h"
#include "Startup.h"
#include "TextFile.h"
#include "output/Preview.h"

#include <QApplication>
#include <QFile>
#include <QTextStream>

int main(int argc, char* argv[]) {
    const int answered = startup::answerWithoutDisplay(
        argc, argv, "doxtera-pdf",
        "Usage: doxtera-pdf INPUT.html OUTPUT.pdf\n"
        "Prints an HTML file to PDF (A4) with the preview's web engine.\n");
    if (answered >= 0)
        return answered;
    startup::allowWebEngineAsRoot("doxtera-pdf");
    startup::offscreenWithoutDisplay();
    QApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 2) {
        err << "Usage: doxtera-pdf INPUT.html OUTPUT.pdf\n";
        return 2;
    }
    try {
        QFile in(args.at(0));
        if (!in.open(QIODevice::ReadOnly))
            throw dox::Error(QStringLiteral("Cannot open file \"%1\". %2").arg(args.at(0), in.errorString()));
        PreviewView view;
        view.resize(1000, 800);
        // However large the page, it is printed only once it has loaded.
        if (!view.showHtml(in.readAll(), 30 * 60 * 1000))
            throw dox::Error(QStringLiteral("Cannot load \"%1\".").arg(args.at(0)));
        const QByteArray pdf = view.printPdf();
        if (pdf.isEmpty())
            throw dox::Error(QStringLiteral("Cannot print \"%1\".").arg(args.at(0)));
        dox::writeFileWhole(args.at(1), pdf);
        return 0;
    } catch (const std::exception& e) {
        err << "doxtera-pdf: " << dox::messageOf(e) << '\n';
        return 1;
    }
}
