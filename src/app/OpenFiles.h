#pragma once

#include <QObject>
#include <QStringList>
#include <functional>

class QFileSystemWatcher;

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

    // Throws Error when `path` is one of the open files, other than
    // `allowed` (the description pane may be saved over its own file).
    void refuseOverwrite(const QString& path, const QString& allowed = QString()) const;

    // Called when the description file changes on disk.
    std::function<void()> descriptionFileChanged;

private:
    QString m_snapshot, m_styleSheet, m_descriptionFile;
    QFileSystemWatcher* m_watcher;
};

// `path` made absolute against the working folder, for remembering: a
// relative path would name another file once the program starts elsewhere.
QString absolutePath(const QString& path);
