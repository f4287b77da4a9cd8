#pragma once

#include <QObject>
#include <QPointer>
#include <QWidgetList>
#include <functional>

class QDialog;
class QLabel;
class QPushButton;
class RunControl;

// A dialog's reads of the server once it is open (after Apply, a pull,
// relations accepted), run as a run of the window's: while one is on, the
// dialog's controls are locked, its status says what is read, its own
// Cancel button (and Esc) ends the wait, and closing the dialog cancels
// first and closes after.  The window's Cancel may be out of reach behind
// the dialog.  Without the window's run a read runs at once.
class DialogReads : public QObject {
    Q_OBJECT
public:
    // `locked`: the controls disabled while a read is on.
    DialogReads(QDialog* dialog, QLabel* status, RunControl* run, QWidgetList locked);

    // The Cancel button, for the dialog's button row; shown only while a
    // read is on.
    QPushButton* cancelButton() const { return m_cancel; }
    // Runs `read`, which asks the server; returns false when Cancel ended
    // it.  Anything else it throws goes on.
    bool read(const QString& status, const std::function<void()>& read);
    // From here on the read cannot be stopped (see RunControl).
    void withdrawCancel();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QDialog* m_dialog;
    QLabel* m_status;
    RunControl* m_run;
    QList<QPointer<QWidget>> m_locked;
    QPushButton* m_cancel;
    bool m_reading = false;
    bool m_closeAfter = false;
};
