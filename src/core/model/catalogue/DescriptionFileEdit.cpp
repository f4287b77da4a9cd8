/*
 * Edits INI-style text as a list of lines, so that lines an edit does not name pass through
 * untouched. Saving a pane runs one way: the file becomes lines plus a shape (byte-order mark,
 * line ends, final break), the pane's lines become section edits, the edits are applied to a copy
 * of the list, and the result is joined again in the same shape. Section and key names are
 * compared case-folded, while the file's own spelling is what gets written back.
 */
#include "catalogue/DescriptionFileEdit.h"

#include "Error.h"
#include "TextFile.h"

#include <QFile>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

namespace dox {

namespace {

// The greedy group runs to the last closing bracket, so "[a]b]" names the section "a]b". Anything
// but blanks after that bracket makes the line no header.
const QRegularExpression& header() {
    static const QRegularExpression re(QStringLiteral("^\\s*\\[(.*)\\]\\s*$"));
    return re;
}

bool isComment(const QString& line) { return line.trimmed().startsWith(QLatin1Char(';')); }

} // namespace

QStringList setSectionKeys(const QStringList& lines, const QList<SectionKeys>& edits) {
    QStringList out = lines;
    // The first header line of each section, by case-folded name.
    QHash<QString, int> sections;
    for (int i = 0; i < out.size(); ++i) {
        const auto m = header().match(out.at(i));
        const QString name = m.captured(1).trimmed().toCaseFolded();
        if (m.hasMatch() && !sections.contains(name)) // a repeated section is not read
            sections.insert(name, i);
    }
    // Sorted by header line, which lets the loop below walk the file from its end. The pointers
    // refer into `edits`, which outlives both containers.
    QMap<int, const SectionKeys*> known; // by header line
    QList<const SectionKeys*> added;
    for (const SectionKeys& edit : edits) {
        const auto at = sections.constFind(edit.section.toCaseFolded());
        if (at != sections.constEnd())
            known.insert(*at, &edit);
        else
            added << &edit;
    }
    // Last section first, so that lines added to one leave the places of
    // those before it as they are.
    for (auto it = known.end(); it != known.begin();) {
        --it;
        const int start = it.key();
        int end = start + 1;
        while (end < out.size() && !header().match(out.at(end)).hasMatch())
            ++end;
        QHash<QString, int> keyLines; // case-folded key -> its first line
        // Starts at the header, so a section without keys gets its new ones directly below the
        // header.
        int lastKey = start;
        for (int i = start + 1; i < end; ++i) {
            const QString& line = out.at(i);
            const int eq = int(line.indexOf(QLatin1Char('=')));
            if (eq < 0 || isComment(line))
                continue;
            // Comments and blank lines do not move it, so new keys land above the blank line that
            // parts this section from the next.
            lastKey = i;
            const QString key = line.left(eq).trimmed().toCaseFolded();
            if (!keyLines.contains(key))
                keyLines.insert(key, i);
        }
        for (const auto& [key, value] : it.value()->keys) {
            const auto found = keyLines.constFind(key.trimmed().toCaseFolded());
            if (found != keyLines.constEnd()) {
                const QString& line = out.at(*found);
                // Keeps the line up to its "=" as written: "Note = old" set to "new" becomes "Note
                // =new".
                out[*found] = line.left(line.indexOf(QLatin1Char('=')) + 1) + value;
            } else {
                out.insert(++lastKey, key + QLatin1Char('=') + value);
                // Recorded too, so a key the edit holds twice changes the line just added instead
                // of adding a second one.
                keyLines.insert(key.trimmed().toCaseFolded(), lastKey);
            }
        }
    }
    for (const SectionKeys* edit : added) {
        if (!out.isEmpty() && !out.last().trimmed().isEmpty())
            out << QString();
        out += edit->newLines;
    }
    return out;
}

QStringList removeEntries(const QStringList& lines, const QList<std::pair<QString, QString>>& entries) {
    QSet<QString> sections;               // case-folded
    QSet<std::pair<QString, QString>> keys; // case-folded section, key
    for (const auto& [section, key] : entries) {
        if (key.isEmpty())
            sections.insert(section.trimmed().toCaseFolded());
        else
            keys.insert({section.trimmed().toCaseFolded(), key.trimmed().toCaseFolded()});
    }
    QStringList out;
    // Empty until the first header, so keys above it match only entries whose section is blank.
    QString current; // the section the line is in, case-folded
    bool dropping = false;
    for (const QString& line : lines) {
        const auto m = header().match(line);
        if (m.hasMatch()) {
            current = m.captured(1).trimmed().toCaseFolded();
            // Set anew at each header, so repeated sections of a name are reached too, unlike in
            // setSectionKeys.
            dropping = sections.contains(current);
            if (!dropping)
                out << line;
            continue;
        }
        const int eq = int(line.indexOf(QLatin1Char('=')));
        const bool key = eq >= 0 && !isComment(line);
        // Only key lines go. What stays of a removed section then follows on from the section
        // before it.
        if (key && (dropping || keys.contains({current, line.left(eq).trimmed().toCaseFolded()})))
            continue;
        out << line;
    }
    return out;
}

QStringList readLinesWithShape(const QString& path, TextShape& shape) {
    shape = TextShape();
    QFile f(path);
    if (!f.exists())
        return {};
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Cannot open file \"%1\". %2").arg(path, f.errorString()));
    const QByteArray bytes = f.readAll();
    shape.bom = bytes.startsWith("\xEF\xBB\xBF");
    QString text = QString::fromUtf8(shape.bom ? bytes.mid(3) : bytes);
    // A single CR LF makes the whole text count as CR LF, and so does a text with no line break at
    // all.
    shape.crlf = text.contains(QStringLiteral("\r\n")) || !text.contains(QLatin1Char('\n'));
    shape.finalBreak = text.endsWith(QLatin1Char('\n'));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // The final break lives in the shape, not as an empty last line: "a\nb\n" gives the two lines
    // "a" and "b".
    if (shape.finalBreak)
        text.chop(1);
    // Splitting an empty text would give one empty line, so that case returns none; a file holding
    // just one break still gives its one empty line.
    return text.isEmpty() && !shape.finalBreak ? QStringList() : text.split(QLatin1Char('\n'));
}

void writeLinesWithShape(const QString& path, const QStringList& lines, const TextShape& shape) {
    const QString breakText = shape.crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QString text = lines.join(breakText);
    if (shape.finalBreak)
        text += breakText;
    writeFileWhole(path, (shape.bom ? QByteArray("\xEF\xBB\xBF") : QByteArray()) + text.toUtf8());
}

QList<SectionKeys> paneSections(const QStringList& pane) {
    QList<SectionKeys> sections;
    for (const QString& line : pane) {
        const auto m = header().match(line);
        if (m.hasMatch()) {
            sections.append({m.captured(1).trimmed(), {}, {line}});
            continue;
        }
        // Lines above the first header have no section to go to, and comments are not carried
        // over, so neither reaches the file.
        if (sections.isEmpty() || isComment(line))
            continue;
        SectionKeys& section = sections.last();
        const int eq = int(line.indexOf(QLatin1Char('=')));
        // Splits at the first "=" and keeps the rest as it stands: "Note=a=b" gives the value
        // "a=b".
        if (eq >= 0)
            section.keys.append({line.left(eq), line.mid(eq + 1)});
        if (!line.trimmed().isEmpty())
            section.newLines << line;
    }
    return sections;
}

int mergeDescriptionPane(const QString& path, const QStringList& pane) {
    TextShape shape;
    const QStringList lines = readLinesWithShape(path, shape);
    const QList<SectionKeys> sections = paneSections(pane);
    writeLinesWithShape(path, setSectionKeys(lines, sections), shape);
    return int(sections.size());
}

} // namespace dox
