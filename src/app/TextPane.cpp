#include "TextPane.h"

#include <Qsci/qscilexerhtml.h>
#include <Qsci/qscilexerpascal.h>
#include <Qsci/qscilexerproperties.h>
#include <Qsci/qscilexersql.h>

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
}

void TextPane::fitGutter() {
    const int digits = QString::number(qMax(1, lines())).size();
    setMarginWidth(0, QString(digits + 1, QLatin1Char('0')));
}

bool TextPane::SearchText(const QString& text) {
    if (text.isEmpty())
        return false;
    return findFirst(text, /*re=*/false, /*cs=*/false, /*wo=*/false, /*wrap=*/false,
                     /*forward=*/true, /*line=*/0, /*index=*/0, /*show=*/true);
}

QStringList TextPane::lineList() const {
    QString all = text();
    if (all.isEmpty())
        return {};
    all.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return all.split(QLatin1Char('\n'));
}

void TextPane::setUtf8Text(const QByteArray& text) {
    const bool readOnly = isReadOnly();
    setReadOnly(false);
    SendScintilla(SCI_SETUNDOCOLLECTION, 0UL);
    SendScintilla(SCI_SETTEXT, text.constData()); // a QByteArray ends with a 0
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    SendScintilla(SCI_SETUNDOCOLLECTION, 1UL);
    setReadOnly(readOnly);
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

bool TextPane::fillPanes(const QList<TextPane*>& panes, const QList<QByteArray>& texts,
                         const std::function<bool()>& alive) {
    // A document no editor shows takes a text in pieces in time that grows
    // with the text; an editor's own document takes it in time that grows
    // with its square.
    constexpr qsizetype piece = 1 << 20;
    QList<std::pair<TextPane*, void*>> documents;
    bool going = true;
    for (qsizetype i = 0; i < panes.size(); ++i) {
        TextPane* pane = panes.at(i);
        const QByteArray& text = texts.at(i);
        pane->clear();
        auto* loader = reinterpret_cast<ScintillaLoader*>(
            pane->SendScintilla(SCI_CREATELOADER, static_cast<unsigned long>(text.size()), 0L));
        int status = loader ? 0 : -1;
        for (qsizetype at = 0; going && status == 0 && at < text.size(); at += piece) {
            status = loader->AddData(text.constData() + at, qMin(piece, text.size() - at));
            going = alive();
        }
        if (going && status == 0) {
            documents.append({pane, loader->ConvertToDocument()});
            continue;
        }
        if (loader)
            loader->Release();
        if (going) // the text goes in as setText puts it
            pane->setUtf8Text(text);
    }
    if (!going) { // Cancel: the panes stay empty
        for (const auto& [pane, document] : documents)
            pane->SendScintilla(SCI_RELEASEDOCUMENT, 0UL, document);
        return false;
    }
    for (const auto& [pane, document] : documents)
        pane->showDocument(document);
    return true;
}

void TextPane::showDocument(void* document) {
    const bool readOnly = isReadOnly();
    SendScintilla(SCI_SETDOCPOINTER, 0UL, document);
    SendScintilla(SCI_RELEASEDOCUMENT, 0UL, document); // the editor's own now
    // A document keeps its code page, line ends, undo and lexer of its own.
    setUtf8(true);
    setEolMode(EolWindows);
    SendScintilla(SCI_SETUNDOCOLLECTION, 1UL);
    m_colourLater = true;
    setLexer(lexer());
    m_colourLater = false;
    setFolding(NoFoldStyle);
    setReadOnly(readOnly);
    emit linesChanged();
    emit textChanged();
}

void TextPane::recolor(int start, int end) {
    if (!m_colourLater)
        QsciScintilla::recolor(start, end);
}

QByteArray TextPane::utf8() const {
    return QByteArray::fromRawData(
        reinterpret_cast<const char*>(SendScintilla(SCI_GETCHARACTERPOINTER)), length());
}

QString TextPane::statusText() const {
    int line = 0, column = 0;
    getCursorPosition(&line, &column);
    return QStringLiteral("Line: %1:  Col: %2   Lines: %3")
        .arg(line + 1)
        .arg(column + 1)
        .arg(length() == 0 ? 0 : lines());
}
