#pragma once
#include "jobs/HostPower.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// Stands in for the PC's power: installs itself on construction, uninstalls on destruction.
// Records each request together with what the world looked like at that moment.
class FakeHostPower final : public HostPower {
public:
    struct Request {
        QString kind; // "shutdown" or "standby"
        bool toolIdle = false;
        QList<QStringList> runsSoFar;
    };

    FakeHostPower() { SetHostPowerForTests(this); }
    ~FakeHostPower() override { SetHostPowerForTests(nullptr); }

    void ShutdownHost() override { record(QStringLiteral("shutdown")); }
    void StandbyHost() override { record(QStringLiteral("standby")); }

    QStringList Kinds() const {
        QStringList kinds;
        for (const Request& r : requests) {
            kinds << r.kind;
        }
        return kinds;
    }

    std::function<bool()> toolIdle;
    std::function<QList<QStringList>()> runs;
    std::vector<Request> requests;

private:
    void record(const QString& kind) {
        requests.push_back(
            {kind, toolIdle ? toolIdle() : false, runs ? runs() : QList<QStringList>{}});
    }
};
