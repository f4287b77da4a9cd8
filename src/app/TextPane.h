#pragma once

#include <Qsci/qsciscintilla.h>

#include <QFuture>
#include <functional>
#include <memory>

class ScintillaLoader;

// One editor pane of the output pages.  All four panes share this look:
// Consolas 8 pt text, a self-sizing line-number gutter, a yellow active line,
// a right-edge line, no folding, and plain-text search.
class TextPane : public QsciScintilla {
    Q_OBJECT
public:
    enum class Kind { Html, Ini, Pascal, Sql };

    explicit TextPane(Kind kind, QWidget* parent = nullptr);
    ~TextPane() override; // waits for a load under way (within a copy)

    Kind kind() const { return m_kind; }

    // Searches the whole text from its start for `text`, without regard to
    // case and taking it literally; selects the first hit and scrolls it
    // into view.  Returns false when there is none.  A pane whose text is
    // still going in searches once it is in (and answers true).
    bool SearchText(const QString& text);

    // A text the pane holds until it is first shown (its page opened) or
    // `fill` is called: a run's texts of hundreds of megabytes take an
    // editor's memory (a style byte and line data beside each byte) only
    // for the pages the user opens.  Until then the pane answers for the
    // text it holds: text(), length(), lines(), lineList(), utf8(),
    // countMatches() and statusText() read it, the editor stays empty and
    // unmodified.  Giving the pane a text otherwise (setText, clear, an
    // edit) drops it.  `lines`, when known, is the text's lines as the
    // editor counts them.
    void holdText(QByteArray utf8, int lines = -1);
    // The same for a text packed already, in pieces (each made by
    // `packed`), of `size` bytes in all.
    void holdPackedText(QList<QByteArray> pieces, qsizetype size, int lines);
    // A piece of a text as a held text keeps it (compressed).
    static QByteArray packed(const QByteArray& piece);
    // Puts a held text into the editor: coloured by its lexer, without an
    // undo step, unmodified.  Nothing when no text is held.  A text of
    // kLargeText or more goes in off the window's thread, the window alive:
    // `filling` tells before and after, and until then the pane holds the
    // text and takes no edits.
    void fill();
    bool holdsText() const { return m_held.on; }
    static constexpr qsizetype kLargeText = 16 << 20;
    // Whether a held text is kept compressed: one held packed, or one of
    // kPackFrom bytes or more that the pane alone holds, once it was packed
    // off the window's thread while the pane is not shown.
    bool holdsTextPacked() const { return m_held.packed(); }
    static constexpr qsizetype kPackFrom = 1 << 20;
    // Packs a held text of kPackFrom bytes or more, shared or not: for a
    // text whose other holders are about to let it go.
    void packHeldText();
    // Runs `step` (a jump, a search) once the editor holds the pane's text:
    // at once, or when a held text has gone in; a later step replaces one
    // still waiting, and a text given otherwise drops it.
    void whenFilled(std::function<void()> step);
    // Hands `then` the text as utf8() gives it: at once, or, for a text
    // held packed, once it is unpacked on the pool, the window free
    // meanwhile (nothing when the pane has taken another text or filled
    // its editor by then).
    void withUtf8(std::function<void(const QByteArray&)> then);
    void setText(const QString& text) override; // drops a held text
    void clear() override;                      // drops a held text

    // The text, held or in the editor, its length in bytes and its lines.
    // (QsciScintilla's own text(), length() and lines() read the editor.)
    QString text() const;
    using QsciScintilla::text; // a line's text
    int length() const;
    int lines() const;
    // The text as lines (an empty pane has none), line ends dropped.
    QStringList lineList() const;
    // Sets the text as setText does, from its UTF-8 bytes and without an
    // undo step: a text of hundreds of megabytes is not copied twice more.
    void setUtf8Text(const QByteArray& text);
    // How many times `text` begins before byte `end` of the pane's text (the
    // whole text by default), without regard to case, overlapping matches
    // counted.  Counted on the pane's own bytes where `text` is ASCII: a
    // pane of hundreds of megabytes is not converted for each keystroke.
    int countMatches(const QString& text, qsizetype end = -1) const;
    // The text as the pane holds it (UTF-8): the editor's bytes without a
    // copy, valid until the pane changes; a held text's own bytes, or a
    // packed one unpacked.
    QByteArray utf8() const;
    // The status text: caret line and column (from 1) and number of lines.
    QString statusText() const;

    static QColor windowColour();
    static QColor cream();
    static QColor gutterColour();

signals:
    // A large held text goes in (`on`), or has gone in.
    void filling(bool on);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fitGutter();
    void showDocument(void* document);
    void dropHeldText();
    void fillOffThread();
    void loaded(); // a load off the window's thread has ended
    // Shows a held text: the loader's document when it holds the text
    // (`loaded`), else the text as setText puts it in; then the step that
    // waited for it.
    void putIn(const QByteArray& text, ScintillaLoader* loader, bool loaded);
    // A document of `text` that no editor shows yet (`status` 0 when the
    // text went in); Scintilla makes it without touching this editor, so
    // any thread may ask.
    ScintillaLoader* makeDocument(const QByteArray& text, int& status) const;
    static QByteArray unpacked(const QList<QByteArray>& pieces, qsizetype size);
    // Holds what was put in m_held; false when the pane is shown and the
    // text went in at once.
    bool hold(int lines);

    // A text held until it goes into the editor.
    struct Held {
        bool on = false;
        QByteArray plain;
        QList<QByteArray> pieces; // the text packed, when there are any
        qsizetype size = 0;
        mutable int lines = -1; // as the editor counts them; counted when first asked
        bool packed() const { return !pieces.isEmpty(); }
        QByteArray bytes() const { return packed() ? unpacked(pieces, size) : plain; }
    };

    Kind m_kind;
    Held m_held;
    struct Pack;
    std::shared_ptr<Pack> m_pack; // a held text being packed
    bool m_filling = false; // the held text goes in: the change is no drop
    struct Load;
    std::shared_ptr<Load> m_load; // a held text going in off the window's thread
    QFuture<void> m_loadJob;
    bool m_readOnlyBeforeLoad = false;
    std::function<void()> m_afterFill;
};
