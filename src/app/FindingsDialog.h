#pragma once

#include "lint/Lint.h"

#include "RunControl.h"

#include <QDialog>
#include <functional>

class DialogReads;
class QCheckBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class Prompter;
namespace dox {
class Catalogue;
} // namespace dox

// The findings of the connected schema under the default rules (with the
// description file's descriptions, relations and orphans), one row each.
// A double-click goes to the row's object in the window.  The implied
// relations come with a check box: the ticked ones are written into the
// description file as the team's relations, and the list is read again.
class FindingsDialog : public QDialog {
    Q_OBJECT
public:
    struct Context {
        QString schema, property, descriptionFile;
        QString database;                    // names a new description file
        dox::Catalogue* catalogue = nullptr;
        Prompter* prompter = nullptr;
        std::function<void(const QString&)> goTo;    // an object of the schema
        // After the file changed: its path to take, and the window's objects
        // to read again (with the findings, as one read).
        std::function<void(const QString&)> useFile;
        std::function<void()> refresh;
        // Whether Create lists each object's findings on the page; the
        // dialog's box sets it.
        bool* onPage = nullptr;
        RunControl* run = nullptr; // the reads after accepting run with it
    };
    // Lists `findings` (as findings() read them for the context).
    FindingsDialog(Context context, const QList<dox::Finding>& findings, QWidget* parent = nullptr);

    // Opens the dialog beside the window (it deletes itself when closed).
    // The findings are first read beside the catalogue as a run of the
    // context's, the window free meanwhile; the dialog opens once it has
    // ended (none after a Cancel or a failure, which is shown).
    static void showFor(Context context, QWidget* parent);

    // The findings of the schema in `catalogue`, on any thread.
    static QList<dox::Finding> findings(dox::Catalogue& catalogue, const QString& schema,
                                        const QString& property, const QString& descriptionFile);

    QTreeWidget* list() const { return m_list; }
    QLabel* status() const { return m_status; }
    QPushButton* acceptButton() const { return m_accept; }
    QCheckBox* onPageBox() const { return m_onPage; }
    const QList<dox::Finding>& findings() const { return m_findings; }

    // Writes the ticked implied relations into the description file (asking
    // for one when none is open).
    void acceptRelations();

private:
    // Lists the findings and says how many.
    void list(const QList<dox::Finding>& findings);

    Context m_context;
    QList<dox::Finding> m_findings; // in list order
    QTreeWidget* m_list;
    QLabel* m_status;
    QPushButton* m_accept;
    QCheckBox* m_onPage;
    DialogReads* m_reads;
};
