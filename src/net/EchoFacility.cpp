/*
 * Passes echo requests on to modPing, unless a replacement is set for echoFacility() to return
 * instead.
 */
#include "net/EchoFacility.h"

#include "net/modPing.h"

namespace {
class IcmpEchoFacility final : public EchoFacility {
public:
    bool StartSockets() override { return modPing::StartSockets(); }
    void StopSockets() override { modPing::StopSockets(); }
    qint32 EchoRequest(const QString& address, EchoReply& reply) override {
        return modPing::EchoRequest(address, reply);
    }
};

EchoFacility* replacement = nullptr;
} // namespace

EchoFacility& echoFacility() {
    static IcmpEchoFacility real;
    return replacement ? *replacement : real;
}

void SetEchoFacilityForTests(EchoFacility* facility) {
    // Takes effect at the next echoFacility() call; references already handed out keep their
    // facility.
    replacement = facility;
}
