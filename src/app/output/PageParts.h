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

// The page in parts of about `maxBytes` (the first of about `firstBytes`,
// when given), each handed to `take` (part k, its document) as it is made;
// `partFile` names part k's file (links use it as it is).  A page without
// sections is one part.
PageParts splitPage(QByteArrayView html, qsizetype maxBytes,
                    const std::function<QString(int)>& partFile,
                    const std::function<void(int, const QByteArray&)>& take,
                    qsizetype firstBytes = 0);

// Whether the text a reader sees in the part's body (tags left out, the
// page's entities undone) holds `text`, without regard to case: which parts
// a find goes on to.
bool partHolds(QByteArrayView part, const QString& text);
