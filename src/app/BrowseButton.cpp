/*
 * Two stateless helpers for file fields: one wires a callback to a small button, the other turns
 * the field's text into a dialog's start path.
 */
#include "BrowseButton.h"

#include <QDir>
#include <QFileInfo>
#include <QToolButton>

QToolButton* makeBrowseButton(const char* name, std::function<void()> browse) {
    auto* button = new QToolButton;
    button->setObjectName(QLatin1String(name));
    button->setText(QStringLiteral("\u2026"));
    button->setToolTip(QStringLiteral("Choose a file"));
    button->setAutoRaise(true);
    QObject::connect(button, &QToolButton::clicked, button, std::move(browse));
    return button;
}

QString browseStart(const QString& fieldText) {
    const QString current = fieldText.trimmed();
    const QFileInfo named(current);
    // Only the folder has to exist, so a file not yet written still counts.
    return !current.isEmpty() && named.absoluteDir().exists() ? named.absoluteFilePath()
                                                              : QDir::homePath();
}
