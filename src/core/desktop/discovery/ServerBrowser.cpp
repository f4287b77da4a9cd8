/*
 * Asks for SQL Server instances with a single UDP datagram and gathers the answers until the
 * waiting time is over. findServers sends the request and collects; parseServerResponse turns each
 * datagram into entries and needs no socket, so it can be used alone. A failed bind or send throws
 * Error, while silence just gives an empty list.
 */
#include "ServerBrowser.h"

#include "Error.h"

#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QThread>
#include <QUdpSocket>

namespace dox {

QStringList parseServerResponse(const QByteArray& datagram) {
    // SVR_RESP: 0x05, a 16-bit little-endian length, then the instances as
    // "ServerName;H;InstanceName;I;IsClustered;No;Version;V;tcp;1433;;" …
    if (datagram.size() < 3 || quint8(datagram.at(0)) != 0x05)
        return {};
    // The bytes 0x2C 0x01 give 44 + 256 = 300. The quint8 casts keep bytes from 0x80 up from
    // turning negative. mid() stops at the end of a datagram shorter than its stated length.
    const int length = quint8(datagram.at(1)) | (quint8(datagram.at(2)) << 8);
    const QString text = QString::fromLatin1(datagram.mid(3, length));
    QStringList out;
    for (const QString& instance : text.split(QStringLiteral(";;"), Qt::SkipEmptyParts)) {
        const QStringList fields = instance.split(QLatin1Char(';'));
        QString host, name;
        // Fields come as name and value in turn; a last name without a value is passed over.
        for (int i = 0; i + 1 < fields.size(); i += 2) {
            if (fields.at(i).compare(QLatin1String("ServerName"), Qt::CaseInsensitive) == 0)
                host = fields.at(i + 1);
            else if (fields.at(i).compare(QLatin1String("InstanceName"), Qt::CaseInsensitive) == 0)
                name = fields.at(i + 1);
        }
        if (host.isEmpty())
            continue;
        if (name.isEmpty() || name.compare(QLatin1String("MSSQLSERVER"), Qt::CaseInsensitive) == 0)
            out << host;
        else
            out << host + QLatin1Char('\\') + name;
    }
    return out;
}

QStringList findServers(const ServerBrowserOptions& options) {
    QUdpSocket socket;
    // The local address must be of the target's family to reach it; port 0 lets the system choose
    // a free one.
    if (!socket.bind(QHostAddress(options.target.protocol() == QAbstractSocket::IPv6Protocol
                                      ? QHostAddress::AnyIPv6
                                      : QHostAddress::AnyIPv4),
                     0))
        throw Error(QStringLiteral("Cannot look for servers: %1").arg(socket.errorString()));
    if (socket.writeDatagram(QByteArray(1, '\x02'), options.target, options.port) < 0)
        throw Error(QStringLiteral("Cannot look for servers: %1").arg(socket.errorString()));

    QStringList servers;
    QElapsedTimer clock;
    clock.start();
    // An answer does not end the loop, since further servers may still reply; each round waits
    // just for what is left of waitMs.
    for (qint64 left = options.waitMs; left > 0; left = options.waitMs - clock.elapsed()) {
        if (!socket.hasPendingDatagrams() && !socket.waitForReadyRead(int(left))) {
            // An ICMP "port unreachable" ends the wait at once; wait on.
            if (socket.error() != QAbstractSocket::SocketTimeoutError)
                QThread::msleep(quint64(qMin<qint64>(left, 20)));
            continue;
        }
        while (socket.hasPendingDatagrams())
            for (const QString& s : parseServerResponse(socket.receiveDatagram().data()))
                if (!servers.contains(s, Qt::CaseInsensitive))
                    servers << s;
    }
    return servers;
}

} // namespace dox
