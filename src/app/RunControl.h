#pragma once

#include <QObject>
#include <QPointer>
#include <QWidgetList>

class QLabel;
class QPushButton;
class QAction;
class QWidget;

// The window's side of a long run, which works beside it: the status bar
// tells where the run is, and Cancel (its button or Esc) is told to the run
// (`cancelling`), which stops before its next step.  While a run is on, the
// controls that could start something else are disabled, and closing the
// window cancels the run first.
class RunControl : public QObject {
    Q_OBJECT
public:
    // `locked`: the controls disabled during a run.
    RunControl(QWidget* window, QLabel* status, QWidgetList locked);

    // The Cancel button, shown only while a run is on.
    QPushButton* cancelButton() const { return m_cancel; }
    bool running() const { return m_running; }

    // A run, for the scope's lifetime.
    class Scope {
    public:
        explicit Scope(RunControl& control);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        RunControl& m_control;
    };

    // A message in the status bar for the object's lifetime, shown at once.
    class Status {
    public:
        Status(RunControl& control, const QString& text);
        ~Status();
        Status(const Status&) = delete;
        Status& operator=(const Status&) = delete;

    private:
        RunControl& m_control;
    };

    // How a run's step is worded: "%1" the done, "%2" the whole.
    static QString documenting() { return QStringLiteral("Documenting %1 of %2"); }
    // A run works beside the window and tells its steps here, on the
    // window's thread: `beginCounting` as it begins, `tell` at each step
    // (the status says it at once), and `noteStopped` once Cancel stopped
    // it (what it wrote stays).
    void beginCounting();
    void tell(int done, int total, const QString& format = documenting());
    void noteStopped() { m_stopped = true; }
    bool cancelAsked() const { return m_cancelled; }
    // What is left of the run cannot be stopped (a commit, say): Cancel is
    // withdrawn until the run ends, unless it was asked for already.
    void withdrawCancel();
    // The objects of the last run.
    int total() const { return m_total; }
    // A message in the status bar until the next one.
    void showMessage(const QString& text);
    // After a run that Cancel stopped, or whose panes or page Cancel
    // stopped: says how far it came.
    void reportCancelled();
    // After a run: what the reads could not do, when anything.
    void reportWarnings(const QStringList& warnings);
    void cancel();
    // Cancel's action for the window's keys: enabled only while a run is
    // on, so that otherwise Esc belongs to what has the focus.
    QAction* cancelAction() const { return m_esc; }

signals:
    // Cancel was asked for (its button, Esc, or closing the window) while
    // a run is on.
    void cancelling();
    // Cancel was withdrawn (withdrawCancel).
    void cancelWithdrawn();
    // The run that was on has ended; the controls are unlocked.
    void ended();
    // The status bar says `text` (what the run reads or does, or how it
    // ended), at the moment it says it.
    void said(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void say(const QString& text);

    QWidget* m_window;
    QLabel* m_status;
    QList<QPointer<QWidget>> m_locked;
    QPushButton* m_cancel;
    QAction* m_esc; // Cancel's key, while a run is on
    bool m_running = false;
    bool m_cancelled = false;
    bool m_withdrawn = false; // Cancel no longer stops the run
    bool m_closeAfter = false;
    int m_done = 0, m_total = 0;
    bool m_stopped = false; // the last run was cancelled
};

