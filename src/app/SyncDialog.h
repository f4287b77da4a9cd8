#pragma once

#include "sync/Sync.h"

#include "RunControl.h"

#include <QDialog>
#include <functional>

class DialogReads;
class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class Prompter;
namespace dox {
class Catalogue;
class DescriptionStore;
} // namespace dox

// The differences between the description file and the database's
// property, each with its state and a direction the user sets (to the
// database, to the file, or skip), and the ways to bring them in step: save
// the push script, apply it on the server, or pull into the file.  A row on
// one side only fills the other by default; a conflict ("different") is
// skipped and highlighted until someone chooses.  After Apply or Pull the
// list is compared again and shows what is left.
class SyncDialog : public QDialog {
    Q_OBJECT
public:
    struct Context {
        QString schema, property, descriptionFile;
        QString server, database;            // named when Apply asks
        dox::Catalogue* catalogue = nullptr; // compared again after a change
        Prompter* prompter = nullptr;
        // After the file or the database changed: the description file's
        // path (one chosen in the dialog, too) to take, and the window's
        // objects to read again (with the list, as one read).
        std::function<void(const QString&)> useFile;
        std::function<void()> refresh;
        RunControl* run = nullptr; // the reads after Apply or a pull run with it
    };
    // Lists `differences` (as differences() read them for the context).
    SyncDialog(Context context, const QList<dox::SyncItem>& differences, QWidget* parent = nullptr);

    // Opens the dialog for the catalogue (not modal; it deletes itself when
    // closed).  Without a description file it first asks for one to choose
    // or create; none chosen, no dialog.  The first comparison is read
    // beside the catalogue as a run of the context's, the window free
    // meanwhile; the dialog opens once it has ended (none after a Cancel or
    // a failure, which is shown).  Apply is offered when the catalogue is a
    // live server.
    static void showFor(Context context, QWidget* parent);

    // The differences between the description file and `catalogue`'s
    // property in the schema, on any thread; those a live server cannot
    // store are marked.
    static QList<dox::SyncItem> differences(dox::Catalogue& catalogue, const QString& schema,
                                            const QString& property, const QString& descriptionFile);

    QTreeWidget* list() const { return m_list; }
    QLabel* status() const { return m_status; }
    // The direction box of a row.
    QComboBox* directionBox(int row) const;
    // The rows with their directions as set.
    QList<dox::SyncItem> rows() const;

    void savePushScript();
    void applyPush();
    void pull();

private:
    // Lists the differences and says how many.
    void list(const QList<dox::SyncItem>& items);
    // After the file or the database changed: the window takes the file,
    // and the list and the window's objects are read again; the status
    // begins with `done`.
    void compareAgain(const QString& done);
    QList<dox::SyncItem> going(dox::SyncDirection direction) const;

    QList<dox::SyncItem> m_items; // the rows, in list order
    Context m_context;
    dox::DescriptionStore* m_live = nullptr;
    QTreeWidget* m_list;
    QLabel* m_status;
    DialogReads* m_reads;
};
