/*
 * Saves the preview's page as one or more JPEG files, or copies it to the clipboard as one
 * picture. Both ways measure the page first, ask or refuse when it exceeds the size limit, and
 * then go through capture(), which hands over each finished picture in a callback. A capture that
 * does not finish leads to a message and a false result.
 */
#include "output/PageImages.h"

#include "Error.h"
#include "Prompter.h"
#include "RunControl.h"
#include "TextFile.h"
#include "OpenFiles.h"
#include "output/Preview.h"

#include <QDir>

#include <QBuffer>
#include <QFile>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QLocale>

namespace {

// Groups digits the English way whatever the system's locale: 65500 becomes "65,500".
QString pixels(int n) { return QLocale(QLocale::English).toString(n); }

} // namespace

PageImages::PageImages(PreviewView& view, RunControl& run, Prompter& prompter, int cutRight,
                       int maxSide)
    : m_view(view), m_run(run), m_prompter(prompter), m_cutRight(cutRight), m_maxSide(maxSide) {}

QStringList PageImages::partPaths(const QString& path, int parts) {
    if (parts <= 1)
        return {path};
    const QFileInfo info(path);
    // Only the last suffix is split off, so "a.b.jpg" gives "a.b-1.jpg"; a name without one just
    // gets the number at its end.
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    const QString base = path.left(path.size() - suffix.size());
    QStringList paths;
    for (int i = 1; i <= parts; ++i)
        paths << QStringLiteral("%1-%2%3").arg(base).arg(i).arg(suffix);
    return paths;
}

bool PageImages::save(const QString& path) {
    const QSize size = m_view.pageSize(m_cutRight);
    if (size.isEmpty())
        return false;
    // Rounds up: with a limit of 65500, a height of 65500 is one part and 65501 is two.
    // capturePage steps down by the same limit, so paths and pictures pair up in order.
    const int parts = (size.height() + m_maxSide - 1) / m_maxSide;
    if (parts > 1 &&
        !m_prompter.askYesNo(QStringLiteral("The page is %1 px tall; a JPEG holds %2. Save as PDF, "
                                            "or save the image in %3 parts?\n\n"
                                            "Yes saves %4 … %5.")
                                 .arg(pixels(size.height()), pixels(m_maxSide))
                                 .arg(parts)
                                 .arg(QFileInfo(partPaths(path, parts).first()).fileName(),
                                      QFileInfo(partPaths(path, parts).last()).fileName())))
        return false;
    const QStringList paths = partPaths(path, parts);
    int written = 0;
    // Each picture is encoded in memory before its file is written, so an encoding error leaves no
    // half-written file for that part.
    const bool whole = capture([&](const QImage& image) {
        QBuffer jpeg;
        jpeg.open(QIODevice::WriteOnly);
        QImageWriter writer(&jpeg, "jpeg");
        if (!writer.write(image))
            throw dox::Error(QStringLiteral("Cannot write the image. %1").arg(writer.errorString()));
        dox::writeFileWhole(paths.at(written++), jpeg.data());
    });
    if (!whole) {
        // Stops at the count reached, so files at the paths of later parts are left alone.
        for (int i = 0; i < written; ++i) // no part of a picture stays behind
            QFile::remove(paths.at(i));
        m_run.showMessage(QStringLiteral("The image was not saved."));
        return false;
    }
    m_run.showMessage(parts == 1 ? savedMessage(path)
                                 : QStringLiteral("Saved the page in %1 pictures, %2 … %3, to %4")
                                       .arg(parts)
                                       .arg(QFileInfo(paths.first()).fileName(),
                                            QFileInfo(paths.last()).fileName(),
                                            QDir::toNativeSeparators(QFileInfo(path).absolutePath())));
    return true;
}

bool PageImages::capture(const std::function<void(const QImage&)>& part) {
    RunControl::Scope running(m_run);
    return m_run.run(
        [&](const RunControl::Progress& progress) {
            // The callback's true tells capturePage to go on; a cancel leaves it by the exception
            // instead.
            m_view.capturePage(m_cutRight, m_maxSide, part, [&](int done, int total) {
                progress(done, total); // throws when Cancel was asked for
                return true;
            });
        },
        QStringLiteral("Capturing the page: %1 of %2 screens"));
}

bool PageImages::copy() {
    const QSize size = m_view.pageSize(m_cutRight);
    if (size.isEmpty())
        return false;
    // The width counts too, because capturePage would cut a wider page without a word. Within both
    // limits it delivers exactly one picture, which the callback below relies on.
    if (size.height() > m_maxSide || size.width() > m_maxSide) {
        m_prompter.showWarning(
            QStringLiteral("The page is %1 x %2 px; a picture on the clipboard holds at most %3 a "
                           "side. Save as PDF, or save the image in parts.")
                .arg(pixels(size.width()), pixels(size.height()), pixels(m_maxSide)));
        return false;
    }
    QImage whole;
    const bool done = capture([&](const QImage& image) { whole = image; });
    if (!done) {
        m_run.showMessage(QStringLiteral("The image was not copied."));
        return false;
    }
    // Set only after a complete capture, so a cancelled copy keeps what the clipboard held.
    QGuiApplication::clipboard()->setImage(whole);
    m_run.showMessage(QStringLiteral("Copied the page as a picture of %1 x %2 px.")
                          .arg(pixels(whole.width()), pixels(whole.height())));
    return true;
}
