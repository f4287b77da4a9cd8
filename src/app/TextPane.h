#pragma once

#include <Qsci/qsciscintilla.h>

#include <QFuture>
#include <atomic>
#include <vector>

#include <functional>

// One editor pane of the output pages.  All four panes share this look:
// Consolas 8 pt text, a self-sizing line-number gutter, a yellow active line,
// a right-edge line, no folding, and plain-text search.
class TextPane : public QsciScintilla {
    Q_OBJECT
public:
    enum class Kind { Html, Ini, Pascal, Sql };

    explicit TextPane(Kind kind, QWidget* parent = nullptr);

    Kind kind() const { return m_kind; }

    // Searches the whole text from its start for `text`, without regard to
    // case and taking it literally; selects the first hit and scrolls it
    // into view.  Returns false when there is none.
    bool SearchText(const QString& text);

    // The text as lines (an empty pane has none), line ends dropped.
    QStringList lineList() const;
    // Sets the text as setText does, from its UTF-8 bytes and without an
    // undo step: a text of hundreds of megabytes is not copied twice more.
    void setUtf8Text(const QByteArray& text);
    // Fills each pane with its UTF-8 text as setUtf8Text does, the texts
    // loaded off the window's thread, so that other work goes on meanwhile:
    // making it empties the panes and begins the load; `finish` waits for
    // it with the window alive and shows the texts, or, when `stop`
    // (Cancel) ends the wait, leaves the panes empty; it returns whether
    // the panes were filled.  Each text is let go once its document holds
    // it (a caller that keeps a text keeps its own copy, which shares the
    // bytes).
    class Filling {
    public:
        Filling(const QList<TextPane*>& panes, QList<QByteArray> texts);
        ~Filling(); // waits for a load not finished (within a piece)
        bool finish(const std::function<bool()>& stop);

    private:
        struct Load;
        QList<TextPane*> m_panes;
        QList<QByteArray> m_texts;
        std::vector<Load> m_loads;
        std::atomic<bool> m_stopped{false};
        QFuture<void> m_loader;
    };
    // How many times `text` begins before byte `end` of the pane's text (the
    // whole text by default), without regard to case, overlapping matches
    // counted.  Counted on the pane's own bytes where `text` is ASCII: a
    // pane of hundreds of megabytes is not converted for each keystroke.
    int countMatches(const QString& text, qsizetype end = -1) const;
    // The text as the pane holds it (UTF-8), without a copy: valid until the
    // pane changes.
    QByteArray utf8() const;
    // The status text: caret line and column (from 1) and number of lines.
    QString statusText() const;

    static QColor windowColour();
    static QColor cream();
    static QColor gutterColour();

private:
    void fitGutter();
    void showDocument(void* document);

    Kind m_kind;
};
