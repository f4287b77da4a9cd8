#pragma once

#include "Version.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

// Points the per-user settings at a temporary folder for the whole test, and
// gives raw access to the file behind them.
class SettingsFixture {
public:
    SettingsFixture() {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path());
    }
    QString filePath() const {
        return m_dir.filePath(QStringLiteral("%1/%2.conf")
                                  .arg(QLatin1String(dox::kCompany), QLatin1String(dox::kProduct)));
    }
    void clear() { QFile::remove(filePath()); }
    // Writes the file by hand, as another program or a person would.
    void write(const QByteArray& content) {
        QDir().mkpath(QFileInfo(filePath()).path());
        QFile f(filePath());
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(content);
    }
    QSettings raw() const { return {filePath(), QSettings::IniFormat}; }

private:
    QTemporaryDir m_dir;
};
