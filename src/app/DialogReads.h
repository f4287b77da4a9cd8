#pragma once

#include <QObject>
#include <QPointer>
#include <QWidgetList>
#include <functional>

class QDialog;
class QLabel;
class QPushButton;
class Prompter;
class ReadStep;
class RunControl;
namespace dox {
class Catalogue;
} // namespace dox

// Reads what a dialog opens with (`read`) beside the catalogue as a run of
// its own (readBeside), the window free meanwhile, and then opens it
// (`open`); a Cancel leaves `cancelled` in the status bar, a failure is
// shown, and neither opens it.
void openOnceRead(RunControl& run, dox::Catalogue& catalogue, Prompter& prompter,
                  const QString& status, const QString& cancelled,
                  std::function<void(dox::Catalogue&)> read, std::function<void()> open);

// A dialog's reads of the server once it is open (after Apply, a pull,
// relations accepted), run beside the catalogue as runs of the window's:
// while one is on, the dialog's controls are locked, its status says what
// is read, its own Cancel button (and Esc) ends it, and closing the dialog
// cancels first and closes after.  The window's Cancel may be out of reach
// behind the dialog.
class DialogReads : public QObject {
    Q_OBJECT
public:
    // `locked`: the controls disabled while a read is on.
    DialogReads(QDialog* dialog, QLabel* status, RunControl* run, dox::Catalogue* catalogue,
                Prompter* prompter, QWidgetList locked);

    // The Cancel button, for the dialog's button row; shown only while a
    // read is on.
    QPushButton* cancelButton() const { return m_cancel; }
    // Runs `read`, which asks the catalogue it is given (on the server's
    // worker, or on the pool for a snapshot), as readBeside runs it; `then`
    // hears on the window's thread whether it ran to its end (false: Cancel
    // ended it).  A failure is said in the dialog's status and shown, and
    // `then` does not hear.  A run that `then` starts (the window's objects
    // read again) keeps the dialog locked until it ends, with Cancel at
    // hand.
    void read(const QString& status, std::function<void(dox::Catalogue&, const ReadStep&)> read,
              std::function<void(bool finished)> then);

    // After the file or the database changed: reads the dialog's rows again
    // (`read` beside the catalogue, `show` on the window's thread), says
    // `done` followed by what `show` said (or by `cancelled`), and has the
    // window's objects read again (`refresh`) after.
    void readAgain(const QString& status, const QString& done, const QString& cancelled,
                   std::function<void(dox::Catalogue&)> read, std::function<void()> show,
                   std::function<void()> refresh);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void lock(bool on);
    // Unlocks once no run of the window's is on.
    void unlockOnceIdle();

    QDialog* m_dialog;
    QLabel* m_status;
    RunControl* m_run;
    dox::Catalogue* m_catalogue;
    Prompter* m_prompter;
    QList<QPointer<QWidget>> m_locked;
    QPushButton* m_cancel;
    bool m_reading = false;
    bool m_closeAfter = false;
};
