#pragma once

#include "sync/Sync.h"

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;
class QTreeWidget;
class Prompter;
namespace dox {
class Catalogue;
class DescFile;
class OdbcCatalogue;
} // namespace dox

// The differences between the description file and the database's
// property as a checkable list, with the ways to bring them in step: save
// the push script, apply it on the server, or pull into the file.  Only the
// checked rows take part.
class SyncDialog : public QDialog {
    Q_OBJECT
public:
    struct Context {
        QString schema, property, descriptionFile;
        dox::OdbcCatalogue* live = nullptr; // none: a snapshot (no apply)
        Prompter* prompter = nullptr;
        std::function<void()> refresh; // after the file or the database changed
    };
    SyncDialog(QList<dox::SyncItem> items, Context context, QWidget* parent = nullptr);

    // Compares the schema's descriptions in `tmp` and the catalogue and opens
    // the dialog (not modal; it deletes itself when closed).  Apply is
    // offered when the catalogue is a live server.
    static SyncDialog* showFor(dox::Catalogue& catalogue, const dox::DescFile* tmp,
                               Context context, QWidget* parent);

    QTreeWidget* list() const { return m_list; }
    // The checked rows.
    QList<dox::SyncItem> chosen() const;

    void savePushScript();
    void applyPush();
    void pull();

private:
    QList<dox::SyncItem> m_items; // the rows, in list order
    Context m_context;
    QTreeWidget* m_list;
    QLabel* m_status;
};
