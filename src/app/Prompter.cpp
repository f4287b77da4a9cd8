/*
 * Shows the window's messages and questions as modal Qt boxes and file dialogs, all with the same
 * parent widget. The message boxes share the application title. The file dialogs get their filter
 * through qtFileFilter, which rewrites the piped form of a FileDialogSpec into Qt's own.
 */
#include "Prompter.h"

#include "Version.h"

#include <QFileDialog>
#include <QMessageBox>

QString qtFileFilter(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    // Steps through description and patterns in twos. A last part without a partner is left out:
    // "A|*.a|B" splits into three parts, and at i = 2 the test 3 < 3 ends the loop. An empty
    // filter gives an empty result.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts.at(i + 1);
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        out << QStringLiteral("%1 (%2)").arg(parts.at(i), patterns);
    }
    return out.join(QStringLiteral(";;"));
}

void WidgetPrompter::showError(const QString& text) {
    QMessageBox::critical(m_parent, QLatin1String(dox::kApplicationTitle), text);
}

void WidgetPrompter::showInformation(const QString& text) {
    QMessageBox::information(m_parent, QLatin1String(dox::kApplicationTitle), text);
}

void WidgetPrompter::showWarning(const QString& text) {
    QMessageBox::warning(m_parent, QLatin1String(dox::kApplicationTitle), text);
}

// No is the default button, so pressing Enter at once does not agree to anything.
bool WidgetPrompter::askYesNo(const QString& text) {
    return QMessageBox::question(m_parent, QLatin1String(dox::kApplicationTitle), text,
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
           QMessageBox::Yes;
}

Prompter::Unsaved WidgetPrompter::askUnsaved(const QString& text) {
    switch (QMessageBox::question(m_parent, QLatin1String(dox::kApplicationTitle), text,
                                  QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                                  QMessageBox::Save)) {
    case QMessageBox::Save: return Unsaved::Save;
    case QMessageBox::Discard: return Unsaved::Discard;
    // Closing the box without choosing a button also lands here, so nothing is saved or dropped.
    default: return Unsaved::Cancel;
    }
}

QString WidgetPrompter::askSaveFile(const FileDialogSpec& spec, const QString& start) {
    QFileDialog dialog(m_parent, QString(), start, qtFileFilter(spec.filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    dialog.setOption(QFileDialog::ReadOnly, false);
    // Added to a typed name that has no suffix of its own.
    dialog.setDefaultSuffix(spec.defaultSuffix);
    dialog.setSizeGripEnabled(true);
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

QString WidgetPrompter::askOpenFile(const FileDialogSpec& spec, const QString& start) {
    QFileDialog dialog(m_parent, QString(), start, qtFileFilter(spec.filter));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}
