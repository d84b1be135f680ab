#pragma once
#include "net/EchoFacility.h"

#include <QSet>
#include <QStringList>
#include <functional>
#include <optional>

// An echo facility that answers without a network and records every call. An address answers
// when `answers` says so, or else when it is in `reachable`; `status` forces one answer for every
// address. Installs itself on construction and uninstalls on destruction.
class FakeEcho final : public EchoFacility {
public:
    FakeEcho() { SetEchoFacilityForTests(this); }
    ~FakeEcho() override { SetEchoFacilityForTests(nullptr); }
    FakeEcho(const FakeEcho&) = delete;
    FakeEcho& operator=(const FakeEcho&) = delete;

    bool StartSockets() override {
        calls << QStringLiteral("start");
        return startResult;
    }
    void StopSockets() override { calls << QStringLiteral("stop"); }
    qint32 EchoRequest(const QString& address, EchoReply& reply) override {
        calls << QStringLiteral("echo ") + address;
        requests << address;
        replyOnEntry = reply;
        if (status) {
            reply.status = quint32(*status);
            reply.roundTripMs = roundTripMs;
        } else {
            const bool on = answers ? answers(address) : reachable.contains(address);
            reply.status = on ? 0 : 11010; // 11010: the request timed out
            reply.roundTripMs = on ? roundTripMs : 0;
        }
        return static_cast<qint32>(reply.status);
    }

    QSet<QString> reachable;
    std::function<bool(const QString&)> answers;
    std::optional<qint32> status;
    quint32 roundTripMs = 1;
    bool startResult = true;

    QStringList requests; // every address asked, oldest first
    QStringList calls;    // "start", "echo <address>" and "stop", in order
    EchoReply replyOnEntry{7, 7};
};
