#include "WindowKeys.h"

#include "TextPane.h"
#include "output/Preview.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QWebEngineFindTextResult>
#include <QWebEnginePage>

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
    QWebEnginePage::FindFlags flags;
    if (!forward)
        flags |= QWebEnginePage::FindBackward;
    m_preview->page()->findText(text, flags, [=](const QWebEngineFindTextResult& r) {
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
        const int parts = m_preview->partCount(), part = m_preview->currentPart();
        if (parts > 1 && part >= 0 && !text.isEmpty() && (matches == 0 || wrapped) && hops < parts)
            for (int step = 1; step < parts; ++step) {
                const int k = (part + (forward ? step : parts - step)) % parts;
                QFile file(m_preview->partPath(k));
                if (file.open(QIODevice::ReadOnly) && partHolds(file.readAll(), text)) {
                    m_preview->showPart(k, [=] { findInPreview(text, forward, true, hops + 1); });
                    return;
                }
            }
        QString count = matches ? QStringLiteral("%1 of %2").arg(active).arg(matches)
                                : QStringLiteral("No match");
        if (parts > 1 && part >= 0)
            count += QStringLiteral(" in part %1 of %2").arg(part + 1).arg(parts);
        m_count->setText(count);
    });
}

namespace {

QShortcut* shortcut(QWidget* window, const QKeySequence& keys, const std::function<void()>& action) {
    auto* s = new QShortcut(keys, window);
    s->setContext(Qt::WindowShortcut);
    QObject::connect(s, &QShortcut::activated, window, action);
    return s;
}

} // namespace

WindowKeys::WindowKeys(const Targets& t, QObject* parent) : QObject(parent), m_preview(t.preview) {
    const auto clickIfEnabled = [](QPushButton* button) {
        return [button] {
            if (button->isEnabled() && button->isVisibleTo(button->window()))
                button->click();
        };
    };
    shortcut(t.window, Qt::Key_F5, clickIfEnabled(t.refresh));
    for (const auto& keys : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)})
        shortcut(t.window, keys, clickIfEnabled(t.create));
    shortcut(t.window, QKeySequence::Save, [t] {
        if (QPushButton* save = t.saves.value(t.pages->currentIndex()))
            if (save->isEnabled())
                save->click();
    });
    shortcut(t.window, QKeySequence::Find, [t] { t.find->open(); });
    shortcut(t.window, QKeySequence(Qt::Key_F3), [t] { t.find->next(); });
    shortcut(t.window, QKeySequence(Qt::SHIFT | Qt::Key_F3), [t] { t.find->previous(); });
    shortcut(t.window, QKeySequence(Qt::CTRL | Qt::Key_Tab), [t] {
        t.pages->setCurrentIndex((t.pages->currentIndex() + 1) % t.pages->count());
    });
    shortcut(t.window, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), [t] {
        t.pages->setCurrentIndex((t.pages->currentIndex() + t.pages->count() - 1) % t.pages->count());
    });
    shortcut(t.window, QKeySequence(Qt::CTRL | Qt::Key_Q), [t] { t.window->close(); });
    for (QComboBox* box : t.boxes)
        if (box->completer()) {
            box->completer()->setCompletionMode(QCompleter::PopupCompletion);
            box->completer()->popup()->installEventFilter(this);
            m_popups << box->completer()->popup();
        }
    // The preview: back and forth after in-page links, and zoom.
    PreviewView* preview = t.preview;
    const auto onPreview = [t](const std::function<void()>& action) {
        return [t, action] {
            if (t.pages->currentWidget() && t.pages->currentWidget()->isAncestorOf(t.preview))
                action();
        };
    };
    shortcut(t.window, QKeySequence(Qt::ALT | Qt::Key_Left), onPreview([preview] { preview->goBack(); }));
    shortcut(t.window, QKeySequence(Qt::ALT | Qt::Key_Right), onPreview([preview] { preview->goForward(); }));
    const auto zoom = [preview](double factor) {
        return [preview, factor] {
            preview->setZoomFactor(factor == 0 ? 1.0 : qBound(0.25, preview->zoomFactor() * factor, 5.0));
        };
    };
    for (const auto& keys : {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)})
        shortcut(t.window, keys, onPreview(zoom(1.25)));
    shortcut(t.window, QKeySequence(Qt::CTRL | Qt::Key_Minus), onPreview(zoom(0.8)));
    shortcut(t.window, QKeySequence(Qt::CTRL | Qt::Key_0), onPreview(zoom(0)));
    preview->installEventFilter(this);
    if (preview->focusProxy())
        preview->focusProxy()->installEventFilter(this);
}

namespace {

// The widget under a point of the screen; on platforms that cannot say,
// found in the visible windows.
QWidget* widgetAtPoint(const QPoint& global) {
    if (QWidget* w = QApplication::widgetAt(global))
        return w;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->geometry().contains(global)) {
            QWidget* child = top->childAt(top->mapFromGlobal(global));
            return child ? child : top;
        }
    return nullptr;
}

} // namespace

bool WindowKeys::eventFilter(QObject* watched, QEvent* event) {
    // A click outside a completion popup closes it and then acts where it
    // landed: the platform alone would only close the popup.
    if (event->type() == QEvent::MouseButtonPress && m_popups.contains(watched)) {
        auto* popup = static_cast<QWidget*>(watched);
        const auto* press = static_cast<QMouseEvent*>(event);
        if (!popup->rect().contains(press->position().toPoint())) {
            const QPoint global = press->globalPosition().toPoint();
            const Qt::MouseButton button = press->button();
            popup->hide();
            QTimer::singleShot(0, this, [global, button] {
                QWidget* target = widgetAtPoint(global);
                if (!target)
                    return;
                const QPointF local = target->mapFromGlobal(global);
                for (const auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                    QMouseEvent click(type, local, QPointF(global), button,
                                      type == QEvent::MouseButtonPress ? button : Qt::NoButton, Qt::NoModifier);
                    QApplication::sendEvent(target, &click);
                }
            });
            return true;
        }
    }
    // The mouse's own back and forward buttons.
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto button = static_cast<QMouseEvent*>(event)->button();
        if (button == Qt::BackButton) {
            m_preview->goBack();
            return true;
        }
        if (button == Qt::ForwardButton) {
            m_preview->goForward();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
