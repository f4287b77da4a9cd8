/*
 * Turns the previewed page into JPEG files or a clipboard picture. Both ways first measure the
 * page, then capture it, and work through callbacks, so a call may return before its picture is
 * done. A run is held from before the measuring until the outcome is reported, and `then` hears
 * true only when the whole picture was stored. The callbacks carry copies of this object, but the
 * view, the run control and the prompter are held by reference and must outlive the capture.
 */
#include "output/PageImages.h"

#include "Error.h"
#include "Prompter.h"
#include "RunControl.h"
#include "TextFile.h"
#include "OpenFiles.h"
#include "output/Preview.h"
#include "WidgetKit.h"

#include <QDir>

#include <QBuffer>
#include <QFile>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QLocale>
#include <QPointer>
#include <memory>

namespace {

QString pixels(int n) { return QLocale(QLocale::English).toString(n); }

} // namespace

PageImages::PageImages(PreviewView& view, RunControl& run, Prompter& prompter, int cutRight,
                       int maxSide)
    : m_view(view), m_run(run), m_prompter(prompter), m_cutRight(cutRight), m_maxSide(maxSide) {}

// Only the last suffix is kept apart: "page.jpg" in 2 parts gives "page-1.jpg" and "page-2.jpg",
// while a name without a suffix just gets the number at its end. A single part keeps the path
// unchanged.
QStringList PageImages::partPaths(const QString& path, int parts) {
    if (parts <= 1)
        return {path};
    const QFileInfo info(path);
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    const QString base = path.left(path.size() - suffix.size());
    QStringList paths;
    for (int i = 1; i <= parts; ++i)
        paths << QStringLiteral("%1-%2%3").arg(base).arg(i).arg(suffix);
    return paths;
}

namespace {

// The run of a capture, until its end; a window gone meanwhile leaves
// nothing to unlock.
class CaptureRun {
public:
    explicit CaptureRun(RunControl& run) : m_run(&run), m_scope(new RunControl::Scope(run)) {}
    ~CaptureRun() {
        // The scope was built on the run control, so it is deleted only while that object still
        // exists; hence the plain pointer instead of an owning one.
        if (m_run)
            delete m_scope;
    }
    CaptureRun(const CaptureRun&) = delete;
    CaptureRun& operator=(const CaptureRun&) = delete;

private:
    QPointer<RunControl> m_run;
    RunControl::Scope* m_scope;
};

} // namespace

void PageImages::measured(std::function<void(QSize)> then) const {
    // Asks with a largest side of 0 and takes no pictures, passing on just the size. Success flag
    // and error are dropped, so callers must treat an empty size as a failure.
    m_view.capture(m_cutRight, 0, {{}, {}, [then](bool, QSize page, std::exception_ptr) { then(page); }});
}

std::function<void(bool)> PageImages::asARun(std::function<void(bool)> then) const {
    // std::function needs copyable captures, and CaptureRun cannot be copied. The shared holder
    // lets all copies of the callback end the same run; if they are all dropped uncalled, the run
    // ends with the last.
    auto running = std::make_shared<std::unique_ptr<CaptureRun>>(std::make_unique<CaptureRun>(m_run));
    m_run.beginCounting();
    return [running, then](bool done) {
        // Ended before `then` is called, so that `then` may start another run.
        running->reset(); // the window is free again
        if (then)
            then(done);
    };
}

void PageImages::save(const QString& path, std::function<void(bool)> then) const {
    // asARun() is evaluated while the callback is built, so the run has begun before the view
    // starts measuring.
    measured([self = *this, path, tell = asARun(std::move(then))](QSize size) {
        self.saveMeasured(path, size, tell);
    });
}

void PageImages::saveMeasured(const QString& path, QSize size, const std::function<void(bool)>& tell) const {
    if (size.isEmpty())
        return tell(false);
    // Rounds up: with a largest side of 1000, a height of 1000 gives 1 part and 1001 gives 2. The
    // largest side must be above 0.
    const int parts = (size.height() + m_maxSide - 1) / m_maxSide;
    const QStringList paths = partPaths(path, parts);
    if (parts > 1 &&
        !m_prompter.askYesNo(QStringLiteral("The page is %1 px tall; a JPEG holds %2. Save as PDF, "
                                            "or save the image in %3 parts?\n\n"
                                            "Yes saves %4 … %5.")
                                 .arg(pixels(size.height()), pixels(m_maxSide))
                                 .arg(parts)
                                 .arg(QFileInfo(paths.first()).fileName(), QFileInfo(paths.last()).fileName())))
        return tell(false);
    // Shared, because the callback that writes the parts and the one that cleans up need the same
    // count.
    auto written = std::make_shared<int>(0);
    capture(
        [paths, written](const QImage& image) {
            // Encoded in memory first, so an encoding error leaves no file for this part.
            QBuffer jpeg;
            jpeg.open(QIODevice::WriteOnly);
            QImageWriter writer(&jpeg, "jpeg");
            if (!writer.write(image))
                throw dox::Error(QStringLiteral("Cannot write the image. %1").arg(writer.errorString()));
            // The count rises before the write begins, so a part whose writing fails is among
            // those removed below. Parts must come in page order, and no more of them than there
            // are paths.
            dox::writeFileWhole(paths.at((*written)++), jpeg.data());
        },
        [self = *this, path, paths, parts, written, tell](bool whole) {
            if (!whole) {
                for (int i = 0; i < *written; ++i) // no part of a picture stays behind
                    QFile::remove(paths.at(i));
                self.m_run.showMessage(QStringLiteral("The image was not saved."));
                return tell(false);
            }
            self.m_run.showMessage(
                parts == 1 ? savedMessage(path)
                           : QStringLiteral("Saved the page in %1 pictures, %2 … %3, to %4")
                                 .arg(parts)
                                 .arg(QFileInfo(paths.first()).fileName(),
                                      QFileInfo(paths.last()).fileName(),
                                      QDir::toNativeSeparators(QFileInfo(path).absolutePath())));
            tell(true);
        });
}

void PageImages::capture(std::function<void(const QImage&)> part, std::function<void(bool whole)> then) const {
    // The lambdas refer to the run control and the prompter themselves, not to this object, which
    // may be gone by the time they are called.
    RunControl& run = m_run;
    Prompter& prompter = m_prompter;
    m_view.capture(
        m_cutRight, m_maxSide,
        {std::move(part),
         [&run](int done, int total) {
             run.tell(done, total, QStringLiteral("Capturing the page: %1 of %2 screens"));
             // Answering false asks the view to stop.
             return !run.cancelAsked();
         },
         [&prompter, then](bool whole, QSize, std::exception_ptr failure) {
             // The error is shown before `then` runs. A cancelled capture without an error shows
             // no message box here; the caller's own status text reports it.
             if (failure)
                 guarded(prompter, [&] { std::rethrow_exception(failure); });
             then(whole && !failure);
         }});
}

void PageImages::copy(std::function<void(bool)> then) const {
    measured([self = *this, tell = asARun(std::move(then))](QSize size) {
        if (size.isEmpty())
            return tell(false);
        // The width counts here too, unlike in save(): the clipboard takes one picture, and with
        // several parts just the last would remain in `whole`.
        if (size.height() > self.m_maxSide || size.width() > self.m_maxSide) {
            self.m_prompter.showWarning(
                QStringLiteral("The page is %1 x %2 px; a picture on the clipboard holds at most %3 a "
                               "side. Save as PDF, or save the image in parts.")
                    .arg(pixels(size.width()), pixels(size.height()), pixels(self.m_maxSide)));
            return tell(false);
        }
        auto whole = std::make_shared<QImage>();
        self.capture([whole](const QImage& image) { *whole = image; },
                     [self, whole, tell](bool taken) {
                         if (!taken) {
                             self.m_run.showMessage(QStringLiteral("The image was not copied."));
                             return tell(false);
                         }
                         // Set only after a complete capture, so a cancelled or failed one leaves
                         // the clipboard as it was.
                         QGuiApplication::clipboard()->setImage(*whole);
                         self.m_run.showMessage(QStringLiteral("Copied the page as a picture of %1 x %2 px.")
                                                    .arg(pixels(whole->width()), pixels(whole->height())));
                         tell(true);
                     });
    });
}
