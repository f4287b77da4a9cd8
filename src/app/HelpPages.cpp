/*
 * Builds the Help button with its menu of two entries, and the texts behind them. Quick guide only
 * triggers the action the window hands in, so the menu and the window's key lead to the same
 * handler; About asks the prompter to show aboutText(). guidePage() and aboutText() are static and
 * keep no state: the caller supplies the list of keys and shows the page itself.
 */
#include "HelpPages.h"

#include "Prompter.h"
#include "Version.h"
#include "docgen/HtmlBlocks.h"
#include "docgen/StyleSheet.h"

#include <QMenu>
#include <QAction>
#include <QToolButton>

// The button has no parent here: the caller must place it in a widget, which then owns it. The
// menu belongs to the button and goes with it.
HelpPages::HelpPages(QWidget* window, Prompter& prompter, QAction* guide)
    : QObject(window), m_button(new QToolButton) {
    m_button->setObjectName(QStringLiteral("bHelp"));
    m_button->setText(QStringLiteral("Help"));
    m_button->setToolTip(QStringLiteral("Quick guide (F1) and About"));
    m_button->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(m_button);
    // Text after the tab is drawn in the menu's shortcut column. The entry gets no shortcut of its
    // own, as a second action on the same key would make that key ambiguous.
    QAction* quickGuide = menu->addAction(
        QStringLiteral("Quick guide\t%1").arg(guide->shortcut().toString(QKeySequence::NativeText)));
    QAction* about = menu->addAction(QStringLiteral("About"));
    m_button->setMenu(menu);
    connect(quickGuide, &QAction::triggered, guide, &QAction::trigger);
    // The prompter is held by reference and must outlive this object.
    connect(about, &QAction::triggered, this, [&prompter] { prompter.showInformation(aboutText()); });
}

// Puts together the header with the default style sheet's lines, one table of topics and the
// closing tags. The table has a single place marker, %1, for the keys, which are escaped so that
// an ampersand or angle bracket shows as typed. A percent sign before a digit anywhere else in the
// table would be taken as another marker; the one in its width is followed by a quote and stays.
QString HelpPages::guidePage(const QString& keys) {
    QStringList lines;
    dox::WriteHtmlHeader(lines, dox::DefaultStyleSheetLines());
    lines << QStringLiteral(
        "<h3 class=\"\">Quick guide</h3><table width=\"100%\" cellspacing=\"0\" cellpadding=\"4\">"
        "<tr><td class=\"title\">Connect</td><td>Name the server (host, host,port or host\\instance) "
        "and the database, sign in with your SQL login or OS Authentication, press Connect. A "
        "snapshot file (.json) in Database works without a server; samples/shop.json is one.</td></tr>"
        "<tr><td class=\"title\">Tick</td><td>Tick the tables, views, procedures and functions to "
        "document (a click on the box or the space key; a category ticks its objects; the filter "
        "above the tree narrows it).</td></tr>"
        "<tr><td class=\"title\">Create</td><td>Create (Ctrl+Enter) writes the page, the "
        "descriptions, Pascal code and SQL; each page saves its text (Ctrl+S).</td></tr>"
        "<tr><td class=\"title\">Description file</td><td>INI text, one section per object: "
        "_Description, _Note, _Scope, _FootNote, _Checked and a key per column or parameter; it "
        "wins over the database's property. Use \\n for a line break and @@name@@ for a link. "
        "_Relation.name=Column -> Other(Key) keeps a relation the database does not declare; "
        "it shows dashed and marked \"(not declared)\".</td></tr>"
        "<tr><td class=\"title\">Coverage and sync</td><td>The Described column counts described "
        "members; Sync... compares the file with the database and pushes, applies or pulls. "
        "Findings... (on the Descriptions page) lists what a reviewer would point at and writes "
        "the implied relations you tick into the file; its box lists them on the page at "
        "Create.</td></tr>"
        "<tr><td class=\"title\">Diagram and details</td><td>Include Diagram heads the page with the "
        "tables, views and their keys (an overview of groups for large schemas); Include Details adds "
        "each object's triggers, constraints, index options, size, source and dependencies.</td></tr>"
        "<tr><td class=\"title\">Changes</td><td>Compare... (on the Preview page) shows what changed "
        "since a snapshot: objects, columns, keys, indexes, sources and descriptions.</td></tr>"
        "<tr><td class=\"title\">Publish</td><td>Publish... (on the Preview page) writes every schema "
        "as a site of linked pages, as Markdown, or as a data dictionary (CSV); a second publish rewrites only what changed.</td></tr>"
        "<tr><td class=\"title\">Keys</td><td>%1</td></tr>"
        "<tr><td class=\"title\">Command line</td><td>doxtera-cli document, snapshot, coverage, sync, "
        "diff and publish do the same without a window; doxtera-cli --help lists them.</td></tr>"
        "</table>").arg(keys.toHtmlEscaped())
          << QStringLiteral("</body></html>");
    return lines.join(QStringLiteral("\r\n"));
}

QString HelpPages::aboutText() {
    return QStringLiteral("Doxtera for MS SQL %1\n%2\n\n"
                          "Built on Qt %3 (LGPL 3), Qt WebEngine (LGPL 3, with Chromium's licences), "
                          "QScintilla (GPL 3), QtKeychain (BSD), Graphviz (EPL 1.0), unixODBC (LGPL 2.1) "
                          "and FreeTDS (LGPL 2).")
        .arg(dox::versionText(), QLatin1String(dox::kCopyright), QLatin1String(qVersion()));
}
