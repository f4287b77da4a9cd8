#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <utility>

class QSaveFile;

namespace dox {

// Text files the program reads and writes: UTF-8 without byte-order mark,
// lines separated by CR LF.  Reading accepts LF or CR LF and drops a BOM.
QStringList readTextLines(const QString& path);

// Writes the bytes to a temporary file in the same folder that then
// replaces `path`, so a failure never leaves a half-written file; throws
// Error when that fails.
void writeFileWhole(const QString& path, const QByteArray& bytes);

// The path with the extension of its file name (if any) replaced by
// `extension` (with its dot): report.htm -> report.html, report -> report.html.
QString withExtension(const QString& path, const QString& extension);

// Whether the two paths name the same file, however they spell them
// (relative, "..", symbolic links).
bool sameFile(const QString& a, const QString& b);

enum class FinalBreak { No, Yes };

// Writes the lines joined by CR LF; throws Error when the file cannot be
// written.  FinalBreak::Yes also ends the last line with CR LF.
void writeTextLines(const QString& path, const QStringList& lines,
                    FinalBreak finalBreak = FinalBreak::No);

// The line ends in `text` as an editor counts them: CR LF, LF or CR (a CR
// at its end counts).
qsizetype lineEndsIn(QStringView text);
qsizetype lineEndsIn(QByteArrayView text);

// Lines gathered as one UTF-8 text, joined by CR LF as writeTextLines joins
// them: a text of millions of lines is held as its bytes, not as lines.
class Utf8Lines {
public:
    // Adds the lines and empties the list.
    void take(QStringList& lines);
    // The text so far; the gathering starts again.
    QByteArray release();
    // The text since the last cut (or the start); the gathering goes on,
    // the next line joined to what was cut as to the rest.
    QByteArray cut() { return std::exchange(m_bytes, QByteArray()); }
    // How many lines were taken since the gathering started.
    qsizetype lines() const { return m_lines; }
    // How many line ends the text so far holds as an editor counts them
    // (CR LF, LF or CR; a line taken may hold some of its own).
    qsizetype lineEnds() const { return m_lineEnds; }
    // The text since the last cut, as it stands until the next take,
    // cut or release.
    QByteArrayView bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
    bool m_first = true;
    qsizetype m_lines = 0;
    qsizetype m_lineEnds = 0;
};

// A text file written in pieces as writeTextLines writes it whole: lines
// joined by CR LF, none after the last.  The file replaces `path` only on
// commit(); until then, and if it is never committed, `path` is untouched.
class LineFileWriter {
public:
    explicit LineFileWriter(const QString& path); // throws Error when it cannot be created
    ~LineFileWriter();
    LineFileWriter(const LineFileWriter&) = delete;
    LineFileWriter& operator=(const LineFileWriter&) = delete;

    void append(const QStringList& lines); // throws Error when writing fails
    void commit();                         // throws Error when it fails

private:
    std::unique_ptr<QSaveFile> m_file;
    bool m_first = true;
};

} // namespace dox
