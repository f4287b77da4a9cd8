#include "TextPane.h"

#include <Qsci/qscilexerhtml.h>
#include <Qsci/qscilexerpascal.h>
#include <Qsci/qscilexerproperties.h>
#include <Qsci/qscilexersql.h>

#include "OneShot.h"
#include "TextFile.h"

#include <QScopedValueRollback>
#include <cstring>
#include <utility>

namespace {

// SQL colouring with the keyword set of the InterBase 6 dialect.
class InterBase6Lexer : public QsciLexerSQL {
public:
    using QsciLexerSQL::QsciLexerSQL;
    const char* keywords(int set) const override {
        if (set == 1)
            return "action active add admin after all alter and any as asc ascending at auto "
                   "autoddl avg based basename base_name before begin between blob blobedit "
                   "buffer by cache cascade cast char character character_length char_length "
                   "check check_point_len check_point_length close collate collation column "
                   "commit committed compiletime computed conditional connect constraint "
                   "containing continue count create cstring current current_date current_time "
                   "current_timestamp cursor database date day db_key debug dec decimal declare "
                   "default delete desc descending describe descriptor disconnect display "
                   "distinct do domain double drop echo edit else end entry_point escape event "
                   "exception execute exists exit extern external extract fetch file filter "
                   "float for foreign found free_it from full function gdscode generator gen_id "
                   "global goto grant group group_commit_wait group_commit_wait_time having help "
                   "hour if immediate in inactive index indicator init inner input input_type "
                   "insert int integer into is isolation isql join key lc_messages lc_type left "
                   "length lev level like logfile log_buffer_size log_buf_size long manual max "
                   "maximum maximum_segment max_segment merge message min minimum minute "
                   "module_name month names national natural nchar no noauto not null numeric "
                   "num_log_bufs num_log_buffers octet_length of on only open option or order "
                   "outer output output_type overflow page pagelength pages page_size parameter "
                   "password plan position post_event precision prepare primary privileges "
                   "procedure protected public quit raw_partitions read real record_version "
                   "references release reserv reserving restrict retain return "
                   "returning_values returns revoke right role rollback runtime schema second "
                   "segment select set shadow shared shell show singular size smallint snapshot "
                   "some sort sqlcode sqlerror sqlwarning stability starting starts statement "
                   "static statistics sub_type sum suspend table terminator then time timestamp "
                   "to transaction translate translation trigger trim type uncommitted union "
                   "unique update upper user using value values varchar variable varying version "
                   "view wait weekday when whenever where while with work write year yearday";
        return QsciLexerSQL::keywords(set);
    }
};

QFont textFont() {
    QFont f(QStringLiteral("Consolas"), 8);
    f.setStyleHint(QFont::Monospace);
    f.setHintingPreference(QFont::PreferFullHinting); // ClearType-like rendering
    return f;
}

QFont gutterFont() {
    QFont f(QStringLiteral("Courier New"), 8);
    f.setStyleHint(QFont::TypeWriter);
    return f;
}

QsciLexer* makeLexer(TextPane::Kind kind, QObject* parent) {
    switch (kind) {
    case TextPane::Kind::Html:
        return new QsciLexerHTML(parent);
    case TextPane::Kind::Ini: {
        auto* lexer = new QsciLexerProperties(parent);
        lexer->setColor(Qt::blue, QsciLexerProperties::Section);
        return lexer;
    }
    case TextPane::Kind::Pascal: {
        auto* lexer = new QsciLexerPascal(parent);
        const QColor olive(128, 128, 0), teal(0, 128, 128), navy(0, 0, 128);
        for (int style : {QsciLexerPascal::Comment, QsciLexerPascal::CommentParenthesis,
                          QsciLexerPascal::CommentLine})
            lexer->setColor(olive, style);
        for (int style : {QsciLexerPascal::PreProcessor, QsciLexerPascal::PreProcessorParenthesis})
            lexer->setColor(teal, style);
        lexer->setColor(navy, QsciLexerPascal::Keyword);
        for (int style : {QsciLexerPascal::SingleQuotedString, QsciLexerPascal::Character,
                          QsciLexerPascal::UnclosedString})
            lexer->setColor(Qt::red, style);
        return lexer;
    }
    case TextPane::Kind::Sql:
        return new InterBase6Lexer(parent);
    }
    return nullptr;
}

struct PaneColours {
    QColor background;
    QColor edge;
};

PaneColours coloursOf(TextPane::Kind kind) {
    switch (kind) {
    case TextPane::Kind::Html:
        return {TextPane::windowColour(), TextPane::windowColour()};
    case TextPane::Kind::Ini:
        return {TextPane::cream(), TextPane::cream()};
    case TextPane::Kind::Pascal:
    case TextPane::Kind::Sql:
        return {Qt::white, TextPane::cream()};
    }
    return {};
}

} // namespace

QColor TextPane::windowColour() { return QColor(217, 228, 237); }
QColor TextPane::cream() { return QColor(255, 251, 240); }
QColor TextPane::gutterColour() { return QColor(211, 222, 228); }

TextPane::TextPane(Kind kind, QWidget* parent) : QsciScintilla(parent), m_kind(kind) {
    setUtf8(true);
    setEolMode(EolWindows);
    const PaneColours colours = coloursOf(kind);

    QsciLexer* lexer = makeLexer(kind, this);
    lexer->setDefaultFont(textFont());
    lexer->setFont(textFont());
    lexer->setDefaultPaper(colours.background);
    lexer->setPaper(colours.background);
    if (kind == Kind::Pascal)
        lexer->setPaper(Qt::blue, QsciLexerPascal::Number);
    setLexer(lexer);

    setFolding(NoFoldStyle);
    setCaretLineVisible(true);
    setCaretLineBackgroundColor(Qt::yellow);
    setEdgeMode(EdgeLine);
    setEdgeColumn(80);
    setEdgeColor(colours.edge);

    setMarginType(0, NumberMargin);
    setMarginLineNumbers(0, true);
    setMarginsFont(gutterFont());
    setMarginsBackgroundColor(gutterColour());
    for (int margin = 1; margin < 3; ++margin)
        setMarginWidth(margin, 0);
    connect(this, &QsciScintilla::linesChanged, this, &TextPane::fitGutter);
    fitGutter();
    // An edit or a text put in otherwise takes a held text's place.
    connect(this, &QsciScintilla::textChanged, this, [this] {
        if (!m_filling)
            dropHeldText();
    });
}

void TextPane::fitGutter() {
    const int digits = QString::number(qMax(1, lines())).size();
    setMarginWidth(0, QString(digits + 1, QLatin1Char('0')));
}

bool TextPane::SearchText(const QString& text) {
    if (text.isEmpty())
        return false;
    if (m_held.on) {
        whenFilled([this, text] { SearchText(text); });
        fill();
        return true;
    }
    return findFirst(text, /*re=*/false, /*cs=*/false, /*wo=*/false, /*wrap=*/false,
                     /*forward=*/true, /*line=*/0, /*index=*/0, /*show=*/true);
}

QString TextPane::text() const {
    return m_held.on ? QString::fromUtf8(m_held.bytes()) : QsciScintilla::text();
}

int TextPane::length() const {
    return m_held.on ? int(m_held.size) : QsciScintilla::length();
}

int TextPane::lines() const {
    if (!m_held.on)
        return QsciScintilla::lines();
    if (m_held.lines < 0) // counted once when not given; an empty text has one line
        m_held.lines = int(1 + dox::lineEndsIn(QByteArrayView(m_held.bytes())));
    return m_held.lines;
}

QStringList TextPane::lineList() const {
    QString all = text();
    if (all.isEmpty())
        return {};
    all.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return all.split(QLatin1Char('\n'));
}

void TextPane::setUtf8Text(const QByteArray& text) {
    dropHeldText();
    const bool readOnly = isReadOnly();
    setReadOnly(false);
    SendScintilla(SCI_SETUNDOCOLLECTION, 0UL);
    SendScintilla(SCI_SETTEXT, text.constData()); // a QByteArray ends with a 0
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    SendScintilla(SCI_SETUNDOCOLLECTION, 1UL);
    setReadOnly(readOnly);
    setModified(false);
}

// Scintilla's loader of a document that no editor shows yet (the interface
// SCI_CREATELOADER answers); QScintilla does not declare it.  Not in an
// unnamed namespace: the objects are Scintilla's, of classes the compiler
// does not see here.
class ScintillaLoader {
public:
    virtual int Release() = 0;
    virtual int AddData(const char* data, ptrdiff_t length) = 0; // 0 when it went in
    virtual void* ConvertToDocument() = 0;

protected:
    ~ScintillaLoader() = default;
};

struct TextPane::Load {
    Held held;       // what the pane held
    QByteArray text; // unpacked by the load
    ScintillaLoader* loader = nullptr;
    int status = 0; // 0 once the text went in
    bool dropped = false; // the pane was given another text meanwhile
};

struct TextPane::Pack {
    QByteArray plain, packed;
};

void TextPane::holdText(QByteArray utf8, int lines) {
    clear();
    m_held.plain = std::move(utf8);
    m_held.size = m_held.plain.size();
    if (!hold(lines))
        return;
    // A text the pane alone holds is kept compressed until it goes in (a
    // run's texts shrink tens of times); a text shared (the page's, with
    // the preview) would only be kept twice.
    if (m_held.plain.isDetached())
        packHeldText();
}

void TextPane::holdPackedText(QList<QByteArray> pieces, qsizetype size, int lines) {
    clear();
    m_held.pieces = std::move(pieces);
    m_held.size = size;
    hold(lines);
}

bool TextPane::hold(int lines) {
    setModified(false);
    m_held.lines = lines;
    m_held.on = true;
    if (isVisible()) {
        fill();
        return false;
    }
    const QScopedValueRollback<bool> holding(m_filling, true);
    emit textChanged(); // the status line tells the held text's lines
    return true;
}

QByteArray TextPane::packed(const QByteArray& piece) { return qCompress(piece, 1); }

QByteArray TextPane::unpacked(const QList<QByteArray>& pieces, qsizetype size) {
    QByteArray text;
    text.reserve(size);
    for (const QByteArray& piece : pieces)
        text += qUncompress(piece);
    return text;
}

void TextPane::packHeldText() {
    if (!m_held.on || m_held.packed() || m_pack || m_load || m_held.size < kPackFrom)
        return;
    auto packing = std::make_shared<Pack>();
    packing->plain = m_held.plain;
    m_pack = packing;
    whenDone(startOneShot([packing] { packing->packed = packed(packing->plain); }), this, [this, packing] {
        if (m_pack == packing && m_held.on && !m_held.packed() && !m_load) {
            m_held.pieces = {packing->packed};
            m_held.plain = QByteArray();
        }
        if (m_pack == packing)
            m_pack.reset();
        packing->plain = packing->packed = QByteArray();
    });
}

void TextPane::whenFilled(std::function<void()> step) {
    if (!m_held.on)
        return step();
    m_afterFill = std::move(step);
}

void TextPane::dropHeldText() {
    m_afterFill = nullptr;
    if (m_load && !m_load->dropped) { // its document is let go once it is made
        m_load->dropped = true;
        setReadOnly(m_readOnlyBeforeLoad);
        emit filling(false);
    }
    m_held = Held();
    m_pack.reset();
}

void TextPane::setText(const QString& text) {
    dropHeldText();
    QsciScintilla::setText(text);
}

void TextPane::clear() {
    dropHeldText();
    QsciScintilla::clear();
}

void TextPane::showEvent(QShowEvent* event) {
    fill();
    QsciScintilla::showEvent(event);
}

TextPane::~TextPane() {
    // A load still running touches only its own document; it ends within
    // the copy of its text.
    m_loadJob.waitForFinished();
    if (m_load && m_load->loader)
        m_load->loader->Release();
}

void TextPane::fill() {
    if (!m_held.on || m_load)
        return;
    if (m_held.size >= kLargeText)
        return fillOffThread();
    // The text goes into a document no editor shows yet: making it takes
    // time that grows with the text, where an editor's own document,
    // with its notifications and colouring, takes more.
    const QByteArray text = m_held.bytes();
    int status = 0;
    ScintillaLoader* const loader = makeDocument(text, status);
    putIn(text, loader, loader && status == 0);
}

ScintillaLoader* TextPane::makeDocument(const QByteArray& text, int& status) const {
    // One byte to spare: a text that fills its room exactly would have
    // Scintilla make the room anew.
    auto* loader = reinterpret_cast<ScintillaLoader*>(
        SendScintilla(SCI_CREATELOADER, static_cast<unsigned long>(text.size() + 1), 0L));
    if (loader)
        status = loader->AddData(text.constData(), text.size());
    return loader;
}

void TextPane::putIn(const QByteArray& text, ScintillaLoader* loader, bool loaded) {
    const auto step = std::exchange(m_afterFill, nullptr);
    dropHeldText();
    {
        const QScopedValueRollback<bool> filling(m_filling, true);
        if (loaded) {
            showDocument(loader->ConvertToDocument());
        } else {
            if (loader)
                loader->Release();
            setUtf8Text(text); // as setText puts it in
        }
    }
    if (step)
        step();
}

void TextPane::fillOffThread() {
    // Making a document of hundreds of megabytes takes seconds (most of it
    // its room for the text and the styles): it is made on the window's
    // pool, and Scintilla makes such a document without touching the
    // editor it is asked through.  Meanwhile the pane answers for the text
    // it holds and takes no edits.
    m_load = std::make_shared<Load>();
    m_load->held = m_held;
    m_readOnlyBeforeLoad = isReadOnly();
    setReadOnly(true);
    emit filling(true);
    m_loadJob = startOneShot([load = m_load, pane = this] {
        load->text = load->held.bytes();
        load->loader = pane->makeDocument(load->text, load->status);
    });
    whenDone(m_loadJob, this, [this] { loaded(); });
}

void TextPane::loaded() {
    const std::shared_ptr<Load> load = std::exchange(m_load, nullptr);
    if (!load)
        return;
    if (load->dropped) { // another text took its place
        if (load->loader)
            load->loader->Release();
        if (m_held.on && isVisible())
            fill();
        return;
    }
    setReadOnly(m_readOnlyBeforeLoad);
    emit filling(false);
    putIn(load->text, load->loader, load->loader && load->status == 0);
}

void TextPane::showDocument(void* document) {
    const bool readOnly = isReadOnly();
    SendScintilla(SCI_SETDOCPOINTER, 0UL, document);
    SendScintilla(SCI_RELEASEDOCUMENT, 0UL, document); // the editor's own now
    // A document keeps its code page, line ends, undo and lexer of its own.
    setUtf8(true);
    setEolMode(EolWindows);
    SendScintilla(SCI_SETUNDOCOLLECTION, 1UL);
    // The lexer, its keywords and properties, as setLexer gives them to a
    // document, but without clearing and colouring the whole text: the
    // lexer colours what is shown.
    if (const char* language = lexer()->lexer())
        SendScintilla(SCI_SETLEXERLANGUAGE, 0UL, language);
    else
        SendScintilla(SCI_SETLEXER, static_cast<unsigned long>(lexer()->lexerId()));
    for (int set = 0; set < 9; ++set) { // Scintilla's keyword sets 0 to 8
        const char* words = lexer()->keywords(set + 1);
        SendScintilla(SCI_SETKEYWORDS, static_cast<unsigned long>(set), words ? words : "");
    }
    lexer()->refreshProperties();
    setFolding(NoFoldStyle);
    setReadOnly(readOnly);
    setModified(false); // what the run wrote is no edit of the user's
    emit linesChanged();
    emit textChanged();
}

int TextPane::countMatches(const QString& text, qsizetype end) const {
    const QByteArray bytes = utf8();
    const QByteArrayView hay = QByteArrayView(bytes).first(end < 0 ? bytes.size() : qMin(end, bytes.size()));
    if (text.isEmpty())
        return 0;
    bool ascii = true;
    for (const QChar c : text)
        ascii = ascii && c.unicode() < 0x80;
    if (!ascii)
        return int(QString::fromUtf8(hay).count(text, Qt::CaseInsensitive));
    // The places of the first letter in either case, found by memchr, then
    // the rest compared: a tenth of a second for 230 MB.
    const QByteArray needle = text.toLatin1();
    const char lower = char(QChar::toLower(uchar(needle.at(0))));
    const char upper = char(QChar::toUpper(uchar(needle.at(0))));
    const char* const stop = hay.data() + hay.size(); // matches begin before it
    const char* const textEnd = bytes.constData() + bytes.size();
    const auto next = [stop](const char* from, char c) {
        return static_cast<const char*>(from < stop ? std::memchr(from, c, size_t(stop - from))
                                                    : nullptr);
    };
    const char* lowerAt = next(bytes.constData(), lower);
    const char* upperAt = lower == upper ? nullptr : next(bytes.constData(), upper);
    int count = 0;
    while (lowerAt || upperAt) {
        const char* at = !upperAt || (lowerAt && lowerAt < upperAt) ? lowerAt : upperAt;
        if (textEnd - at >= needle.size() &&
            qstrnicmp(at, needle.constData(), size_t(needle.size())) == 0)
            ++count;
        if (at == lowerAt)
            lowerAt = next(at + 1, lower);
        else
            upperAt = next(at + 1, upper);
    }
    return count;
}

void TextPane::withUtf8(std::function<void(const QByteArray&)> then) {
    if (!m_held.packed())
        return then(utf8());
    const QList<QByteArray> pieces = m_held.pieces;
    auto bytes = std::make_shared<QByteArray>();
    const QFuture<void> unpacking =
        startOneShot([pieces, size = m_held.size, bytes] { *bytes = unpacked(pieces, size); });
    whenDone(unpacking, this, [this, pieces, bytes, then] {
        // The pieces taken are kept meanwhile, so other pieces held now
        // are at another place.
        if (m_held.on && m_held.pieces.constData() == pieces.constData())
            then(*bytes);
    });
}

QByteArray TextPane::utf8() const {
    if (m_held.on)
        return m_held.bytes();
    return QByteArray::fromRawData(
        reinterpret_cast<const char*>(SendScintilla(SCI_GETCHARACTERPOINTER)), length());
}

QString TextPane::statusText() const {
    int line = 0, column = 0;
    getCursorPosition(&line, &column); // a held text's caret is at its start
    return QStringLiteral("Line: %1:  Col: %2   Lines: %3")
        .arg(line + 1)
        .arg(column + 1)
        .arg(length() == 0 ? 0 : lines());
}
