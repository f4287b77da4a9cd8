/*
 * Merges the commands the window hands over with a fixed set into one table and gives each entry a
 * QAction on the window, so its keys work wherever the focus is in that window. The constructor
 * does all the wiring and takes the page count and the boxes' completers as they stand, so the
 * pages must be in place before it runs. Later calls only read the table, for an action or for the
 * guide's text. An event filter on the completion popups and the preview handles the mouse.
 */
#include "WindowKeys.h"

#include "FindBar.h"
#include "output/Preview.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QMouseEvent>
#include <QPushButton>
#include <QAction>
#include <QTabWidget>
#include <QTimer>

WindowKeys::WindowKeys(const Targets& t, QObject* parent) : QObject(parent), m_preview(t.preview) {
    // A button on a page that is not current fails isVisibleTo(), so its keys do nothing until
    // that page is shown.
    const auto clickIfEnabled = [](QAbstractButton* button) {
        return [button] {
            if (button->isEnabled() && button->isVisibleTo(button->window()))
                button->click();
        };
    };
    // Going back is a step of count - 1, as a step of -1 would leave a negative remainder on the
    // first page: with 4 pages at index 0, (0 + 3) % 4 is 3.
    const auto page = [t](int step) {
        return [t, step] { t.pages->setCurrentIndex((t.pages->currentIndex() + step) % t.pages->count()); };
    };
    // The preview: back and forth after in-page links, and zoom.
    PreviewView* preview = t.preview;
    // The shortcuts hold for the whole window, so this check keeps them from moving or zooming a
    // preview whose page is not shown.
    const auto onPreview = [t](const std::function<void()>& action) {
        return [t, action] {
            if (t.pages->currentWidget() && t.pages->currentWidget()->isAncestorOf(t.preview))
                action();
        };
    };
    // A factor of 0 means back to 100 %. Other results stay within 0.25 and 5: from 4.5, zooming
    // in gives 5.625, cut to 5.
    const auto zoom = [preview](double factor) {
        return [preview, factor] {
            preview->setZoomFactor(factor == 0 ? 1.0 : qBound(0.25, preview->zoomFactor() * factor, 5.0));
        };
    };
    const int pages = t.pages->count();
    for (WindowCommand c : t.commands) {
        if (c.button) {
            // The button is connected to the original `run` before that is replaced by a press of
            // the button; the other way round, the button would press itself.
            connect(c.button, &QAbstractButton::clicked, this, c.run);
            c.run = clickIfEnabled(c.button);
        }
        m_commands << c;
    }
    m_commands << QList<WindowCommand>{
        {{QKeySequence::Save},
         QStringLiteral("save the page shown"),
         [t] {
             // value() gives null when the page has no save button or no page is current.
             if (QPushButton* save = t.saves.value(t.pages->currentIndex()))
                 if (save->isEnabled())
                     save->click();
         }},
        {{QKeySequence::Find}, QStringLiteral("find in it"), [t] { t.find->open(); }},
        {{Qt::Key_F3}, QStringLiteral("next match"), [t] { t.find->next(); }},
        {{Qt::SHIFT | Qt::Key_F3}, QStringLiteral("previous match"), [t] { t.find->previous(); }},
        {{Qt::CTRL | Qt::Key_Tab}, QStringLiteral("next page"), page(1)},
        {{Qt::CTRL | Qt::SHIFT | Qt::Key_Tab}, QStringLiteral("previous page"), page(pages - 1)},
        {{Qt::Key_Escape}, QStringLiteral("cancel a run"), {}, t.cancel},
        {{Qt::ALT | Qt::Key_Left},
         QStringLiteral("back in the preview (from this guide to the page)"),
         onPreview([preview] { preview->goBack(); })},
        {{Qt::ALT | Qt::Key_Right}, QStringLiteral("forward in the preview"), onPreview([preview] {
             preview->goForward();
         })},
        {{Qt::CTRL | Qt::Key_Plus, Qt::CTRL | Qt::Key_Equal},
         QStringLiteral("zoom in"),
         onPreview(zoom(1.25))},
        {{Qt::CTRL | Qt::Key_Minus}, QStringLiteral("zoom out"), onPreview(zoom(0.8))},
        {{Qt::CTRL | Qt::Key_0}, QStringLiteral("zoom to 100 %"), onPreview(zoom(0))},
        {{Qt::CTRL | Qt::Key_Q}, QStringLiteral("quit"), [t] { t.window->close(); }},
        {{Qt::Key_F1}, QStringLiteral("this guide"), t.guide},
    };
    // By reference, so that an action made here stays in the table for action() to find. An action
    // brought along keeps its own connections: `run` is not attached to it.
    for (WindowCommand& c : m_commands) {
        if (!c.action) {
            c.action = new QAction(t.window);
            connect(c.action, &QAction::triggered, this, c.run);
        }
        c.action->setText(c.words);
        c.action->setShortcuts(c.keys);
        c.action->setShortcutContext(Qt::WindowShortcut);
        t.window->addAction(c.action);
    }
    for (QComboBox* box : t.boxes)
        if (box->completer()) {
            box->completer()->setCompletionMode(QCompleter::PopupCompletion);
            box->completer()->popup()->installEventFilter(this);
            m_popups << box->completer()->popup();
        }
    preview->installEventFilter(this);
    if (preview->focusProxy())
        preview->focusProxy()->installEventFilter(this);
}

// The words are the key, compared exactly, so rewording a command means changing its callers too;
// null when none matches.
QAction* WindowKeys::action(const QString& words) const {
    for (const WindowCommand& c : m_commands)
        if (c.words == words)
            return c.action;
    return nullptr;
}

QString WindowKeys::keyGuide() const {
    QStringList parts;
    for (const WindowCommand& c : m_commands)
        if (!c.keys.isEmpty())
            parts << c.keys.first().toString(QKeySequence::NativeText) + QLatin1Char(' ') + c.words;
    return parts.join(QStringLiteral(", ")) + QLatin1Char('.');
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
            // childAt() gives null over a window's bare background, and the window itself then
            // takes the click.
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
            // Copied out now, because the event no longer exists when the timer fires.
            const QPoint global = press->globalPosition().toPoint();
            const Qt::MouseButton button = press->button();
            popup->hide();
            // Waits for the event loop, so the popup is hidden and this handler has returned
            // before the click is sent on.
            QTimer::singleShot(0, this, [global, button] {
                QWidget* target = widgetAtPoint(global);
                if (!target)
                    return;
                const QPointF local = target->mapFromGlobal(global);
                // A button needs both halves to count a click; the release reports no button as
                // still held.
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
