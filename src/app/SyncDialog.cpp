#include "SyncDialog.h"

#include "Error.h"
#include "Prompter.h"
#include "TextFile.h"
#include "db/OdbcCatalogue.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

SyncDialog::SyncDialog(QList<dox::SyncItem> items, Context context, QWidget* parent)
    : QDialog(parent), m_context(std::move(context)), m_list(new QTreeWidget),
      m_status(new QLabel) {
    setObjectName(QStringLiteral("SyncDialog"));
    setWindowTitle(QStringLiteral("Sync descriptions"));
    resize(900, 480);
    m_list->setObjectName(QStringLiteral("syncList"));
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels({QStringLiteral("Object"), QStringLiteral("Member"),
                             QStringLiteral("File"), QStringLiteral("Database"),
                             QStringLiteral("Action")});
    for (const dox::SyncItem& item : items) {
        if (item.state == dox::SyncState::Same)
            continue;
        const QString action = item.state == dox::SyncState::OnlyInDatabase
                                   ? QStringLiteral("pull")
                                   : QStringLiteral("push");
        auto* row = new QTreeWidgetItem(m_list, {item.object, item.member, item.file, item.database,
                                                 action});
        row->setCheckState(0, Qt::Checked);
        row->setToolTip(2, item.file);
        row->setToolTip(3, item.database);
        m_items << item;
    }
    m_list->header()->setSectionResizeMode(QHeaderView::Interactive);
    m_status->setObjectName(QStringLiteral("syncStatus"));
    m_status->setText(QStringLiteral("%1 difference%2.").arg(m_items.size())
                          .arg(m_items.size() == 1 ? QString() : QStringLiteral("s")));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    auto* save = buttons->addButton(QStringLiteral("Save push script..."), QDialogButtonBox::ActionRole);
    auto* apply = buttons->addButton(QStringLiteral("Apply to database"), QDialogButtonBox::ActionRole);
    auto* pullButton = buttons->addButton(QStringLiteral("Pull into file"), QDialogButtonBox::ActionRole);
    save->setObjectName(QStringLiteral("bSavePush"));
    apply->setObjectName(QStringLiteral("bApplyPush"));
    pullButton->setObjectName(QStringLiteral("bPull"));
    apply->setEnabled(m_context.live != nullptr);
    apply->setToolTip(m_context.live ? QString() : QStringLiteral("A snapshot cannot be changed"));
    const auto guarded = [this](void (SyncDialog::*action)()) {
        return [this, action] {
            try {
                (this->*action)();
            } catch (const std::exception& e) {
                if (m_context.prompter)
                    m_context.prompter->showError(dox::messageOf(e));
            }
        };
    };
    connect(save, &QPushButton::clicked, this, guarded(&SyncDialog::savePushScript));
    connect(apply, &QPushButton::clicked, this, guarded(&SyncDialog::applyPush));
    connect(pullButton, &QPushButton::clicked, this, guarded(&SyncDialog::pull));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_status);
    layout->addWidget(buttons);
}

SyncDialog* SyncDialog::showFor(dox::Catalogue& catalogue, const dox::DescFile* tmp,
                                Context context, QWidget* parent) {
    context.live = dynamic_cast<dox::OdbcCatalogue*>(&catalogue);
    QList<dox::SyncItem> items = dox::compareDescriptions(
        dox::describeSchema(catalogue, context.schema, context.property, tmp));
    auto* dialog = new SyncDialog(std::move(items), std::move(context), parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

QList<dox::SyncItem> SyncDialog::chosen() const {
    QList<dox::SyncItem> out;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        if (m_list->topLevelItem(i)->checkState(0) == Qt::Checked)
            out << m_items.at(i);
    return out;
}

void SyncDialog::savePushScript() {
    const QString path = m_context.prompter->askSaveFile(
        {QStringLiteral("SQL scripts|*.sql|All files|*.*"), QString()}, QStringLiteral("push.sql"));
    if (path.isEmpty())
        return;
    const QStringList statements =
        dox::pushStatements(chosen(), m_context.schema, m_context.property, false);
    dox::writeTextLines(path, dox::pushScript(statements), dox::FinalBreak::Yes);
    m_status->setText(QStringLiteral("%1 statements saved to %2.").arg(statements.size()).arg(path));
}

void SyncDialog::applyPush() {
    if (!m_context.live)
        return;
    const QStringList statements =
        dox::pushStatements(chosen(), m_context.schema, m_context.property, false);
    dox::applyStatements(*m_context.live, statements, [this](int done, int total) {
        m_status->setText(QStringLiteral("Applying %1 of %2").arg(done).arg(total));
        m_status->repaint();
    });
    m_status->setText(QStringLiteral("%1 statements applied.").arg(statements.size()));
    if (m_context.refresh)
        m_context.refresh();
}

void SyncDialog::pull() {
    if (m_context.descriptionFile.isEmpty())
        throw dox::Error(QStringLiteral("No description file is named."));
    const QList<dox::SyncItem> items = chosen();
    const int filled = dox::pullIntoFile(m_context.descriptionFile, items, false);
    QString text = QStringLiteral("%1 values filled into %2.").arg(filled).arg(m_context.descriptionFile);
    const QStringList skipped = dox::unpullable(items, false);
    if (!skipped.isEmpty())
        text += QStringLiteral(" Skipped, the file cannot hold the name: %1.")
                    .arg(skipped.join(QStringLiteral(", ")));
    m_status->setText(text);
    if (m_context.refresh)
        m_context.refresh();
}
