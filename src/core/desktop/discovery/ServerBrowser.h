#pragma once

#include <QHostAddress>
#include <QStringList>

namespace dox {

// Finds SQL Server instances with the SQL Server Resolution Protocol: one
// CLNT_BCAST_EX datagram (0x02) to UDP port 1434 of `target`, then every
// answer that arrives within `waitMs`.  Entries are "host" for a default
// instance and "host\instance" otherwise, each once.  The program's default
// target is the broadcast address; tests give a loopback address.
struct ServerBrowserOptions {
    QHostAddress target = QHostAddress::Broadcast;
    quint16 port = 1434;
    int waitMs = 2000;
};

QStringList findServers(const ServerBrowserOptions& options);

// The entries of one SVR_RESP datagram; none when it is not one.
QStringList parseServerResponse(const QByteArray& datagram);

} // namespace dox
