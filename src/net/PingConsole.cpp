#include "net/PingConsole.h"

#include "net/EchoFacility.h"

#include <limits>

qint32 PingConsole(const QString& address) {
    EchoFacility& facility = echoFacility();
    if (!facility.StartSockets()) {
        return -1;
    }
    EchoReply reply{0, 0};
    const qint32 status = facility.EchoRequest(address, reply);
    facility.StopSockets();
    if (status != 0) {
        return -1;
    }
    // A round trip beyond the signed range would read as "not reachable"; it cannot happen
    // with a 500 ms time-out, but a facility is free to report it.
    constexpr quint32 largest = std::numeric_limits<qint32>::max();
    return static_cast<qint32>(qMin(reply.roundTripMs, largest));
}
