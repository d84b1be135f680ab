#pragma once
#include "jobs/HostPower.h"
#include "net/EchoFacility.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <utility>

// Answers echo requests the way the simulated world would: an address answers while the stand-in
// tool's state file holds a console there that is switched on, so a console that the tool powered
// off stops answering. A scenario can force an address either way.
class SimulatedEcho final : public EchoFacility {
public:
    explicit SimulatedEcho(QString stateFile) : statePath(std::move(stateFile)) {}

    bool StartSockets() override { return true; }
    void StopSockets() override {}
    qint32 EchoRequest(const QString& address, EchoReply& reply) override;

    // Forces an address to answer (true) or stay silent (false).
    void Force(const QString& address, bool reachable) { forced.insert(address, reachable); }

    QStringList requests; // every address asked, oldest first
    qsizetype checkedRequests = 0;

private:
    bool consoleOn(const QString& address) const;

    QString statePath;
    QHash<QString, bool> forced;
};

// Records the program's requests to shut the PC down or suspend it instead of making them.
class RecordingHostPower final : public HostPower {
public:
    void ShutdownHost() override { requests << QStringLiteral("shutdown"); }
    void StandbyHost() override { requests << QStringLiteral("standby"); }

    QStringList requests;
};
