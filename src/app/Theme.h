#pragma once

#include <QString>

class QApplication;

// The user-interface style compiled into the program.
inline const QString kInterfaceStyle = QStringLiteral("Iceberg Classico");

// Applies the named style (a style sheet in the program's resources).
// Returns an empty text on success, otherwise the reason it could not be
// applied; the application then keeps its default look.
QString applyInterfaceStyle(QApplication& app, const QString& name);
