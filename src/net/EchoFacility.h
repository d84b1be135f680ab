#pragma once
#include <QString>
#include <QtGlobal>

// What one echo request brought back; status 0 means a reply arrived in time.
struct EchoReply {
    quint32 status = 1;
    quint32 roundTripMs = 0;
};

// The sockets library and the ICMP echo service that PingConsole rests on.
class EchoFacility {
public:
    virtual ~EchoFacility() = default;
    // True when the sockets library is ready for use.
    virtual bool StartSockets() = 0;
    // Releases what StartSockets took.
    virtual void StopSockets() = 0;
    // Sends one echo request; returns the reply's status, or -1 when no request was sent.
    virtual qint32 EchoRequest(const QString& address, EchoReply& reply) = 0;
};

// The facility PingConsole uses: the real ICMP one unless a test replaced it.
EchoFacility& echoFacility();
// Makes echoFacility() return the given one (not owned); nullptr restores the real one.
void SetEchoFacilityForTests(EchoFacility* facility);
