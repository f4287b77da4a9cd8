#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>

// A page too large for the web engine to read at once, as parts the preview
// shows one at a time: each part a whole document of a run of sections
// (a section begins with a line "<a name=..."), with links to the part
// before and after it at its top and bottom; a link to an anchor of another
// part leads to that part.
struct PageParts {
    int count = 0;
    // Anchor name as the page's DOM gives it (entities undone, ASCII
    // letters upper-cased: dox::asciiUpper) -> part.
    QHash<QString, int> anchors;
    // Every anchor name (entities undone) with its part, in page order.
    QList<QPair<QString, int>> order;
};

// Where a page's anchors are (name="…" after "<a "), noted while the page
// is written: each piece is looked through as it comes, while it is fresh,
// so that a page of hundreds of megabytes need not be read whole before its
// first part can be made.
class PageIndex {
public:
    // Notes the anchors of what was added to `page` since the last call
    // (`page` only grows between calls).
    void scan(QByteArrayView page);
    // Whether it holds every anchor of the first `size` bytes of the page
    // it was given (none waits for the end of its name).
    bool covers(qsizetype size) const { return m_size == size && !m_waiting; }

    // Each anchor: where its "<a name=\"" begins, and its name's end (the
    // quote after it).
    struct Anchor {
        qsizetype at, end;
    };
    QList<Anchor> anchors;

private:
    qsizetype m_next = 0; // where the next anchor may begin
    qsizetype m_size = 0;
    bool m_waiting = false; // an anchor at m_next waits for its name's end
};

// The page in parts of about `maxBytes` (the first of about `firstBytes`,
// when given), each handed to `take` (part k, its document) as it is made;
// `partFile` names part k's file (links use it as it is).  A page without
// sections is one part.  `index`, when it covers the whole page, saves
// reading it before the first part.
PageParts splitPage(QByteArrayView html, qsizetype maxBytes,
                    const std::function<QString(int)>& partFile,
                    const std::function<void(int, const QByteArray&)>& take,
                    qsizetype firstBytes = 0, const PageIndex* index = nullptr);

// Whether the text a reader sees in the part's body (tags left out, the
// page's entities undone) holds `text`, without regard to case: which parts
// a find goes on to.
bool partHolds(QByteArrayView part, const QString& text);
