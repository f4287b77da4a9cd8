// Takes a picture of an HTML page as the preview shows it, for the
// pictures in docs/.
//   page_shot PAGE.html PICTURE.png [WIDTH HEIGHT]
// Run offscreen: QT_QPA_PLATFORM=offscreen (as root also
// QTWEBENGINE_DISABLE_SANDBOX=1).
#include "output/Preview.h"

#include <QApplication>
#include <QFile>
#include <QTest>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: page_shot PAGE.html PICTURE.png [WIDTH HEIGHT]\n");
        return 1;
    }
    QFile page(args.at(1));
    if (!page.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(args.at(1)));
        return 1;
    }
    PreviewView view;
    view.resize(args.value(3, QStringLiteral("1000")).toInt(), args.value(4, QStringLiteral("700")).toInt());
    view.show();
    if (!QTest::qWaitForWindowExposed(&view) || !view.showHtml(page.readAll(), 30000))
        return 1;
    QTest::qWait(500); // the first frame of the loaded page
    return view.grab().save(args.at(2)) ? 0 : 1;
}
