/*
 * Remembers an object's starting line in each text pane under its kind and case-folded caption,
 * and scrolls a pane there on request.
 */
#include "ObjectPlaces.h"

#include "TextPane.h"

QString ObjectPlaces::key(int kind, const QString& caption) {
    return QString::number(kind) + QLatin1Char('/') + caption.toCaseFolded();
}

void ObjectPlaces::note(int kind, const QString& caption, const std::array<qsizetype, 4>& lines) {
    m_lines.insert(key(kind, caption), lines);
}

bool ObjectPlaces::show(TextPane* pane, int which, int kind, const QString& caption) const {
    const auto at = m_lines.constFind(key(kind, caption));
    if (!pane || at == m_lines.constEnd() || (*at)[which] >= pane->lines())
        return false;
    const int line = int((*at)[which]);
    pane->whenFilled([pane, line] {
        pane->setCursorPosition(line, 0);
        pane->setFirstVisibleLine(line);
        pane->setFocus();
    });
    return true;
}
