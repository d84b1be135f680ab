#pragma once
#include "net/EchoFacility.h"

#include <QSet>
#include <QStringList>

// An echo facility that answers from a set of reachable addresses and records every request.
// Installs itself on construction and uninstalls on destruction.
class FakeEcho final : public EchoFacility {
public:
    FakeEcho() { SetEchoFacilityForTests(this); }
    ~FakeEcho() override { SetEchoFacilityForTests(nullptr); }

    bool StartSockets() override {
        ++starts;
        return true;
    }
    void StopSockets() override { ++stops; }
    qint32 EchoRequest(const QString& address, EchoReply& reply) override {
        requests << address;
        reply.status = reachable.contains(address) ? 0 : 11010;
        reply.roundTripMs = 1;
        return static_cast<qint32>(reply.status);
    }

    QSet<QString> reachable;
    QStringList requests;
    int starts = 0;
    int stops = 0;
};
