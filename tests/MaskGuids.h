#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>

// Generated code carries a new interface GUID on every run; tests compare
// it as "{GUID}".
inline QString maskGuids(QString text) {
    static const QRegularExpression guid(QStringLiteral("\\{[0-9A-F-]{36}\\}"));
    return text.replace(guid, QStringLiteral("{GUID}"));
}

inline QStringList maskGuids(QStringList lines) {
    for (QString& line : lines)
        line = maskGuids(line);
    return lines;
}
