/*
 * Keeps the window's state for one run at a time: a Scope resets the cancel flags, locks the
 * controls and shows Cancel, and its end undoes this and emits `ended`. The button, Esc and
 * closing the window all meet in cancel(), which stops nothing itself; the run has to ask or
 * listen. The counts outlive the Scope, so a report can still use them.
 */
#include "RunControl.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

RunControl::RunControl(QWidget* window, QLabel* status, QWidgetList locked)
    : QObject(window), m_window(window), m_status(status),
      m_cancel(new QPushButton(QStringLiteral("Cancel"))) {
    for (QWidget* w : locked)
        m_locked << w;
    m_cancel->setObjectName(QStringLiteral("bCancel"));
    m_cancel->setToolTip(QStringLiteral("Stops the run before its next object (Esc)"));
    m_cancel->setCursor(Qt::PointingHandCursor);
    m_cancel->hide();
    connect(m_cancel, &QPushButton::clicked, this, &RunControl::cancel);
    // Esc cancels only while a run is on: otherwise it belongs to what has
    // the focus (a completion popup closes with it).
    m_esc = new QAction(QStringLiteral("Cancel"), window);
    m_esc->setEnabled(false);
    connect(m_esc, &QAction::triggered, this, &RunControl::cancel);
    window->installEventFilter(this);
}

RunControl::Scope::Scope(RunControl& control) : m_control(control) {
    control.m_running = true;
    control.m_esc->setEnabled(true);
    control.m_cancelled = false;
    control.m_withdrawn = false;
    control.m_closeAfter = false;
    // A control deleted since it was listed reads as null through its QPointer and is skipped.
    for (const auto& w : control.m_locked)
        if (w)
            w->setEnabled(false);
    control.m_cancel->setEnabled(true);
    control.m_cancel->show();
}

RunControl::Scope::~Scope() {
    m_control.m_running = false;
    m_control.m_esc->setEnabled(false);
    m_control.m_cancel->hide();
    for (const auto& w : m_control.m_locked)
        if (w)
            w->setEnabled(true);
    // Queued, so the close comes after this destructor: m_running is false by then and eventFilter
    // lets it through, unless another run has begun.
    if (m_control.m_closeAfter)
        QTimer::singleShot(0, m_control.m_window, &QWidget::close);
    emit m_control.ended();
}

RunControl::Status::Status(RunControl& control, const QString& text) : m_control(control) {
    control.say(text);
    // Painted now, as work that follows at once would keep the event loop from drawing it.
    control.m_status->repaint();
}

RunControl::Status::~Status() { m_control.m_status->clear(); }

void RunControl::beginCounting() {
    m_done = m_total = 0;
    m_stopped = false;
}

void RunControl::tell(int done, int total, const QString& format) {
    m_done = done;
    m_total = total;
    say(format.arg(done).arg(total));
}

void RunControl::showMessage(const QString& text) {
    say(text);
}

void RunControl::say(const QString& text) {
    m_status->setText(text);
    emit said(text);
}

void RunControl::reportWarnings(const QStringList& warnings) {
    if (!warnings.isEmpty())
        say(warnings.join(QLatin1Char(' ')));
}

void RunControl::reportCancelled() {
    // m_cancelled stays set after the Scope, so it counts only while running; m_stopped holds
    // until beginCounting(). With 3 of 12 done: "Cancelled after 3 of 12 objects."
    if (m_stopped || (m_cancelled && m_running)) // in the run, or after its objects
        say(QStringLiteral("Cancelled after %1 of %2 objects.").arg(m_done).arg(m_total));
}

void RunControl::withdrawCancel() {
    if (m_cancelled || !m_running)
        return;
    m_withdrawn = true;
    m_cancel->setEnabled(false);
    m_esc->setEnabled(false);
    emit cancelWithdrawn();
}

void RunControl::cancel() {
    if (!m_running || m_withdrawn)
        return;
    m_cancelled = true;
    m_cancel->setEnabled(false);
    // May come again in the same run, by Esc or another close, so listeners must bear a repeat.
    emit cancelling();
}

bool RunControl::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window && event->type() == QEvent::Close && m_running) {
        // The run ends first; the window closes right after.
        m_closeAfter = true;
        // Does nothing once Cancel is withdrawn; m_closeAfter still closes the window at the run's
        // end.
        cancel();
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
