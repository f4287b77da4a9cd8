#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

namespace dox {

// File names of a published site: safe on Linux, Windows and macOS for any
// object name, and the same from run to run.  Letters, digits, '-', '_' and
// '.' stay; every other character becomes "~" and its UTF-16 code in hex
// ("Order Items" -> "Order~0020Items"); reserved device names (CON, NUL,
// COM1, …) and names ending in '.' get a "~"; names that differ only in
// case within one folder, and very long ones, get "~" and a short hash of
// the exact name.  Keys: the names as given.
QHash<QString, QString> siteFileStems(const QStringList& names);

// The first file in the folder that no publish wrote (the folder's list
// aside); empty when there is none.
QString firstForeignFile(const QString& folder);

// Writes a site into a folder it owns: a file is rewritten only when its
// content changed, files of the previous publish that this one did not
// write are removed, and nothing else in the folder is touched.  The
// folder's list of published files is kept in ".doxtera-publish".
class SiteWriter {
public:
    // Throws Error when the folder holds files no publish wrote, unless
    // `force`.
    SiteWriter(const QString& folder, bool force);
    // Files written but never put in place are removed.
    ~SiteWriter();
    SiteWriter(const SiteWriter&) = delete;
    SiteWriter& operator=(const SiteWriter&) = delete;

    // `relativePath` uses '/'; its folders are made.  Throws Error.
    void write(const QString& relativePath, const QByteArray& content);
    // Puts the files written in place (all synced to disk first, at once,
    // then each renamed over its old one: whole or not at all), removes
    // what the previous publish wrote and this one did not, and writes the
    // new list.  A publish stopped half way removes nothing and lists both,
    // so the next publish finds no file it did not write.
    void finish(bool complete = true);

    QStringList written, unchanged, removed; // relative paths

private:
    void putInPlace();

    QString m_folder;
    QSet<QString> m_previous, m_now;
    QStringList m_pending; // absolute paths written beside their places
};

} // namespace dox
