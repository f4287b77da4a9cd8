/*
 * Reads a named style sheet from the resources and sets it on the application only once it has
 * proved readable and not blank.
 */
#include "Theme.h"

#include <QApplication>
#include <QFile>

QString applyInterfaceStyle(QApplication& app, const QString& name) {
    QFile sheet(QStringLiteral(":/styles/%1.qss").arg(name));
    if (!sheet.open(QIODevice::ReadOnly))
        return QStringLiteral("The style \"%1\" cannot be applied: %2")
            .arg(name, sheet.errorString());
    const QString text = QString::fromUtf8(sheet.readAll());
    // A sheet of white space alone counts as empty too.
    if (text.trimmed().isEmpty())
        return QStringLiteral("The style \"%1\" cannot be applied: it is empty.").arg(name);
    app.setStyleSheet(text);
    return QString();
}
