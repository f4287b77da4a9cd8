/*
 * Turns object names into file names and writes a folder of files so that a rerun replaces just
 * those that differ. The SiteWriter constructor reads the list left by the previous publish and
 * clears leftovers; write compares content and puts a changed file beside its place under a
 * pending name; finish renames the pending files, deletes what was listed before but not written
 * now, and stores the new list. That deletion compares m_previous with m_now, so every file of the
 * site has to pass through write before finish is called.
 */
#include "publish/SiteFiles.h"

#include "Error.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace dox {

namespace {

const QString kManifest = QStringLiteral(".doxtera-publish");
// A page written but not yet in place: its name and this.
const QString kPending = QStringLiteral("~new");

// The name is hashed with its case intact, which is what lets siteFileStems tell "Orders" from
// "orders".
QString shortHash(const QString& name) {
    return QString::fromLatin1(
        QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha1).toHex().left(8));
}

// A "~" in the name is escaped too, as "~007e", so it can't be mistaken for the start of an
// escape. An empty name becomes "~".
QString safeStem(const QString& name) {
    QString out;
    for (const QChar ch : name) {
        const char16_t u = ch.unicode();
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
            u == '-' || u == '_' || u == '.')
            out += ch;
        else
            out += QStringLiteral("~%1").arg(int(u), 4, 16, QLatin1Char('0'));
    }
    static const QRegularExpression reserved(
        QStringLiteral("^(con|prn|aux|nul|com[0-9]|lpt[0-9])(\\..*)?$"),
        QRegularExpression::CaseInsensitiveOption);
    if (out.isEmpty() || out.endsWith(QLatin1Char('.')) || out.startsWith(QLatin1Char('.')) ||
        reserved.match(out).hasMatch())
        out += QLatin1Char('~');
    // The result has 80 + 1 + 8 = 89 characters. The hash covers the whole name, so long names
    // that share their first 80 characters still part. The limit applies after escaping: 21 spaces
    // already make 105 characters.
    if (out.size() > 100)
        out = out.left(80) + QLatin1Char('~') + shortHash(name);
    return out;
}

// A folder without a list gives an empty set, so firstForeignFile then takes any file that is not
// pending for a foreign one.
QSet<QString> publishedFiles(const QDir& dir) {
    QSet<QString> out;
    QFile manifest(dir.filePath(kManifest));
    if (manifest.open(QIODevice::ReadOnly))
        for (const QString& line : QString::fromUtf8(manifest.readAll()).split(QLatin1Char('\n')))
            if (!line.trimmed().isEmpty())
                out.insert(line.trimmed());
    return out;
}

} // namespace

QString firstForeignFile(const QString& folder) {
    const QDir dir(QDir(folder).absolutePath());
    const QSet<QString> published = publishedFiles(dir);
    // The walk is not sorted, so which foreign file is named first can vary. Paths are made
    // relative to the folder to match the form used in the list.
    for (QDirIterator it(dir.path(), QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
         it.hasNext();) {
        const QString path = dir.relativeFilePath(it.next());
        if (path != kManifest && !published.contains(path) && !path.endsWith(kPending))
            return path;
    }
    return QString();
}

QHash<QString, QString> siteFileStems(const QStringList& names) {
    QHash<QString, QString> stems;
    QHash<QString, int> folded;
    for (const QString& n : names) {
        const QString stem = safeStem(n);
        stems.insert(n, stem);
        ++folded[stem.toLower()];
    }
    // A second pass, once all stems are counted: each member of a clash gets its hash, not just
    // the later ones, so the result does not depend on the order of the names.
    for (auto it = stems.begin(); it != stems.end(); ++it)
        if (folded.value(it->toLower()) > 1)
            *it += QLatin1Char('~') + shortHash(it.key());
    return stems;
}

SiteWriter::SiteWriter(const QString& folder, bool force) : m_folder(QDir(folder).absolutePath()) {
    QDir dir(m_folder);
    if (!dir.exists() && !QDir().mkpath(folder))
        throw Error(QStringLiteral("Cannot create folder \"%1\".").arg(folder));
    // Read under force as well, because finish needs it to know what to remove.
    m_previous = publishedFiles(dir);
    // What a publish stopped by a crash left before putting it in place.
    for (QDirIterator it(m_folder, {QLatin1Char('*') + kPending}, QDir::Files | QDir::Hidden,
                         QDirIterator::Subdirectories);
         it.hasNext();)
        QFile::remove(it.next());
    if (force)
        return;
    const QString foreign = firstForeignFile(m_folder);
    if (!foreign.isEmpty())
        throw Error(QStringLiteral("The folder \"%1\" holds files that no publish wrote (\"%2\"); "
                                   "choose an empty folder, or use --force to publish beside them.")
                        .arg(QDir::toNativeSeparators(folder), foreign));
}

void SiteWriter::write(const QString& relativePath, const QByteArray& content) {
    // Noted before the comparison, so that an unchanged page counts as part of this publish and
    // finish keeps it.
    m_now.insert(relativePath);
    const QString path = QDir(m_folder).filePath(relativePath);
    QFile old(path);
    if (old.open(QIODevice::ReadOnly) && old.size() == content.size() && old.readAll() == content) {
        unchanged << relativePath;
        return;
    }
    old.close();
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Beside its place first; all of them go to disk at once and then into
    // place (finish): each file whole or not at all, without a wait for
    // the disk per file.
    QFile file(path + kPending);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size() ||
        !file.flush())
        throw Error(QStringLiteral("Cannot write \"%1\". %2").arg(path, file.errorString()));
    // Queued only once the content is fully written and flushed. A path may be queued once per
    // batch, as the rename uses up its pending file.
    m_pending << path;
    written << relativePath;
}

SiteWriter::~SiteWriter() {
    // After a rename that failed half way the list still holds paths already in place; their
    // pending files are gone, so removing them does nothing.
    for (const QString& path : std::as_const(m_pending)) // never put in place
        QFile::remove(path + kPending);
}

void SiteWriter::putInPlace() {
    if (m_pending.isEmpty())
        return;
#ifdef Q_OS_LINUX
    // One sync of the file system instead of one per file.
    const int fd = ::open(QFile::encodeName(m_folder).constData(), O_RDONLY | O_DIRECTORY);
    const bool synced = fd >= 0 && ::syncfs(fd) == 0;
    if (fd >= 0)
        ::close(fd);
#else
    const bool synced = false;
#endif
    // The content must reach the disk before the rename, or a crash could leave the final name on
    // an incomplete file. Where the single sync failed or does not exist, each file is synced
    // here.
    for (const QString& path : std::as_const(m_pending)) {
        if (!synced) { // each file to disk on its own
            QFile pending(path + kPending);
            if (!pending.open(QIODevice::ReadWrite) || ::fsync(pending.handle()) != 0)
                throw Error(QStringLiteral("Cannot write \"%1\". %2").arg(path, pending.errorString()));
        }
        if (::rename(QFile::encodeName(path + kPending).constData(), QFile::encodeName(path).constData()) != 0)
            throw Error(QStringLiteral("Cannot write \"%1\". %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    }
    m_pending.clear();
}

void SiteWriter::finish(bool complete) {
    putInPlace();
    QDir dir(m_folder);
    // With the previous paths merged in, the loop below finds nothing to remove.
    if (!complete)
        m_now.unite(m_previous);
    QStringList gone(m_previous.cbegin(), m_previous.cend());
    gone.sort();
    for (const QString& path : gone)
        // Only paths inside the folder: the list is a file anyone may edit.
        if (!m_now.contains(path) && !path.contains(QLatin1String("..")) &&
            !QDir::isAbsolutePath(path) && QFile::remove(dir.filePath(path))) {
            removed << path;
            const QString folder = QFileInfo(path).path();
            // "." is the site folder itself. For "a/b/x.html" rmpath tries "a/b" and then "a".
            if (folder != QLatin1String("."))
                dir.rmpath(folder); // only when empty
        }
    // Taken before write adds the list's own name to m_now, so the list does not name itself.
    // Sorting gives equal sets equal bytes, which lets write leave the list unchanged.
    QStringList list(m_now.cbegin(), m_now.cend());
    list.sort();
    write(kManifest, (list.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    putInPlace();
    // The list itself is no page.
    written.removeAll(kManifest);
    unchanged.removeAll(kManifest);
}

} // namespace dox
