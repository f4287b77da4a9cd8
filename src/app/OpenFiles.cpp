/*
 * Keeps the paths of the snapshot, style sheet and description file in use, and puts saves through
 * checks against them. A save takes two steps: askSavePath picks a starting folder, asks the user
 * and refuses a path that is one of the open files, then save writes the lines, merging them when
 * the target is the description file. Only the description file is watched on disk, and its
 * changes go out through descriptionFileChanged.
 */
#include "OpenFiles.h"

#include "Error.h"
#include "Prompter.h"
#include "TextFile.h"
#include "catalogue/DescriptionFileEdit.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QStandardPaths>

QString savedMessage(const QString& path) {
    const QFileInfo info(path);
    // The size is read from disk, so call this after the file is written. Kilobytes are rounded to
    // the nearest: 1535 bytes give 1 KB, 1536 give 2 KB.
    const qint64 size = info.size();
    const QString amount = size < 1024 ? QStringLiteral("%1 bytes").arg(size)
                                       : QStringLiteral("%1 KB").arg((size + 512) / 1024);
    return QStringLiteral("Saved %1 (%2) to %3")
        .arg(info.fileName(), amount, QDir::toNativeSeparators(info.absolutePath()));
}

QString absolutePath(const QString& path) {
    // A blank path means no file and is returned untouched, so that it isn't remembered as a real
    // one.
    return path.trimmed().isEmpty() ? path : QFileInfo(path).absoluteFilePath();
}

OpenFiles::OpenFiles(QObject* parent) : QObject(parent), m_watcher(new QFileSystemWatcher(this)) {
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, [this](const QString& path) {
        // An editor that saves by replacing the file ends the watch: watch
        // the new file again.
        if (QFileInfo::exists(path) && !m_watcher->files().contains(path))
            m_watcher->addPath(path);
        if (descriptionFileChanged)
            descriptionFileChanged();
    });
}

void OpenFiles::setSnapshot(const QString& path) { m_snapshot = path; }
void OpenFiles::setStyleSheet(const QString& path) { m_styleSheet = path; }

void OpenFiles::setDescriptionFile(const QString& path) {
    // The previous file's watch goes first, so at most one file is watched. A file that does not
    // exist yet gets no watch.
    if (!m_watcher->files().isEmpty())
        m_watcher->removePaths(m_watcher->files());
    m_descriptionFile = path;
    if (!path.isEmpty() && QFileInfo::exists(path))
        m_watcher->addPath(path);
}

namespace {

// The folder of an existing file; empty for none.
QString folderOf(const QString& file) {
    const QFileInfo info(file);
    return !file.isEmpty() && info.exists() ? info.absolutePath() : QString();
}

} // namespace

QString OpenFiles::askSavePath(Prompter& prompter, const FileDialogSpec& spec,
                               const QString& preset, const QString& extension,
                               const QString& allowed) const {
    // A bare name starts where the last save went, else beside the open
    // snapshot, else beside the description file, where the user may
    // write; else in the user's documents (an installed sample's folder
    // is read-only).
    QString start = preset;
    // A preset that is already absolute is used as it stands.
    if (!preset.isEmpty() && QFileInfo(preset).isRelative()) {
        QString into;
        for (const QString& folder : {m_lastSaveFolder, folderOf(m_snapshot), folderOf(m_descriptionFile)})
            if (!folder.isEmpty() && (writable ? writable(folder) : QFileInfo(folder).isWritable())) {
                into = folder;
                break;
            }
        // With no open snapshot or description file and no earlier save, the bare name goes to the
        // dialog unchanged.
        if (into.isEmpty() && (!m_snapshot.isEmpty() || !m_descriptionFile.isEmpty() || !m_lastSaveFolder.isEmpty()))
            into = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (!into.isEmpty()) {
            // Not "Shop.ini" beside an existing "shop.ini": that one.
            QString name = preset;
            for (const QString& there : QDir(into).entryList(QDir::Files))
                if (there.compare(preset, Qt::CaseInsensitive) == 0)
                    name = there;
            start = QDir(into).filePath(name);
        }
    }
    QString path = prompter.askSaveFile(spec, start);
    if (path.isEmpty())
        return path;
    m_lastSaveFolder = QFileInfo(path).absolutePath();
    if (!extension.isEmpty())
        path = dox::withExtension(path, extension);
    // Checked after the extension is replaced, because that can turn a harmless choice into an
    // open file: "Shop.txt" with ".ini" becomes "Shop.ini".
    const std::pair<const QString*, const char*> open[] = {
        {&m_snapshot, "catalogue snapshot"},
        {&m_descriptionFile, "description file"},
        {&m_styleSheet, "style sheet"},
    };
    for (const auto& [file, what] : open)
        if (dox::sameFile(path, *file) && !dox::sameFile(path, allowed))
            throw dox::Error(QStringLiteral("\"%1\" is the open %2; it is not overwritten. "
                                            "Choose another name.")
                                 .arg(QDir::toNativeSeparators(path), QLatin1String(what)));
    return path;
}

QString OpenFiles::save(const QString& path, const QStringList& lines) const {
    // Reached for the open description file only when the caller passed it as allowed to
    // askSavePath, or got the path elsewhere.
    if (dox::sameFile(path, m_descriptionFile)) {
        const int sections = dox::mergeDescriptionPane(path, lines);
        return QStringLiteral("Updated %1 section(s) of %2.")
            .arg(sections)
            .arg(QDir::toNativeSeparators(path));
    }
    dox::writeTextLines(path, lines);
    return savedMessage(path);
}

QString OpenFiles::edit(const QString& path, const char* what,
                        const std::function<bool(const QString&)>& open, Prompter& prompter) {
    const QString file = path.trimmed();
    if (file.isEmpty())
        return QStringLiteral("No %1 is named.").arg(QLatin1String(what));
    // An empty result means the program took the file. The folder is offered only if it exists,
    // and opened only after a yes.
    if (open(file))
        return QString();
    const QString folder = QFileInfo(file).absolutePath();
    if (QFileInfo(folder).isDir() &&
        prompter.askYesNo(QStringLiteral("No program opens \"%1\". Open the folder that holds it?")
                              .arg(QDir::toNativeSeparators(file))) &&
        open(folder))
        return QStringLiteral("Opened the folder \"%1\".").arg(QDir::toNativeSeparators(folder));
    return QStringLiteral("No program opens \"%1\".").arg(QDir::toNativeSeparators(file));
}
