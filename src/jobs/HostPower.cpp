#include "jobs/HostPower.h"

#include <QProcess>
#include <QString>
#include <QStringList>

namespace {

// "-i" overrides inhibitors such as an open session of another user, as the forced shutdown of
// the queue's unattended end needs. A request that cannot be started is dropped: the rest of
// the run's end must still take place.
class SystemHostPower final : public HostPower {
public:
    void ShutdownHost() override {
        QProcess::startDetached(QStringLiteral("systemctl"),
                                {QStringLiteral("poweroff"), QStringLiteral("-i")});
    }
    void StandbyHost() override {
        QProcess::startDetached(QStringLiteral("systemctl"),
                                {QStringLiteral("suspend"), QStringLiteral("-i")});
    }
};

HostPower* replacementPower = nullptr;

} // namespace

HostPower& hostPower() {
    static SystemHostPower system;
    return replacementPower ? *replacementPower : system;
}

void SetHostPowerForTests(HostPower* replacement) {
    replacementPower = replacement;
}
