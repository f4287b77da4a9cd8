/*
 * Runs a scripted server process for a test and tells the test where to connect and what was
 * received. The constructor writes the script, starts the process and waits for the port it
 * prints; the log is read back from a file in the same temporary folder.
 */
#pragma once

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Runs tests/peers/tds_peer.py on 127.0.0.1 with a script, for as long as
// the object lives.
class TdsPeer {
public:
    explicit TdsPeer(const QJsonObject& script) {
        const QString scriptPath = m_dir.filePath(QStringLiteral("script.json"));
        QFile f(scriptPath);
        f.open(QIODevice::WriteOnly);
        f.write(QJsonDocument(script).toJson());
        // Closing flushes the script to disk before the process is started to read it.
        f.close();
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("python3"),
                        {QStringLiteral(DOXTERA_SOURCE_DIR "/tests/peers/tds_peer.py"), scriptPath,
                         QStringLiteral("--log"), logPath()});
        // Waits up to ten seconds for a line such as PORT 50123, whose number starts at the sixth
        // character. Without one the port stays 0.
        if (m_process.waitForReadyRead(10000)) {
            const QByteArray line = m_process.readLine().trimmed();
            if (line.startsWith("PORT "))
                m_port = line.mid(5).toUShort();
        }
    }
    ~TdsPeer() {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
    quint16 port() const { return m_port; }
    QString server() const { return QStringLiteral("127.0.0.1,%1").arg(m_port); }
    QString logPath() const { return m_dir.filePath(QStringLiteral("peer.log")); }
    // Every statement or login the peer received, one JSON object each.
    QList<QJsonObject> log() const {
        QList<QJsonObject> out;
        QFile f(logPath());
        if (f.open(QIODevice::ReadOnly))
            for (const QByteArray& line : f.readAll().split('\n'))
                if (!line.isEmpty())
                    out << QJsonDocument::fromJson(line).object();
        return out;
    }

private:
    // Declared before the process, so it is destroyed after it.
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
};
