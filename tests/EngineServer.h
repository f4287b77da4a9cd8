#pragma once

// The SQL Server-compatible server the engine suite runs on: the one
// DOXTERA_TEST_SERVER names ("host,port user password"), or the engine of
// the kit beside the repository, started on a port of its own.

#include "db/Connection.h"
#include "db/OdbcCatalogue.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <memory>

struct EngineServer {
    QString server, user, password;
    QString kit;  // the kit's folder when the suite started the engine
    int port = 0; // its TDS port
    QString problem; // why there is none; empty when there is one
    bool skipped = false; // neither a named server nor the kit: skip, not fail

    // Finds or starts the server.
    static EngineServer find(const QString& kitFolder, int port) {
        EngineServer s;
        const QString named = qEnvironmentVariable("DOXTERA_TEST_SERVER");
        if (!named.isEmpty()) {
            const QStringList parts = named.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (parts.size() != 3)
                s.problem = QStringLiteral("DOXTERA_TEST_SERVER must be \"host,port user password\"");
            else
                s.server = parts.at(0), s.user = parts.at(1), s.password = parts.at(2);
            return s;
        }
        if (!QFileInfo::exists(kitFolder + QStringLiteral("/start.sh"))) {
            s.skipped = true;
            s.problem = QStringLiteral("No SQL Server-compatible server: neither DOXTERA_TEST_SERVER "
                                       "nor the engine kit at %1").arg(kitFolder);
            return s;
        }
        QProcess start;
        start.start(QStringLiteral("bash"), {kitFolder + QStringLiteral("/start.sh"), QString::number(port)});
        if (!start.waitForFinished(300000) || start.exitCode() != 0) {
            s.problem = QStringLiteral("The engine did not start: %1")
                            .arg(QString::fromLocal8Bit(start.readAllStandardError()).right(2000));
            return s;
        }
        const QStringList line =
            QString::fromLocal8Bit(start.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
        if (line.size() != 3) {
            s.problem = QStringLiteral("The engine's start printed no connection line.");
            return s;
        }
        s.server = line.at(0), s.user = line.at(1), s.password = line.at(2);
        s.kit = kitFolder;
        s.port = port;
        return s;
    }

    // Runs one of the kit's scripts (stop.sh, start.sh) for the suite's port.
    bool kitScript(const char* script) const {
        if (kit.isEmpty())
            return false;
        QProcess p;
        p.start(QStringLiteral("bash"), {kit + QLatin1Char('/') + QLatin1String(script), QString::number(port)});
        return p.waitForFinished(300000) && p.exitCode() == 0;
    }

    std::unique_ptr<dox::Connection> connect(const QString& database) const {
        auto c = std::make_unique<dox::Connection>();
        c->SetConnectionParams(server, database, user, password, false);
        c->open();
        return c;
    }
};

// Runs a T-SQL script's batches (separated by lines "GO") on the
// connection, in order; throws dox::Error on the first that fails.
inline void runScript(dox::Connection& connection, const QString& script) {
    auto& catalogue = dynamic_cast<dox::OdbcCatalogue&>(connection.catalogue());
    static const QRegularExpression go(QStringLiteral("^\\s*GO\\s*$"),
                                       QRegularExpression::CaseInsensitiveOption |
                                           QRegularExpression::MultilineOption);
    for (const QString& batch : script.split(go))
        if (!batch.trimmed().isEmpty())
            catalogue.rows(batch);
}
