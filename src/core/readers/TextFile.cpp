/*
 * Reads UTF-8 text into lines and writes lines back joined by CR LF. Files are written through
 * QSaveFile, so the target is replaced only by a successful commit. Utf8Lines gathers encoded
 * lines in memory, LineFileWriter sends them to a file batch by batch; both put the break before
 * each line but the first, so batches join up and no break follows the last line.
 */
#include "TextFile.h"

#include "Error.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringEncoder>
#include <utility>

namespace dox {

bool sameFile(const QString& a, const QString& b) {
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QFileInfo fa(a), fb(b);
    const QString ca = fa.canonicalFilePath(), cb = fb.canonicalFilePath();
    // A canonical path resolves links but is empty for a file that does not exist; then the
    // absolute paths are compared as text.
    return !ca.isEmpty() && !cb.isEmpty() ? ca == cb : fa.absoluteFilePath() == fb.absoluteFilePath();
}

QStringList readTextLines(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Cannot open file \"%1\". %2").arg(path, f.errorString()));
    QString text = QString::fromUtf8(f.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    if (text.isEmpty())
        return {};
    // A CR without an LF after it is no line end here and stays inside its line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    // A line break after the last line does not start another line.
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void writeFileWhole(const QString& path, const QByteArray& bytes) {
    QSaveFile f(path);
    // A failure at any step throws before the target is replaced, and the unfinished text is
    // discarded with `f`.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) < 0 || !f.commit())
        throw Error(QStringLiteral("Cannot create file \"%1\". %2").arg(path, f.errorString()));
}

QString withExtension(const QString& path, const QString& extension) {
    const QString suffix = QFileInfo(path).suffix();
    // Cuts the last suffix and its dot, so `extension` brings its own: "a.tar.gz" with ".html"
    // becomes "a.tar.html".
    return (suffix.isEmpty() ? path : path.left(path.size() - suffix.size() - 1)) + extension;
}

namespace {

template <class View> qsizetype countLineEnds(View text) {
    if (!text.contains(u'\n') && !text.contains(u'\r'))
        return 0;
    qsizetype ends = 0;
    // A CR counts only when no LF follows, so CR LF is one end: "a\r\nb\rc\n" has three.
    for (qsizetype at = 0; at < text.size(); ++at)
        ends += text[at] == u'\n' ||
                (text[at] == u'\r' && (at + 1 == text.size() || text[at + 1] != u'\n'));
    return ends;
}

} // namespace

qsizetype lineEndsIn(QStringView text) { return countLineEnds(text); }
qsizetype lineEndsIn(QByteArrayView text) { return countLineEnds(text); }

void Utf8Lines::take(QStringList& lines) {
    QStringEncoder encoder(QStringEncoder::Utf8);
    for (const QString& line : std::as_const(lines)) {
        // Reads m_first before the exchange below clears it: the first line has no break before it
        // to count.
        m_lineEnds += lineEndsIn(line) + (m_first ? 0 : 1);
        const qsizetype used = m_bytes.size();
        // Room for the CR LF and the encoder's upper bound, since appendToBuffer does not check
        // the space; the last resize cuts back to the bytes written.
        const qsizetype room = used + 2 + encoder.requiredSpace(line.size());
        // At least doubles the capacity, so that many short lines do not each copy the whole
        // buffer.
        if (room > m_bytes.capacity())
            m_bytes.reserve(qMax(room, 2 * m_bytes.capacity()));
        m_bytes.resize(room);
        char* out = m_bytes.data() + used;
        if (!std::exchange(m_first, false)) {
            *out++ = '\r';
            *out++ = '\n';
        }
        m_bytes.resize(encoder.appendToBuffer(out, line) - m_bytes.constData());
    }
    m_lines += lines.size();
    lines.clear();
}

QByteArray Utf8Lines::release() {
    // Back to the starting state, so the next text begins without a break.
    m_first = true;
    m_lines = 0;
    m_lineEnds = 0;
    return std::exchange(m_bytes, QByteArray());
}

LineFileWriter::LineFileWriter(const QString& path) : m_file(std::make_unique<QSaveFile>(path)) {
    if (!m_file->open(QIODevice::WriteOnly))
        throw Error(QStringLiteral("Cannot create file \"%1\". %2").arg(path, m_file->errorString()));
}

LineFileWriter::~LineFileWriter() = default; // uncommitted: discarded

void LineFileWriter::append(const QStringList& lines) {
    if (lines.isEmpty())
        return;
    QString text = lines.join(QStringLiteral("\r\n"));
    // Depends on the flag, not on the text: appending one empty line and then "a" gives "\r\na".
    if (!m_first)
        text.prepend(QStringLiteral("\r\n"));
    m_first = false;
    if (m_file->write(text.toUtf8()) < 0)
        throw Error(QStringLiteral("Cannot write file \"%1\". %2")
                        .arg(m_file->fileName(), m_file->errorString()));
}

void LineFileWriter::commit() {
    if (!m_file->commit())
        throw Error(QStringLiteral("Cannot create file \"%1\". %2")
                        .arg(m_file->fileName(), m_file->errorString()));
}

void writeTextLines(const QString& path, const QStringList& lines, FinalBreak finalBreak) {
    QString text = lines.join(QStringLiteral("\r\n"));
    // No lines give an empty file even with a final break asked for; a lone break would read back
    // as one empty line.
    if (finalBreak == FinalBreak::Yes && !lines.isEmpty())
        text += QStringLiteral("\r\n");
    writeFileWhole(path, text.toUtf8());
}

} // namespace dox
