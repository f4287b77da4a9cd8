#pragma once

#include <QObject>
#include <QStringList>
#include <functional>

class QFileSystemWatcher;
class Prompter;
struct FileDialogSpec;

// The user's own files the window has open: the snapshot it is connected
// to, the description file and the style sheet.  No save button writes over
// them unasked, and a change to the description file made outside the
// program is reported, since the tree's ticks and greys come from it.
class OpenFiles : public QObject {
    Q_OBJECT
public:
    explicit OpenFiles(QObject* parent = nullptr);

    // The files now open; empty paths are passed over.
    void setSnapshot(const QString& path);
    void setStyleSheet(const QString& path);
    void setDescriptionFile(const QString& path); // watched from now on

    // Asks where to save, starting at `preset`; a bare name starts in the
    // folder of the last save, else beside the open snapshot, else beside
    // the description file, the first of them the user may write to, else
    // in the user's documents folder; spelt as a file of that folder that
    // differs only in letter case already is.  Empty when the user cancels.  `extension` (with its dot), when given, replaces the chosen
    // name's.  Throws Error when the path is one of the open files, other
    // than `allowed` (the description pane may go over its own file).
    QString askSavePath(Prompter& prompter, const FileDialogSpec& spec, const QString& preset,
                        const QString& extension = QString(),
                        const QString& allowed = QString()) const;

    // Writes a pane's lines to `path` and says so in a status text.  Over the
    // open description file the lines (the description pane's) are merged
    // into it: its other sections, comments and line ends stay.
    QString save(const QString& path, const QStringList& lines) const;
    // Hands the file to the desktop's program (`open`); a status text when
    // none is named or nothing opened it, else nothing.  When no program
    // opens it, offers to open the folder that holds it.
    static QString edit(const QString& path, const char* what,
                        const std::function<bool(const QString&)>& open, Prompter& prompter);

    // Called when the description file changes on disk.
    std::function<void()> descriptionFileChanged;
    // Whether the user may write into a folder (tests answer for it).
    std::function<bool(const QString&)> writable;

private:
    QString m_snapshot, m_styleSheet, m_descriptionFile;
    mutable QString m_lastSaveFolder; // where the last save went
    QFileSystemWatcher* m_watcher;
};

// What the status bar says after a save: "Saved Shop.html (412 KB) to /folder".
QString savedMessage(const QString& path);

// `path` made absolute against the working folder, for remembering: a
// relative path would name another file once the program starts elsewhere.
QString absolutePath(const QString& path);
