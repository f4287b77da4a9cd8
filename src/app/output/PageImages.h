#pragma once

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

    // Saves the page at `path` (in parts where it must).  Returns whether
    // it did: the user may decline the parts or cancel.
    bool save(const QString& path);
    // Puts the page on the clipboard; a page too large for one picture is
    // refused with a message.
    bool copy();

private:
    // Runs the capture with progress and Cancel; whether it ran to its end.
    bool capture(const std::function<void(const QImage&)>& part);

    PreviewView& m_view;
    RunControl& m_run;
    Prompter& m_prompter;
    int m_cutRight;
    int m_maxSide;
};
