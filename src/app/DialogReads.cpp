#include "DialogReads.h"

#include "RunControl.h"

#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>

DialogReads::DialogReads(QDialog* dialog, QLabel* status, RunControl* run, QWidgetList locked)
    : QObject(dialog), m_dialog(dialog), m_status(status), m_run(run),
      m_cancel(new QPushButton(QStringLiteral("Cancel"))) {
    for (QWidget* w : locked)
        m_locked << w;
    m_cancel->setObjectName(QStringLiteral("bCancelRead"));
    m_cancel->setToolTip(QStringLiteral("Stops waiting for the server (Esc)"));
    m_cancel->hide();
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_run->cancel(); });
    dialog->installEventFilter(this);
}

bool DialogReads::read(const QString& status, const std::function<void()>& read) {
    if (!m_run) {
        read();
        return true;
    }
    m_reading = true;
    m_closeAfter = false;
    for (const auto& w : m_locked)
        if (w)
            w->setEnabled(false);
    m_cancel->setEnabled(true);
    m_cancel->show();
    m_status->setText(status);
    const auto unlock = qScopeGuard([this] {
        m_reading = false;
        m_cancel->hide();
        for (const auto& w : m_locked)
            if (w)
                w->setEnabled(true);
        if (m_closeAfter)
            QTimer::singleShot(0, m_dialog, &QWidget::close);
    });
    // A read of the window's own within it (Refresh) ends quietly when
    // cancelled; the dialog's read counts as cancelled then too.
    return m_run->readAlive(status, read) && !m_run->cancelAsked();
}

void DialogReads::withdrawCancel() {
    if (!m_run)
        return;
    m_run->withdrawCancel();
    m_cancel->setEnabled(false);
}

bool DialogReads::eventFilter(QObject* watched, QEvent* event) {
    // Esc would close the dialog under the read: it cancels instead.
    if (watched == m_dialog && event->type() == QEvent::KeyPress && m_reading &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        m_run->cancel();
        return true;
    }
    if (watched == m_dialog && event->type() == QEvent::Close && m_reading) {
        // The read ends first; the dialog closes right after.
        m_closeAfter = true;
        m_run->cancel();
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
