#pragma once
#include "net/EchoFacility.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

// The real echo service behind PingConsole: an ICMP datagram socket where the system grants
// one, else a raw ICMP socket, else the system's ping program.
namespace modPing {

// Reply status numbers as the Windows ICMP service reports them.
constexpr quint32 IpSuccess = 0;
constexpr quint32 IpDestNetUnreachable = 11002;
constexpr quint32 IpDestHostUnreachable = 11003;
constexpr quint32 IpReqTimedOut = 11010;
constexpr quint32 IpTtlExpiredTransit = 11013;
constexpr quint32 IpGeneralFailure = 11050;

// True: Linux sockets need no library start-up.
bool StartSockets();
// Nothing to release on Linux; kept so every start has its stop.
void StopSockets();
// One echo request ("hello", 500 ms) to a numeric IPv4 address; fills the reply and returns its
// status, or -1 when no request was sent (rejected address, no way to send).
qint32 EchoRequest(const QString& address, EchoReply& reply);

// The address as inet_addr reads it (dotted, shortened, octal and hex forms), in host order;
// 0xFFFFFFFF (INADDR_NONE) when the text is no numeric IPv4 address.
quint32 InetAddr(const QString& address);

// What one received ICMP packet says about our request.
struct EchoAnswer {
    bool matches = false;
    quint32 status = IpGeneralFailure;
};
// Reads one received packet: [IPv4 header] then ICMP type, code, checksum, identifier, sequence,
// data (identifier and sequence big-endian); source is the sender as the socket reported it. An
// echo reply (type 0) from the target with our identifier and sequence matches with status 0;
// an ICMP error quoting our request matches with its status; anything else (our own request
// seen on loopback, a reply from another host, other traffic) does not match.
EchoAnswer ReadEchoAnswer(const QByteArray& packet, bool hasIpHeader, quint32 target,
                          quint16 identifier, quint16 sequence, quint32 source);

// The ways EchoRequest may send, tried in this order.
enum class EchoMethod { DatagramSocket, RawSocket, PingProgram };
// Limits EchoRequest to the given ways, in order; an empty list restores all three.
void SetEchoMethodsForTests(const QList<EchoMethod>& methods);
// Runs this program instead of "ping" from PATH; empty text restores "ping".
void SetPingProgramForTests(const QString& program);
// How long the ping program may take before it is killed; 0 restores the program's own limit
// (the echo wait and a moment for ping to start).
void SetPingProgramDeadlineForTests(int ms);
// How many echo requests this process has sent so far.
quint64 EchoRequestsSent();

} // namespace modPing
