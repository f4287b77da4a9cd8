#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <array>

class TextPane;

// Where the last run began each object's text in the four text panes
// (Memo, Template, Code, SQL), as the run wrote it: the tree's double-click
// goes there whatever the object's name became in a pane.
class ObjectPlaces {
public:
    void clear() { m_lines.clear(); }
    // The object's text begins at these lines of the four panes.
    void note(int kind, const QString& caption, const std::array<qsizetype, 4>& lines);
    // Shows the object's first line in `pane` (the pane of `which`: 0 Memo,
    // 1 Template, 2 Code, 3 SQL) and returns whether the run wrote it.
    bool show(TextPane* pane, int which, int kind, const QString& caption) const;

private:
    static QString key(int kind, const QString& caption);
    QHash<QString, std::array<qsizetype, 4>> m_lines;
};
