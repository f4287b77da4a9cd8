/*
 * Lists a schema's findings and writes the relations ticked among them into a description file.
 * showFor reads the findings first and builds the dialog from the result, so the constructor
 * itself asks nothing of the catalogue. Accepting collects the ticked rows, merges them into the
 * file, then reads the findings again through DialogReads and lists them anew. Rows and m_findings
 * are tied by position alone, so both have to be refilled together and the rows kept in their
 * order.
 */
#include "FindingsDialog.h"

#include "DialogReads.h"
#include "Error.h"
#include "Prompter.h"
#include "catalogue/DescriptionFile.h"
#include "catalogue/DescriptionFileEdit.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The order must match the header labels and the strings each row is built from. FindingColumn has
// to stay last: it is the stretched column, and the resizing loop in list() stops before it.
enum Column { ObjectColumn, MemberColumn, SeverityColumn, RuleColumn, FindingColumn };

} // namespace

FindingsDialog::FindingsDialog(Context context, const QList<dox::Finding>& findings, QWidget* parent)
    : QDialog(parent), m_context(std::move(context)), m_list(new QTreeWidget), m_status(new QLabel),
      m_accept(nullptr), m_onPage(new QCheckBox(QStringLiteral("List each object's findings on the page at Create"))) {
    setObjectName(QStringLiteral("FindingsDialog"));
    setWindowTitle(QStringLiteral("Findings of schema %1").arg(m_context.schema));
    resize(1000, 520);
    m_list->setObjectName(QStringLiteral("findingsList"));
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels({QStringLiteral("Object"), QStringLiteral("Member"), QStringLiteral("Severity"),
                             QStringLiteral("Rule"), QStringLiteral("Finding")});
    m_list->header()->setStretchLastSection(true);
    m_list->setToolTip(QStringLiteral("Double-click a finding to go to its object"));
    m_status->setObjectName(QStringLiteral("findingsStatus"));
    m_status->setWordWrap(true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    m_accept = buttons->addButton(QStringLiteral("Accept ticked relations"), QDialogButtonBox::ActionRole);
    m_accept->setObjectName(QStringLiteral("bAcceptRelations"));
    m_accept->setToolTip(QStringLiteral("Writes the ticked implied relations into the description file "
                                        "as relations the database does not declare"));
    // Choosing or writing the file may throw, and an exception must not leave a slot into Qt's
    // event loop, so it is caught and told here.
    connect(m_accept, &QPushButton::clicked, this, [this] {
        try {
            acceptRelations();
        } catch (const std::exception& e) {
            m_status->setText(dox::messageOf(e));
            if (m_context.prompter)
                m_context.prompter->showError(dox::messageOf(e));
        }
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Made only after the accept button and the button box, since the list of controls to lock
    // copies their pointers.
    m_reads =
        new DialogReads(this, m_status, m_context.run, m_context.catalogue, m_context.prompter,
                        {m_list, m_onPage, m_accept, buttons->button(QDialogButtonBox::Close)});
    // The box takes ownership of the Cancel button. ActionRole keeps a click from rejecting the
    // dialog, so it only cancels the read.
    buttons->addButton(m_reads->cancelButton(), QDialogButtonBox::ActionRole);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* row, int) {
        if (row && m_context.goTo)
            m_context.goTo(row->text(ObjectColumn));
    });

    m_onPage->setObjectName(QStringLiteral("cbxFindingsOnPage"));
    m_onPage->setChecked(m_context.onPage && *m_context.onPage);
    m_onPage->setEnabled(m_context.onPage != nullptr);
    // The box writes straight through the pointer, so the flag it points to must outlive the
    // dialog.
    connect(m_onPage, &QCheckBox::toggled, this, [this](bool on) {
        if (m_context.onPage)
            *m_context.onPage = on;
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_status);
    layout->addWidget(m_onPage);
    layout->addWidget(buttons);
    list(findings);
}

// Static and free of the dialog's state, so it can run on a worker. The file is opened anew on
// each call, which lets a reread see relations just merged into it.
QList<dox::Finding> FindingsDialog::findings(dox::Catalogue& catalogue, const QString& schema,
                                             const QString& property, const QString& descriptionFile) {
    const auto file = dox::OpenDescFile(descriptionFile);
    return dox::lintCatalogueSchema(catalogue, schema, property, file.get());
}

void FindingsDialog::list(const QList<dox::Finding>& findings) {
    // Row i shows m_findings[i]; acceptRelations() looks the finding up by that index.
    m_findings = findings;
    m_list->clear();
    int implied = 0;
    for (const dox::Finding& f : m_findings) {
        auto* row = new QTreeWidgetItem(m_list, {f.object, f.member, dox::severityName(f.severity), f.rule,
                                                 f.message});
        row->setToolTip(FindingColumn, f.fix.isEmpty() ? f.message : f.message + QLatin1Char('\n') + f.fix);
        // Setting a check state is what gives a row its box. Rows without a fix get none and so
        // never count as ticked. With 12 findings of which 3 have a fix, the status reads "12
        // finding(s); 3 implied relation(s) to accept."
        if (!f.fix.isEmpty()) {
            row->setCheckState(ObjectColumn, Qt::Unchecked);
            ++implied;
        }
    }
    for (int c = ObjectColumn; c < FindingColumn; ++c)
        m_list->resizeColumnToContents(c);
    m_accept->setEnabled(implied > 0);
    m_status->setText(QStringLiteral("%1 finding(s); %2 implied relation(s) to accept.")
                          .arg(m_findings.size())
                          .arg(implied));
}

void FindingsDialog::acceptRelations() {
    QStringList pane; // the relations as the description pane would hold them
    int ticked = 0;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        if (m_list->topLevelItem(i)->checkState(ObjectColumn) == Qt::Checked) {
            const dox::Finding& f = m_findings.at(i);
            // Each relation adds two entries, the object's section line and the fix: two ticked
            // rows of ORDERS give four entries, with [ORDERS] before each fix.
            pane << QStringLiteral("[%1]").arg(f.object) << f.fix;
            ++ticked;
        }
    if (ticked == 0) {
        m_status->setText(QStringLiteral("Tick the relations to accept first."));
        return;
    }
    // The path chosen is kept in the context, so a later accept does not ask again. For a database
    // SALES the name offered is SALES.ini. An empty answer ends the call with nothing written and
    // the ticks left as they are.
    if (m_context.descriptionFile.isEmpty()) {
        m_context.descriptionFile = m_context.prompter->askSaveFile(
            {QStringLiteral("Description files|*.ini|All files|*.*"), QStringLiteral("ini")},
            m_context.database.isEmpty() ? QString() : m_context.database + QStringLiteral(".ini"));
        if (m_context.descriptionFile.isEmpty())
            return;
    }
    // Must come before the reread, which opens the file again. If it throws, neither useFile nor
    // the reread is reached.
    dox::mergeDescriptionPane(m_context.descriptionFile, pane);
    if (m_context.useFile)
        m_context.useFile(m_context.descriptionFile);
    const QString written =
        QStringLiteral("%1 relation(s) written to %2. ").arg(ticked).arg(m_context.descriptionFile);
    // Shared by both callbacks: the read fills the list beside the window, and list() takes it
    // once the read has ended. The reading callback holds copies of the names and not the dialog,
    // which may go while it still runs.
    auto read = std::make_shared<QList<dox::Finding>>();
    m_reads->readAgain(
        QStringLiteral("Looking for findings again\u2026"), written,
        QStringLiteral("Looking again cancelled."),
        [read, schema = m_context.schema, property = m_context.property,
         file = m_context.descriptionFile](dox::Catalogue& c) {
            *read = findings(c, schema, property, file);
        },
        [this, read] { list(*read); }, m_context.refresh);
}

void FindingsDialog::showFor(Context context, QWidget* parent) {
    auto read = std::make_shared<QList<dox::Finding>>();
    // run, catalogue and prompter are dereferenced at once, so none may be null here, and `parent`
    // must still exist when the read ends.
    openOnceRead(
        *context.run, *context.catalogue, *context.prompter,
        QStringLiteral("Looking for findings in schema \"%1\"\u2026").arg(context.schema),
        QStringLiteral("Findings cancelled."),
        [read, schema = context.schema, property = context.property,
         file = context.descriptionFile](dox::Catalogue& c) {
            *read = findings(c, schema, property, file);
        },
        [context, parent, read] {
            auto* dialog = new FindingsDialog(context, *read, parent);
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            dialog->show();
        });
}
