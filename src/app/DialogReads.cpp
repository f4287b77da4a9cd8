/*
 * Runs a dialog's catalogue reads beside the window and takes their outcome back on the window's
 * thread. openOnceRead serves the read made before the dialog exists; DialogReads serves the later
 * ones, locking the controls before a read starts and unlocking them once the shared RunControl is
 * idle. A reread is an ordinary read whose continuation shows the rows and may start a further
 * run. While the lock is on, the event filter turns Esc and closing into a cancel.
 */
#include "DialogReads.h"

#include "Error.h"
#include "Prompter.h"
#include "RunControl.h"
#include "ServerWorker.h"
#include "WidgetKit.h"

#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

void openOnceRead(RunControl& run, dox::Catalogue& catalogue, Prompter& prompter,
                  const QString& status, const QString& cancelled,
                  std::function<void(dox::Catalogue&)> read, std::function<void()> open) {
    // `run` and `prompter` are held by reference until the outcome comes, so both must outlive the
    // run.
    readBeside(
        run, catalogue, status, [read](dox::Catalogue& c, const ReadStep&) { read(c); },
        [&run, &prompter, cancelled, open](const BesideRead& outcome) {
            guarded(prompter, [&] {
                if (readEnded(run, outcome, cancelled))
                    open();
            });
        });
}

DialogReads::DialogReads(QDialog* dialog, QLabel* status, RunControl* run, dox::Catalogue* catalogue,
                         Prompter* prompter, QWidgetList locked)
    : QObject(dialog), m_dialog(dialog), m_status(status), m_run(run), m_catalogue(catalogue),
      m_prompter(prompter), m_cancel(new QPushButton(QStringLiteral("Cancel"))) {
    for (QWidget* w : locked)
        m_locked << w;
    m_cancel->setObjectName(QStringLiteral("bCancelRead"));
    m_cancel->setToolTip(QStringLiteral("Stops waiting for the server (Esc)"));
    m_cancel->hide();
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_run->cancel(); });
    // The commit is not to be stopped.
    connect(m_run, &RunControl::cancelWithdrawn, this, [this] { m_cancel->setEnabled(false); });
    dialog->installEventFilter(this);
}

void DialogReads::read(const QString& status,
                       std::function<void(dox::Catalogue&, const ReadStep&)> read,
                       std::function<void(bool finished)> then) {
    lock(true);
    m_closeAfter = false;
    m_status->setText(status);
    // The dialog may be destroyed while the read runs; the outcome is then dropped and `then` is
    // not called, so `then` may capture this object.
    readBeside(*m_run, *m_catalogue, status, std::move(read),
               [self = QPointer<DialogReads>(this), then = std::move(then)](const BesideRead& outcome) {
                   if (!self)
                       return;
                   // Rethrowing the read's failure puts it on the same path as an exception from
                   // `then`: both end in the catch, and the unlocking still follows.
                   try {
                       if (outcome.failure)
                           std::rethrow_exception(outcome.failure);
                       self->m_run->reportWarnings(outcome.warnings);
                       then(outcome.finished);
                   } catch (const std::exception& e) {
                       // The dialog's rows stay as they were.
                       self->m_status->setText(dox::messageOf(e));
                       if (self->m_prompter)
                           self->m_prompter->showError(dox::messageOf(e));
                   }
                   self->unlockOnceIdle();
               });
}

void DialogReads::readAgain(const QString& status, const QString& done, const QString& cancelled,
                            std::function<void(dox::Catalogue&)> read, std::function<void()> show,
                            std::function<void()> refresh) {
    this->read(
        status, [read](dox::Catalogue& c, const ReadStep&) { read(c); },
        [this, done, cancelled, show, refresh](bool finished) {
            if (!finished)
                return m_status->setText(done + cancelled);
            show();
            // show() leaves its own message in the label, which is read back here and put after
            // `done`; this line must therefore follow show().
            m_status->setText(done + m_status->text());
            if (refresh)
                refresh();
        });
}

void DialogReads::lock(bool on) {
    m_reading = on;
    // Enabled anew for each read, as cancelWithdrawn may have disabled the button during an
    // earlier one.
    m_cancel->setEnabled(on);
    m_cancel->setVisible(on);
    for (const auto& w : m_locked)
        if (w)
            w->setEnabled(!on);
}

void DialogReads::unlockOnceIdle() {
    // A run that `then` started may still be on: its end leads back here, and the question is
    // asked again.
    if (m_run->running()) {
        connect(m_run, &RunControl::ended, this, [this] { unlockOnceIdle(); },
                Qt::SingleShotConnection);
        return;
    }
    lock(false);
    // Unlocking comes first, because with m_reading still set the event filter would refuse this
    // close too.
    if (std::exchange(m_closeAfter, false))
        QTimer::singleShot(0, m_dialog, &QWidget::close);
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
        // QWidget::close() goes by the event's accepted flag, which starts out set, so returning
        // true alone would not keep the dialog open.
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
