/*
 * Compares the descriptions in a file with those in a database schema and lets the user bring them
 * in step row by row. showFor settles the file and runs the first comparison, whose result the
 * constructor puts in the tree. From then on m_items holds the compared rows and the combo boxes
 * hold the directions; rows() joins the two by position. Saving a script, applying and pulling
 * each take the rows of one direction through going(). Apply and pull end in compareAgain, which
 * reads both sides anew and rebuilds the list, so directions set before it are gone afterwards.
 */
#include "SyncDialog.h"

#include "DialogReads.h"
#include "Error.h"
#include "Prompter.h"
#include "ServerWorker.h"
#include "TextFile.h"
#include "catalogue/DescriptionFile.h"
#include "db/Catalogue.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The order must match the header labels and the texts given to each row in list(). The loops
// there run from ObjectColumn to DatabaseColumn, so DirectionColumn, which holds a widget instead
// of text, has to stay last.
enum Column { ObjectColumn, MemberColumn, StateColumn, FileColumn, DatabaseColumn, DirectionColumn };

const QColor kConflict(255, 236, 200);

} // namespace

SyncDialog::SyncDialog(Context context, const QList<dox::SyncItem>& differences, QWidget* parent)
    : QDialog(parent), m_context(std::move(context)), m_list(new QTreeWidget),
      m_status(new QLabel) {
    setObjectName(QStringLiteral("SyncDialog"));
    setWindowTitle(QStringLiteral("Sync descriptions"));
    resize(1000, 520);
    // Null without a catalogue or when the catalogue has no description store; Apply is then
    // disabled.
    m_live = m_context.catalogue ? m_context.catalogue->descriptionStore() : nullptr;
    m_list->setObjectName(QStringLiteral("syncList"));
    m_list->setRootIsDecorated(false);
    m_list->setTextElideMode(Qt::ElideMiddle);
    m_list->setHeaderLabels({QStringLiteral("Object"), QStringLiteral("Member"),
                             QStringLiteral("State"), QStringLiteral("File"),
                             QStringLiteral("Database"), QStringLiteral("Direction")});
    m_list->header()->setSectionResizeMode(QHeaderView::Stretch); // the columns share the width
    m_list->header()->setStretchLastSection(false);
    m_status->setObjectName(QStringLiteral("syncStatus"));
    m_status->setWordWrap(true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    auto* save = buttons->addButton(QStringLiteral("Save push script..."), QDialogButtonBox::ActionRole);
    auto* apply = buttons->addButton(QStringLiteral("Apply to database"), QDialogButtonBox::ActionRole);
    auto* pullButton = buttons->addButton(QStringLiteral("Pull into file"), QDialogButtonBox::ActionRole);
    save->setObjectName(QStringLiteral("bSavePush"));
    apply->setObjectName(QStringLiteral("bApplyPush"));
    pullButton->setObjectName(QStringLiteral("bPull"));
    save->setToolTip(QStringLiteral("Saves the statements of the rows set \"to database\""));
    apply->setEnabled(m_live != nullptr);
    apply->setToolTip(m_live ? QStringLiteral("Runs the rows set \"to database\" on the server, all "
                                              "or nothing")
                             : QStringLiteral("A snapshot cannot be changed"));
    pullButton->setToolTip(QStringLiteral("Writes the rows set \"to file\" into the description file "
                                          "and removes the rows set \"remove from file\""));
    // Turns a method into a click handler that shows a failure, since an exception must not leave
    // a slot into Qt's event loop. Only the buttons go through it: a direct call of
    // savePushScript, applyPush or pull lets the exception reach the caller.
    const auto guarded = [this](void (SyncDialog::*action)()) {
        return [this, action] {
            try {
                (this->*action)();
            } catch (const std::exception& e) {
                m_status->setText(dox::messageOf(e)); // the rows keep their directions
                if (m_context.prompter)
                    m_context.prompter->showError(dox::messageOf(e));
            }
        };
    };
    connect(save, &QPushButton::clicked, this, guarded(&SyncDialog::savePushScript));
    connect(apply, &QPushButton::clicked, this, guarded(&SyncDialog::applyPush));
    connect(pullButton, &QPushButton::clicked, this, guarded(&SyncDialog::pull));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    m_reads = new DialogReads(
        this, m_status, m_context.run, m_context.catalogue, m_context.prompter,
        {m_list, save, apply, pullButton, buttons->button(QDialogButtonBox::Close)});
    // The cancel button belongs to m_reads, so it can join the row of buttons only after m_reads
    // has been made.
    buttons->addButton(m_reads->cancelButton(), QDialogButtonBox::ActionRole);

    auto* layout = new QVBoxLayout(this);
    // The list and the status label were created without a parent; adding them to this layout
    // makes the dialog their owner.
    layout->addWidget(m_list, 1);
    layout->addWidget(m_status);
    layout->addWidget(buttons);
    list(differences);
}

// Static and working only on its arguments, it touches no widget or member, which lets the reads
// run it away from the window's thread.
QList<dox::SyncItem> SyncDialog::differences(dox::Catalogue& catalogue, const QString& schema,
                                             const QString& property, const QString& descriptionFile) {
    // Held for the whole function, because the steps below are given only the bare pointer.
    const auto file = dox::OpenDescFile(descriptionFile);
    const QList<dox::DescribedObject> inventory =
        dox::describeSchema(catalogue, schema, property, file.get());
    // Orphans are entries of the file that match nothing in the inventory, so the inventory has to
    // be complete before they are looked for.
    QList<dox::SyncItem> items = dox::compareDescriptions(inventory, dox::findOrphans(file.get(), inventory));
    if (dox::DescriptionStore* live = catalogue.descriptionStore())
        dox::markUnsupported(items, *live, schema);
    return items;
}

// Rebuilds the tree and m_items together. Row i of the tree must stay item i of m_items, as rows()
// pairs them by index: skip or add in both, and do not turn on sorting in the tree.
void SyncDialog::list(const QList<dox::SyncItem>& items) {
    m_list->clear();
    m_items.clear();
    int unsupported = 0;
    for (const dox::SyncItem& item : items) {
        if (item.state == dox::SyncState::Same)
            continue;
        QString state = item.unsupported ? QStringLiteral("not supported by this server")
                                         : dox::stateName(item);
        if (!item.renamedTo.isEmpty())
            state += QStringLiteral("; perhaps renamed to ") + item.renamedTo;
        auto* row = new QTreeWidgetItem(m_list, {item.object, item.member, state, item.file,
                                                 item.database, QString()});
        // The tree elides long texts in the middle, so the tooltip carries the full one.
        for (int c = ObjectColumn; c <= DatabaseColumn; ++c)
            row->setToolTip(c, row->text(c));
        // What the server cannot store never goes to the database; what
        // matches nothing can only leave the file.
        auto* direction = new QComboBox;
        const bool orphan = item.state == dox::SyncState::Orphan;
        for (const auto d : {dox::SyncDirection::ToDatabase, dox::SyncDirection::ToFile,
                             dox::SyncDirection::RemoveFromFile, dox::SyncDirection::Skip})
            if (!(item.unsupported && d == dox::SyncDirection::ToDatabase) &&
                (orphan ? d == dox::SyncDirection::RemoveFromFile || d == dox::SyncDirection::Skip
                        : d != dox::SyncDirection::RemoveFromFile))
                direction->addItem(dox::directionName(d), int(d));
        // findData gives -1 when the wanted direction was not offered. An unsupported row wanting
        // "to database" would thus land on index 0, which is "to file"; the check below notices
        // that the box does not hold what was asked for and moves it to skip, so that nothing is
        // written unasked.
        direction->setCurrentIndex(qMax(0, direction->findData(int(item.direction))));
        if (direction->currentData().toInt() != int(item.direction))
            direction->setCurrentIndex(direction->findData(int(dox::SyncDirection::Skip)));
        m_list->setItemWidget(row, DirectionColumn, direction);
        // Only a conflict the user can settle either way is coloured; an unsupported row already
        // says in its state why it is held back.
        if (item.state == dox::SyncState::Different && !item.unsupported)
            for (int c = ObjectColumn; c <= DatabaseColumn; ++c)
                row->setBackground(c, kConflict);
        unsupported += item.unsupported;
        m_items << item;
    }
    // One row reads "1 difference.", none or three read "0 differences." and "3 differences.".
    QString text = QStringLiteral("%1 difference%2.").arg(m_items.size())
                       .arg(m_items.size() == 1 ? QString() : QStringLiteral("s"));
    if (unsupported > 0)
        text += QStringLiteral(" %1 not supported by this server.").arg(unsupported);
    m_status->setText(text);
}

// The context is a copy, so a file chosen here travels on with it into the comparison and the
// dialog.
void SyncDialog::showFor(Context context, QWidget* parent) {
    if (context.descriptionFile.isEmpty()) {
        context.descriptionFile = context.prompter->askSaveFile(
            {QStringLiteral("Description files|*.ini|All files|*.*"), QStringLiteral("ini")},
            context.database.isEmpty() ? QString() : context.database + QStringLiteral(".ini"));
        if (context.descriptionFile.isEmpty())
            return;
    }
    // Filled by the read and used by the step that opens the dialog; shared, as this function may
    // have returned by then.
    auto items = std::make_shared<QList<dox::SyncItem>>();
    openOnceRead(
        *context.run, *context.catalogue, *context.prompter,
        QStringLiteral("Comparing the descriptions of schema \"%1\"\u2026").arg(context.schema),
        QStringLiteral("Sync cancelled."),
        [items, schema = context.schema, property = context.property,
         file = context.descriptionFile](dox::Catalogue& c) {
            *items = differences(c, schema, property, file);
        },
        [context, parent, items] {
            auto* dialog = new SyncDialog(context, *items, parent);
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            dialog->open();
        });
}

QComboBox* SyncDialog::directionBox(int row) const {
    return qobject_cast<QComboBox*>(m_list->itemWidget(m_list->topLevelItem(row), DirectionColumn));
}

// Works on a copy: m_items keeps the directions the comparison proposed, while the boxes alone
// hold what the user chose.
QList<dox::SyncItem> SyncDialog::rows() const {
    QList<dox::SyncItem> out = m_items;
    for (int i = 0; i < out.size(); ++i)
        out[i].direction = dox::SyncDirection(directionBox(i)->currentData().toInt());
    return out;
}

QList<dox::SyncItem> SyncDialog::going(dox::SyncDirection direction) const {
    QList<dox::SyncItem> out;
    for (const dox::SyncItem& item : rows())
        if (item.direction == direction)
            out << item;
    return out;
}

void SyncDialog::savePushScript() {
    // Proposes a script beside the description file: for /data/shop.ini that is /data/push.sql.
    const QString besideFile =
        QFileInfo(m_context.descriptionFile).absoluteDir().filePath(QStringLiteral("push.sql"));
    const QString path = m_context.prompter->askSaveFile(
        {QStringLiteral("SQL scripts|*.sql|All files|*.*"), QString()}, besideFile);
    if (path.isEmpty())
        return;
    const QStringList statements = dox::pushStatements(going(dox::SyncDirection::ToDatabase),
                                                       m_context.schema, m_context.property, false);
    dox::writeTextLines(path, dox::pushScript(statements), dox::FinalBreak::Yes);
    m_status->setText(QStringLiteral("%1 statements saved to %2.").arg(statements.size()).arg(path));
}

void SyncDialog::applyPush() {
    // The button is disabled without a store, but the method is public and can be called directly.
    if (!m_live)
        return;
    const QList<dox::SyncItem> items = going(dox::SyncDirection::ToDatabase);
    if (items.isEmpty()) {
        m_status->setText(QStringLiteral("No row is set \"to database\"."));
        return;
    }
    // Names each row for the question: a member as ORDERS.ID, the object itself as ORDERS.
    QStringList list;
    for (const dox::SyncItem& item : items)
        list << (item.member.isEmpty() ? item.object : item.object + QLatin1Char('.') + item.member);
    // The three names go into one arg call, which replaces their places in a single pass; a "%4"
    // inside a database name is therefore left as it stands.
    if (!m_context.prompter->askYesNo(
            QStringLiteral("Change %1 description%2 in database %3 on server %4?\n\n%5")
                .arg(items.size())
                .arg(items.size() == 1 ? QString() : QStringLiteral("s"))
                .arg(m_context.database, m_context.server, list.join(QLatin1Char('\n')))))
        return;
    const QStringList statements =
        dox::pushStatements(items, m_context.schema, m_context.property, false);
    // The worker tells the dialog how far it came.
    const auto tell = [status = QPointer<QLabel>(m_status)](const QString& text) {
        // Labels may be touched only on the window's thread, so a call from the worker is queued
        // to the thread of qApp. The dialog may be closed before its turn comes, hence the
        // QPointer, tested there and not here.
        QMetaObject::invokeMethod(qApp, [status, text] {
            if (status)
                status->setText(text);
        });
    };
    m_reads->read(
        QStringLiteral("Applying\u2026"),
        [statements, tell](dox::Catalogue& c, const ReadStep& step) {
            dox::applyStatements(*c.descriptionStore(), statements, [&](int done, int total) {
                step();
                if (done == total)
                    step.withdrawCancel(); // the commit is not to be stopped
                tell(QStringLiteral("Applying %1 of %2").arg(done).arg(total));
            });
        },
        [this, applied = statements.size()](bool finished) {
            // Without a finished run the list is not compared again, so the rows and their chosen
            // directions stay for another try.
            if (!finished)
                return m_status->setText(QStringLiteral("Apply cancelled; nothing was changed."));
            compareAgain(QStringLiteral("%1 statements applied. ").arg(applied));
        });
}

void SyncDialog::compareAgain(const QString& done) {
    // The window takes the file first, so that the refresh handed to the read below already finds
    // it in use.
    if (m_context.useFile)
        m_context.useFile(m_context.descriptionFile);
    auto items = std::make_shared<QList<dox::SyncItem>>();
    m_reads->readAgain(
        QStringLiteral("Comparing again\u2026"), done, QStringLiteral("Comparing again cancelled."),
        [items, schema = m_context.schema, property = m_context.property,
         file = m_context.descriptionFile](dox::Catalogue& c) {
            *items = differences(c, schema, property, file);
        },
        [this, items] { list(*items); }, m_context.refresh);
}

// Reads the boxes for both directions before compareAgain, which replaces them. It changes only
// the file, so it works for a snapshot too.
void SyncDialog::pull() {
    // A row set "to file" is written even where the file differs.
    const QList<dox::SyncItem> items = going(dox::SyncDirection::ToFile);
    const int filled = dox::pullIntoFile(m_context.descriptionFile, items, true);
    const int removed = dox::removeFromFile(m_context.descriptionFile, going(dox::SyncDirection::RemoveFromFile));
    // Rows whose names the file cannot hold are listed in the status, or they would seem to have
    // been filled.
    const QStringList skipped = dox::unpullable(items, true);
    QString text = QStringLiteral("%1 values filled into %2. ").arg(filled).arg(m_context.descriptionFile);
    if (removed > 0)
        text += QStringLiteral("%1 removed from it. ").arg(removed);
    if (!skipped.isEmpty())
        text += QStringLiteral("Skipped, the file cannot hold the name: %1. ")
                    .arg(skipped.join(QStringLiteral(", ")));
    compareAgain(text);
}
