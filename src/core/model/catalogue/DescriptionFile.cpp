/*
 * Parses INI-style description text into hashes for lookup and an ordered list that keeps the
 * file's spelling, and composes lines in the same format. Section and key lookups go through
 * refresh(), which parses again only when the file's time or size differs from the last call.
 * Descriptions are then resolved in order: file value, cached database text and, for members, a
 * callback whose result feeds the cache.
 */
#include "DescriptionFile.h"

#include "catalogue/VirtualRelations.h"

#include <QFile>
#include <QFileInfo>

namespace dox {

namespace {

QString unquoted(QString value) {
    // Needs two characters: a lone quote would otherwise match itself as both opening and closing
    // mark and be lost. Mixed marks such as "a' stay as they are.
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == QLatin1Char('"') || first == QLatin1Char('\'')) && value.back() == first)
            value = value.mid(1, value.size() - 2);
    }
    return value;
}

} // namespace

DescFile::DescFile(QString path) : m_path(std::move(path)) {}

void DescFile::refresh() const {
    const QFileInfo info(m_path);
    const QDateTime modified = info.exists() ? info.lastModified() : QDateTime();
    const qint64 size = info.exists() ? info.size() : -1;
    // A missing file is recorded as an invalid time with size -1. The optional is empty until the
    // first call, so that call gets past this test even when no file exists.
    if (m_modified && *m_modified == modified && m_size == size)
        return;
    // Both stamps were taken before the read, so a change made while reading differs from them at
    // the next lookup.
    m_modified = modified;
    m_size = size;
    m_sections.clear();
    m_order.clear();
    m_at.clear();

    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return; // unreadable: no sections
    QString text = QString::fromUtf8(file.readAll());
    // trimmed() does not remove a byte order mark; left in place, it would keep a "[" on the first
    // line from being recognised.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);

    QString current;      // the section being read, lower-cased
    bool reading = false; // false before the first section and in a repeated one
    // The views point into `text`, which must stay unchanged during the loop. trimmed() also drops
    // the CR of a CR LF ending.
    for (QStringView raw : QStringView(text).split(QLatin1Char('\n'))) {
        const QStringView line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            const int close = line.indexOf(QLatin1Char(']'));
            // A header without "]" is skipped and the section above it stays open.
            if (close < 0)
                continue;
            const QString name = line.mid(1, close - 1).trimmed().toString().toLower();
            reading = !m_sections.contains(name);
            if (reading) {
                m_sections.insert(name, Section());
                // Taken before the append, so the size is the index the new entry is about to get.
                m_at.insert(name, m_order.size());
                m_order.append({line.mid(1, close - 1).trimmed().toString(), {}});
            }
            current = name;
            continue;
        }
        // The first "=" splits the line: "a=b=c" gives key "a" with value "b=c".
        const int eq = line.indexOf(QLatin1Char('='));
        if (!reading || eq < 0)
            continue;
        Section& section = m_sections[current];
        const QStringView spelt = line.left(eq).trimmed();
        const QString key = spelt.toString().toLower();
        // A first occurrence with an empty value also blocks later ones, so the key then reads as
        // absent.
        if (!section.contains(key)) {
            section.insert(key, unquoted(line.mid(eq + 1).trimmed().toString()));
            // last() is the current section, because `reading` is true only after that section's
            // own append.
            m_order.last().keys.append({spelt.toString(), section.value(key)});
        }
    }
}

QString DescFile::value(const QString& section, const QString& key) const {
    refresh();
    return m_sections.value(section.toLower()).value(key.toLower());
}

bool DescFile::hasSection(const QString& name) const {
    refresh();
    // A header without keys counts as no section; one key is enough, even with an empty value.
    return !m_sections.value(name.toLower()).isEmpty();
}

QList<DescFile::Entries> DescFile::sections() const {
    refresh();
    QList<Entries> out;
    for (const Entries& e : m_order)
        if (!e.keys.isEmpty())
            out << e;
    return out;
}

DescFile::Entries DescFile::section(const QString& name) const {
    refresh();
    const auto at = m_at.constFind(name.toLower());
    // A section that is not found comes back under the name as asked, a found one under the file's
    // spelling.
    return at == m_at.cend() ? Entries{name, {}} : m_order.at(*at);
}

namespace {

// Blanks at the ends would be trimmed on reading, and a line break would split the name over two
// lines.
bool holdable(const QString& name) {
    return !name.isEmpty() && name == name.trimmed() && !name.contains(QLatin1Char('\n')) &&
           !name.contains(QLatin1Char('\r'));
}

} // namespace

bool fileCanHoldKey(const QString& name) {
    return holdable(name) && !name.contains(QLatin1Char('=')) &&
           !name.startsWith(QLatin1Char(';')) && !name.startsWith(QLatin1Char('['));
}

bool fileCanHoldSection(const QString& name) {
    // The parser ends a name at the first "]", so "a]b" would read back as "a".
    return holdable(name) && !name.contains(QLatin1Char(']'));
}

QString memberLine(const QString& name, const QString& value) {
    if (fileCanHoldKey(name))
        return name + QLatin1Char('=') + value;
    QString shown = name;
    // CR LF goes first, so that a pair becomes one mark and not two.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\\n"))
        .replace(QLatin1Char('\r'), QStringLiteral("\\n"))
        .replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    return QStringLiteral("; \"%1\" cannot be a key of this file: %2").arg(shown, value);
}

QString fileValue(const QString& value) {
    // A value such as 'a' is written as "'a'", and unquoted() then removes only the outer pair.
    const bool quoted = value.size() >= 2 && value.front() == value.back() &&
                        (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\''));
    return quoted || value != value.trimmed() ? QLatin1Char('"') + value + QLatin1Char('"') : value;
}

std::unique_ptr<DescFile> OpenDescFile(const QString& path) {
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return nullptr;
    return std::make_unique<DescFile>(path);
}

QString ReadDesc(const DescFile* tmp, const QString& section, const QString& key,
                 const QString& defaultValue) {
    const QString value = tmp ? tmp->value(section, key) : QString();
    return value.isEmpty() ? defaultValue : value;
}

void WriteDescSection(QStringList& lines, const QString& name, const QString& description,
                      const DescFile* tmp, bool ticked) {
    lines << QStringLiteral("[%1]").arg(name) << QStringLiteral("_Description=") + description;
    for (const char* key : {"_Note", "_Scope", "_FootNote"})
        lines << QLatin1String(key) + QLatin1Char('=') + ReadDesc(tmp, name, QLatin1String(key));
    lines << QStringLiteral("_Checked=") +
                 (ticked ? QStringLiteral("1")
                         : ReadDesc(tmp, name, QStringLiteral("_Checked"), QStringLiteral("0")));
    // Values lost their enclosing quotes when read, so fileValue() puts back those they need.
    if (tmp)
        for (const auto& [key, value] : tmp->section(name).keys)
            if (isRelationKey(key))
                lines << key + QLatin1Char('=') + fileValue(value);
}

DescriptionCache::DescriptionCache(std::initializer_list<QString> lines) {
    for (const QString& line : lines) {
        const int eq = line.indexOf(QLatin1Char('='));
        append(line.left(eq), line.mid(eq + 1));
    }
}

void DescriptionCache::append(const QString& name, const QString& value) {
    const QString key = name.toCaseFolded();
    // The offset skips the name and its "=": a first entry "Orders" with "Sales" stores {0, 7},
    // and mid(7) of "Orders=Sales" is "Sales". Later duplicates still join m_lines but are not
    // indexed.
    if (!m_first.contains(key)) // a later entry never shadows the first
        m_first.insert(key, {int(m_lines.size()), int(name.size()) + 1});
    m_lines << name + QLatin1Char('=') + value;
}

std::optional<QString> DescriptionCache::find(const QString& name) const {
    const auto it = m_first.constFind(name.toCaseFolded());
    if (it == m_first.constEnd())
        return std::nullopt;
    // An entry with an empty value gives an empty text, not nullopt, so callers can tell it from
    // an unknown name.
    return m_lines.at(it->first).mid(it->second);
}

void DescriptionCache::clear() {
    m_lines.clear();
    m_first.clear();
}

QString objectDescription(const DescFile* tmp, const DescriptionCache& dl, const QString& object) {
    return resolvedDescription(ReadDesc(tmp, object, QStringLiteral("_Description")),
                               [&] { return dl.find(object).value_or(QString()); });
}

QString memberDescription(const DescFile* tmp, DescriptionCache& dl, bool FDA, const QString& object,
                          const QString& member, const std::function<QString()>& fromDatabase) {
    const QString fromFile = ReadDesc(tmp, object, member);
    if (!FDA) // nothing of the database's yet
        return fromFile;
    return resolvedDescription(fromFile, [&] {
        const QString name = object + QLatin1Char('.') + member;
        if (const auto cached = dl.find(name))
            return *cached;
        const QString found = fromDatabase();
        // An empty answer is not cached, so the next call for this member asks the database again.
        if (!found.isEmpty())
            dl.append(name, found);
        return found;
    });
}

} // namespace dox
