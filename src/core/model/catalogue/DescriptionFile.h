#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace dox {

// A description file: INI text the user edits, one section per object.
//  - ";" starts a comment line; "[name]" opens a section; "key=value" lines
//    belong to the section above them; lines before the first section and
//    lines that are none of these are passed over.
//  - Section names and keys match without regard to case; where one occurs
//    twice, the first occurrence counts (a repeated section is not read).
//  - Blanks around key and value are dropped, one pair of enclosing single or
//    double quotes is removed, values are read whole, and an empty value is
//    absent.  A section counts only with at least one key.
// Every lookup sees the file as it is on disk: it is read again whenever its
// size or modification time has changed.  A file that cannot be read has no
// sections.
class DescFile {
public:
    explicit DescFile(QString path);

    const QString& path() const { return m_path; }
    // The value, or an empty text when absent.
    QString value(const QString& section, const QString& key) const;
    bool hasSection(const QString& name) const;

    // A section as read: its name and keys as the file spells them, with
    // their values, in the file's order.
    struct Entries {
        QString section;
        QList<std::pair<QString, QString>> keys;
    };
    // Every section that counts, in the file's order.
    QList<Entries> sections() const;
    // One section as read (name matched without regard to case); none:
    // no keys.
    Entries section(const QString& name) const;

private:
    using Section = QHash<QString, QString>; // lower-cased key -> value
    void refresh() const;

    QString m_path;
    mutable std::optional<QDateTime> m_modified;
    mutable qint64 m_size = -1;
    mutable QHash<QString, Section> m_sections; // lower-cased name -> keys
    mutable QList<Entries> m_order;
    mutable QHash<QString, qsizetype> m_at; // lower-cased name -> place in m_order
};

// Whether a name reads back as itself from the file: as a key (no "=", no
// line break, no leading ";" or "[", no blanks at either end, not empty),
// or as a section name (no "]", no line break, no blanks at either end, not
// empty).
bool fileCanHoldKey(const QString& name);
bool fileCanHoldSection(const QString& name);
// The line of a member's description in a description file: "name=value",
// or, for a name the file cannot hold as a key, a comment that says so and
// keeps the text.
QString memberLine(const QString& name, const QString& value);

// A value as the file must hold it to read back as itself: in double
// quotes when it has blanks at either end or is itself enclosed in quotes.
QString fileValue(const QString& value);

// Opens the description file at `path` (taken as it is) when a file exists
// there; none otherwise.
std::unique_ptr<DescFile> OpenDescFile(const QString& path);

// One value of the open description file (none: no file open); empty
// results give the default.
QString ReadDesc(const DescFile* tmp, const QString& section, const QString& key,
                 const QString& defaultValue = QString());

// Appends an object's section as a run writes it: "[name]", its
// description, and the note, scope, foot note and check mark the open
// description file `tmp` holds for it (empty, and "_Checked=0", where it
// holds none), then the relations it holds for it, so that saving the
// section over the file loses nothing.
// With `ticked` the section says "_Checked=1" whatever the file holds (a
// run that documents the object from the command line ticks it).
void WriteDescSection(QStringList& lines, const QString& name, const QString& description,
                      const DescFile* tmp = nullptr, bool ticked = false);

// The description cache `dl`: descriptions read from the database, as
// "name=value" lines, looked up by name without regard to case; the first
// entry of a name wins.  Lookups are hashed, so a run over thousands of
// columns does not search the list for each.
class DescriptionCache {
public:
    DescriptionCache() = default;
    DescriptionCache(std::initializer_list<QString> lines); // "name=value" each

    void append(const QString& name, const QString& value);
    std::optional<QString> find(const QString& name) const;
    void clear();
    int size() const { return m_lines.size(); }
    const QStringList& lines() const { return m_lines; }

private:
    QStringList m_lines;
    QHash<QString, std::pair<int, int>> m_first; // case-folded name -> line, value offset
};

// Which description counts: the description file's, else the database's
// (`database` is asked only then).
template <class Database> QString resolvedDescription(const QString& file, const Database& database) {
    return file.isEmpty() ? QString(database()) : file;
}
inline QString resolvedDescription(const QString& file, const QString& database) {
    return resolvedDescription(file, [&database] { return database; });
}

// The description of an object: the file's "_Description", else the cache.
QString objectDescription(const DescFile* tmp, const DescriptionCache& dl, const QString& object);

// The description of a column or parameter: the file's value; else, once a
// connection has been opened (`FDA`), the cache entry "object.member"; else
// what `fromDatabase` gives, which joins the cache when it is not empty.
QString memberDescription(const DescFile* tmp, DescriptionCache& dl, bool FDA, const QString& object,
                          const QString& member, const std::function<QString()>& fromDatabase);

} // namespace dox
