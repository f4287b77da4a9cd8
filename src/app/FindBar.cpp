#include "FindBar.h"

#include "OneShot.h"
#include "TextPane.h"
#include "output/PageParts.h"
#include "output/Preview.h"

#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QWebEngineFindTextResult>
#include <QWebEnginePage>
#include <memory>

FindBar::FindBar(QTabWidget* pages, QList<TextPane*> panes, PreviewView* preview, QWidget* parent)
    : QWidget(parent), m_pages(pages), m_panes(std::move(panes)), m_preview(preview),
      m_field(new QLineEdit), m_count(new QLabel) {
    setObjectName(QStringLiteral("findBar"));
    m_field->setObjectName(QStringLiteral("eFind"));
    m_field->setPlaceholderText(QStringLiteral("Find in this page"));
    m_count->setObjectName(QStringLiteral("lFindCount"));
    auto* previous = new QToolButton;
    previous->setText(QStringLiteral("\u25b2"));
    previous->setToolTip(QStringLiteral("Previous match (Shift+F3)"));
    auto* following = new QToolButton;
    following->setText(QStringLiteral("\u25bc"));
    following->setToolTip(QStringLiteral("Next match (F3)"));
    auto* close = new QToolButton;
    close->setText(QStringLiteral("\u2715"));
    close->setToolTip(QStringLiteral("Closes the find bar (Esc)"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(new QLabel(QStringLiteral("Find:")));
    layout->addWidget(m_field, 1);
    layout->addWidget(previous);
    layout->addWidget(following);
    layout->addWidget(m_count);
    layout->addWidget(close);
    // Each edit searches again from the top, while Enter and the buttons step on from the current
    // match.
    connect(m_field, &QLineEdit::textChanged, this, [this] { find(true, true); });
    connect(m_field, &QLineEdit::returnPressed, this, &FindBar::next);
    connect(following, &QToolButton::clicked, this, &FindBar::next);
    connect(previous, &QToolButton::clicked, this, &FindBar::previous);
    connect(close, &QToolButton::clicked, this, &QWidget::hide);
    m_field->installEventFilter(this);
    hide();
}

bool FindBar::eventFilter(QObject* watched, QEvent* event) {
    // Esc in the field closes the bar, before the window's Esc (Cancel).
    if (watched == m_field && event->type() == QEvent::ShortcutOverride &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // Accepting a ShortcutOverride makes Qt deliver the key as an ordinary press instead of a
        // shortcut. The line edit leaves Esc unhandled, so the press reaches keyPressEvent, which
        // hides the bar.
        event->accept();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void FindBar::open() {
    show();
    m_field->setFocus();
    m_field->selectAll();
}

void FindBar::next() { find(true, false); }
void FindBar::previous() { find(false, false); }

void FindBar::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}

void FindBar::find(bool forward, bool fromStart) {
    const QString text = m_field->text();
    TextPane* pane = m_panes.value(m_pages->currentIndex());
    if (!pane)
        return findInPreview(text, forward, fromStart, 0);
    if (text.isEmpty()) {
        m_count->clear();
        return;
    }
    if (pane->holdsText()) { // its text is still going in
        m_count->setText(QStringLiteral("Opening\u2026"));
        return;
    }
    const int matches = pane->countMatches(text);
    if (matches == 0) {
        m_count->setText(QStringLiteral("No match"));
        return;
    }
    if (fromStart)
        pane->setCursorPosition(0, 0);
    int line = 0, index = 0;
    if (!forward) { // before the selection, not on it
        int toLine = 0, toIndex = 0;
        pane->getSelection(&line, &index, &toLine, &toIndex);
        if (line < 0)
            pane->getCursorPosition(&line, &index);
    }
    pane->findFirst(text, false, false, false, true, forward, forward ? -1 : line,
                    forward ? -1 : index);
    // Which match is selected: those that begin before it, plus one.
    int selLine = 0, selIndex = 0, endLine = 0, endIndex = 0;
    pane->getSelection(&selLine, &selIndex, &endLine, &endIndex);
    const int before = pane->countMatches(text, pane->positionFromLineIndex(selLine, selIndex));
    m_count->setText(QStringLiteral("%1 of %2").arg(before + 1).arg(matches));
}

// The preview finds and counts itself, in the part shown of a page in
// parts; with no match there, or past the last one, the find goes on in the
// next part (or the one before) that holds the text.
void FindBar::findInPreview(const QString& text, bool forward, bool fromStart, int hops,
                            bool retried) {
    if (hops == 0 && !retried)
        ++m_partSearches; // a new find: an earlier one, and its look through the parts, are dropped
    const int asked = m_partSearches;
    QWebEnginePage::FindFlags flags;
    if (!forward)
        flags |= QWebEnginePage::FindBackward;
    m_preview->page()->findText(text, flags, [=](const QWebEngineFindTextResult& r) {
        if (asked != m_partSearches) // a later find took its place
            return;
        const int active = r.activeMatch(), matches = r.numberOfMatches();
        // The engine answers none at once when it found none before the part
        // changed; asked again it searches the part.
        if (hops > 0 && matches == 0 && !retried)
            return findInPreview(text, forward, fromStart, hops, true);
        const bool wrapped = !fromStart && matches > 0 && matches == m_lastMatches &&
                             (forward ? m_lastActive == matches && active == 1
                                      : m_lastActive == 1 && active == matches);
        m_lastActive = active;
        m_lastMatches = matches;
        // Which part is shown of how many is known once the page's parts
        // are all written.
        m_preview->afterWriting([=] {
            if (asked == m_partSearches) // else a later find took its place
                findInOtherParts(text, forward, hops, active, matches, wrapped);
        });
    });
}

void FindBar::findInOtherParts(const QString& text, bool forward, int hops, int active, int matches,
                               bool wrapped) {
    const int parts = m_preview->partCount(), part = m_preview->currentPart();
    const auto say = [=] {
        QString count = matches ? QStringLiteral("%1 of %2").arg(active).arg(matches)
                                : QStringLiteral("No match");
        if (parts > 1 && part >= 0)
            count += QStringLiteral(" in part %1 of %2").arg(part + 1).arg(parts);
        m_count->setText(count);
    };
    if (!(parts > 1 && part >= 0 && !text.isEmpty() && (matches == 0 || wrapped) && hops < parts))
        return say();
    // The other parts, from this one on, are looked through off the
    // window's thread; the first that holds the text is shown.
    QList<QPair<int, QString>> order;
    for (int step = 1; step < parts; ++step) {
        const int k = (part + (forward ? step : parts - step)) % parts;
        order << qMakePair(k, m_preview->partPath(k));
    }
    const int asked = ++m_partSearches;
    auto holding = std::make_shared<int>(-1);
    const QFuture<void> looked = startOneShot([order, text, holding] {
        for (const auto& [k, path] : order) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly) && partHolds(file.readAll(), text)) {
                *holding = k;
                return;
            }
        }
    });
    whenDone(looked, this, [=] {
        if (asked != m_partSearches) // another find took its place
            return;
        if (*holding < 0)
            return say();
        m_preview->showPart(*holding, [=] { findInPreview(text, forward, true, hops + 1); });
    });
}
