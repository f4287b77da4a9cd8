#pragma once

#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>

class QImage;

class PreviewView;
class Prompter;
class RunControl;

// The preview's page as JPEG pictures.  The JPEG writer takes at most
// 65,500 pixels a side (the format's own limit is 65,535): a taller page is
// saved in parts when the user agrees (a wider one is cut at that width),
// the capture shows its progress and Cancel stops it.
class PageImages {
public:
    static constexpr int kMaxSide = 65500;

    // `maxSide`: the largest side of one picture.
    PageImages(PreviewView& view, RunControl& run, Prompter& prompter, int cutRight,
               int maxSide = kMaxSide);

    // The parts' paths: "Shop.jpg" in 3 parts gives "Shop-1.jpg" … "Shop-3.jpg";
    // one part keeps the path.
    static QStringList partPaths(const QString& path, int parts);

    // Saves the page at `path` (in parts where it must), the window going
    // on while the page is taken; `then` hears whether it did: the user may
    // decline the parts or cancel, and a failure is shown.
    void save(const QString& path, std::function<void(bool)> then = {}) const;
    // Puts the page on the clipboard the same way; a page too large for one
    // picture is refused with a message.
    void copy(std::function<void(bool)> then = {}) const;

private:
    // `then`, with the window's run on until it is told (measuring, asking
    // and taking the page are one run).
    std::function<void(bool)> asARun(std::function<void(bool)> then) const;
    // The page's size, as the capture takes it (empty without a page).
    void measured(std::function<void(QSize)> then) const;
    void saveMeasured(const QString& path, QSize size, const std::function<void(bool)>& then) const;
    // Takes the page as a run with progress and Cancel; `then` hears
    // whether it ran to its end.
    void capture(std::function<void(const QImage&)> part, std::function<void(bool whole)> then) const;

    PreviewView& m_view;
    RunControl& m_run;
    Prompter& m_prompter;
    int m_cutRight;
    int m_maxSide;
};
