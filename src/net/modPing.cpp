#include "net/modPing.h"

#include "tool/ChildProcess.h"

#include <QRegularExpression>

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace modPing {
namespace {

constexpr int TimeoutMs = 500;
// ping needs a moment of its own to start and open its socket before its wait begins.
constexpr int PingProgramGraceMs = 150;
// ping prints a few lines; more would be no ping's.
constexpr qsizetype kMaxPingOutput = 64 * 1024;
constexpr char EchoData[] = "hello";
constexpr int EchoDataSize = 5;
constexpr quint8 IcmpEchoReply = 0;
constexpr quint8 IcmpUnreachable = 3;
constexpr quint8 IcmpEcho = 8;
constexpr quint8 IcmpTimeExceeded = 11;
constexpr quint8 IcmpProtocol = 1;

const QList<EchoMethod> AllMethods{EchoMethod::DatagramSocket, EchoMethod::RawSocket,
                                   EchoMethod::PingProgram};
QList<EchoMethod> methods = AllMethods;
QString pingProgram = QStringLiteral("ping");
int pingProgramDeadlineMs = TimeoutMs + PingProgramGraceMs;
std::atomic<quint64> requestsSent{0};
std::atomic<quint16> nextSequence{1};

using Clock = std::chrono::steady_clock;

class Socket {
public:
    explicit Socket(int fd) : fd_(fd) {}
    ~Socket() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return fd_; }
    bool valid() const { return fd_ >= 0; }

private:
    int fd_;
};

quint16 readBig16(const QByteArray& bytes, qsizetype at) {
    return static_cast<quint16>((static_cast<quint8>(bytes[at]) << 8) |
                                static_cast<quint8>(bytes[at + 1]));
}

quint32 readBig32(const QByteArray& bytes, qsizetype at) {
    return (quint32(readBig16(bytes, at)) << 16) | readBig16(bytes, at + 2);
}

quint16 internetChecksum(const QByteArray& bytes) {
    quint32 sum = 0;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        sum += readBig16(bytes, i);
    }
    if (bytes.size() % 2 != 0) {
        sum += quint32(static_cast<quint8>(bytes.back())) << 8;
    }
    while (sum >> 16) {
        sum = (sum & 0xFFFF) + (sum >> 16);
    }
    return static_cast<quint16>(~sum);
}

QByteArray echoPacket(quint16 identifier, quint16 sequence) {
    QByteArray packet(8, '\0');
    packet[0] = char(IcmpEcho);
    packet[4] = char(identifier >> 8);
    packet[5] = char(identifier & 0xFF);
    packet[6] = char(sequence >> 8);
    packet[7] = char(sequence & 0xFF);
    packet.append(EchoData, EchoDataSize);
    const quint16 checksum = internetChecksum(packet);
    packet[2] = char(checksum >> 8);
    packet[3] = char(checksum & 0xFF);
    return packet;
}

quint32 errorStatus(quint8 type, quint8 code) {
    if (type == IcmpUnreachable) {
        return code == 0 ? IpDestNetUnreachable : IpDestHostUnreachable;
    }
    if (type == IcmpTimeExceeded) {
        return IpTtlExpiredTransit;
    }
    return IpGeneralFailure;
}

// Where the kernel turned an ICMP error into an errno on a connected socket.
quint32 errnoStatus(int error) {
    switch (error) {
    case ENETUNREACH:
        return IpDestNetUnreachable;
    case EHOSTUNREACH:
    case ECONNREFUSED:
        return IpDestHostUnreachable;
    default:
        return IpGeneralFailure;
    }
}

int remainingMs(Clock::time_point deadline) {
    const auto left = deadline - Clock::now();
    if (left <= Clock::duration::zero()) {
        return 0;
    }
    // Rounded up, so a wait never ends just before the deadline and wakes up to nothing.
    return int(std::chrono::ceil<std::chrono::milliseconds>(left).count());
}

quint32 elapsedMs(Clock::time_point since) {
    return quint32(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

// Sends over an open ICMP socket and waits for the matching answer until the time-out.
// Returns -1 when the request could not be sent.
qint32 exchange(const Socket& socket, bool datagram, const sockaddr_in& target, EchoReply& reply) {
    quint16 identifier = quint16(::getpid() & 0xFFFF);
    if (datagram) {
        // The kernel writes the socket's port into the identifier, and only on a connected
        // socket does it report ICMP errors for the target.
        if (::connect(socket.fd(), reinterpret_cast<const sockaddr*>(&target), sizeof target) !=
            0) {
            return -1;
        }
        sockaddr_in local{};
        socklen_t length = sizeof local;
        if (::getsockname(socket.fd(), reinterpret_cast<sockaddr*>(&local), &length) == 0) {
            identifier = ntohs(local.sin_port);
        }
    }
    const quint16 sequence = nextSequence.fetch_add(1);
    const QByteArray request = echoPacket(identifier, sequence);
    const quint32 targetHost = ntohl(target.sin_addr.s_addr);

    const auto sentAt = Clock::now();
    const auto deadline = sentAt + std::chrono::milliseconds(TimeoutMs);
    if (::sendto(socket.fd(), request.constData(), size_t(request.size()), 0,
                 reinterpret_cast<const sockaddr*>(&target), sizeof target) != request.size()) {
        return -1;
    }
    ++requestsSent;

    reply.status = IpReqTimedOut;
    QByteArray buffer(1500, '\0');
    while (true) {
        pollfd waiting{socket.fd(), POLLIN, 0};
        const int ready = ::poll(&waiting, 1, remainingMs(deadline));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            break;
        }
        // The kernel hands a datagram socket every echo reply that carries its identifier,
        // whoever sent it; only the sender's address tells the console's answer apart.
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        const ssize_t got = ::recvfrom(socket.fd(), buffer.data(), size_t(buffer.size()), 0,
                                       reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (got < 0) {
            if (errno == EINTR || errno == EAGAIN) {
                continue;
            }
            reply.status = errnoStatus(errno);
            reply.roundTripMs = elapsedMs(sentAt);
            break;
        }
        const EchoAnswer answer =
            ReadEchoAnswer(buffer.left(got), !datagram, targetHost, identifier, sequence,
                           ntohl(from.sin_addr.s_addr));
        if (answer.matches) {
            reply.status = answer.status;
            reply.roundTripMs = elapsedMs(sentAt);
            break;
        }
    }
    return qint32(reply.status);
}

// How ping ended: what it printed on stdout, and whether it exited by itself with that code.
struct PingRun {
    QByteArray output;
    bool exited = false;
    int exitCode = 0;
};

// Starts ping once, as every child of the program is started; false when it never ran. Kills
// it at the deadline.
bool runPing(const QStringList& arguments, Clock::time_point deadline, PingRun& run) {
    ChildProcess process;
    if (!process.Start(QStringList{pingProgram} + arguments, QString(), ChildProcess::Input::Null,
                       ChildProcess::Errors::Discarded)) {
        return false;
    }
    // Its few lines fit the pipe, so nothing needs reading before it ends.
    const bool ended = process.WaitForFinished(remainingMs(deadline));
    if (!ended) {
        process.StopNow(SIGKILL, TimeoutMs);
    }
    run.output = process.ReadWaiting(kMaxPingOutput);
    run.exited = ended && !process.Crashed();
    run.exitCode = process.ExitCode();
    return true;
}

qint32 viaPingProgram(quint32 targetHost, EchoReply& reply) {
    // ping gets the address in the plain dotted form: its own reading of the shortened and hex
    // forms is not guaranteed to match inet_addr's.
    const QString address = QStringLiteral("%1.%2.%3.%4")
                                .arg(targetHost >> 24)
                                .arg((targetHost >> 16) & 0xFF)
                                .arg((targetHost >> 8) & 0xFF)
                                .arg(targetHost & 0xFF);
    auto arguments = [&](const QString& wait) {
        return QStringList{QStringLiteral("-n"),
                           QStringLiteral("-c"),
                           QStringLiteral("1"),
                           QStringLiteral("-W"),
                           wait,
                           QStringLiteral("-s"),
                           QStringLiteral("5"),
                           QStringLiteral("-p"),
                           QStringLiteral("68656c6c6f"),
                           address};
    };
    const auto startedAt = Clock::now();
    const auto deadline = startedAt + std::chrono::milliseconds(pingProgramDeadlineMs);

    PingRun run;
    if (!runPing(arguments(QStringLiteral("0.5")), deadline, run)) {
        return -1;
    }
    ++requestsSent;
    // Older and smaller pings take whole seconds only; they refuse "0.5" before printing their
    // "PING" banner. The one-second wait is still cut at our own deadline.
    if (run.exited && run.exitCode != 0 && !run.output.contains("PING") &&
        remainingMs(deadline) > 0) {
        runPing(arguments(QStringLiteral("1")), deadline, run);
    }
    const QByteArray& output = run.output;
    if (!run.exited) {
        reply.status = IpReqTimedOut;
    } else if (run.exitCode == 0) {
        reply.status = IpSuccess;
        static const QRegularExpression time(QStringLiteral("time[=<]([0-9]+(\\.[0-9]*)?) ?ms"));
        const QRegularExpressionMatch match = time.match(QString::fromLocal8Bit(output));
        // Below 8 data bytes ping cannot time the reply itself; its own run time is the bound.
        reply.roundTripMs =
            match.hasMatch() ? quint32(match.captured(1).toDouble()) : elapsedMs(startedAt);
        return 0;
    } else if (output.contains("Unreachable")) {
        reply.status = IpDestHostUnreachable;
    } else if (output.contains("Time to live exceeded")) {
        reply.status = IpTtlExpiredTransit;
    } else {
        reply.status = IpReqTimedOut;
    }
    return qint32(reply.status);
}

} // namespace

bool StartSockets() {
    return true;
}

void StopSockets() {}

quint32 InetAddr(const QString& address) {
    for (const QChar c : address) {
        // inet_addr sees bytes and stops at a NUL; neither may sneak a text past it.
        if (c.unicode() == 0 || c.unicode() > 0x7F) {
            return INADDR_NONE;
        }
    }
    return ntohl(::inet_addr(address.toLatin1().constData()));
}

qint32 EchoRequest(const QString& address, EchoReply& reply) {
    const quint32 targetHost = InetAddr(address);
    if (targetHost == INADDR_NONE || targetHost == 0) {
        return -1;
    }
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_addr.s_addr = htonl(targetHost);

    for (const EchoMethod method : methods) {
        switch (method) {
        case EchoMethod::DatagramSocket:
        case EchoMethod::RawSocket: {
            const bool datagram = method == EchoMethod::DatagramSocket;
            const Socket socket(
                ::socket(AF_INET, (datagram ? SOCK_DGRAM : SOCK_RAW) | SOCK_CLOEXEC, IPPROTO_ICMP));
            // Not granted to this user or system: the next way may be.
            if (!socket.valid()) {
                continue;
            }
            return exchange(socket, datagram, target, reply);
        }
        case EchoMethod::PingProgram:
            return viaPingProgram(targetHost, reply);
        }
    }
    return -1;
}

EchoAnswer ReadEchoAnswer(const QByteArray& packet, bool hasIpHeader, quint32 target,
                          quint16 identifier, quint16 sequence, quint32 source) {
    EchoAnswer none;
    qsizetype at = 0;
    if (hasIpHeader) {
        if (packet.size() < 20 || (static_cast<quint8>(packet[0]) >> 4) != 4 ||
            static_cast<quint8>(packet[9]) != IcmpProtocol) {
            return none;
        }
        at = (static_cast<quint8>(packet[0]) & 0x0F) * 4;
    }
    if ((hasIpHeader && at < 20) || packet.size() < at + 8) {
        return none;
    }
    const auto type = static_cast<quint8>(packet[at]);
    const auto code = static_cast<quint8>(packet[at + 1]);
    if (type == IcmpEchoReply) {
        if (readBig16(packet, at + 4) != identifier || readBig16(packet, at + 6) != sequence) {
            return none;
        }
        if (source != target || (hasIpHeader && readBig32(packet, 12) != target)) {
            return none;
        }
        return EchoAnswer{true, IpSuccess};
    }
    if (type != IcmpUnreachable && type != IcmpTimeExceeded && type != 4 && type != 12) {
        return none;
    }
    // An error quotes the IP header and the first 8 bytes of the request that caused it.
    const qsizetype quoted = at + 8;
    if (packet.size() < quoted + 20 || (static_cast<quint8>(packet[quoted]) >> 4) != 4) {
        return none;
    }
    const qsizetype quotedIcmp = quoted + (static_cast<quint8>(packet[quoted]) & 0x0F) * 4;
    if (quotedIcmp < quoted + 20 || packet.size() < quotedIcmp + 8 ||
        static_cast<quint8>(packet[quoted + 9]) != IcmpProtocol ||
        readBig32(packet, quoted + 16) != target ||
        static_cast<quint8>(packet[quotedIcmp]) != IcmpEcho ||
        readBig16(packet, quotedIcmp + 4) != identifier ||
        readBig16(packet, quotedIcmp + 6) != sequence) {
        return none;
    }
    return EchoAnswer{true, errorStatus(type, code)};
}

void SetEchoMethodsForTests(const QList<EchoMethod>& list) {
    methods = list.isEmpty() ? AllMethods : list;
}

void SetPingProgramForTests(const QString& program) {
    pingProgram = program.isEmpty() ? QStringLiteral("ping") : program;
}

void SetPingProgramDeadlineForTests(int ms) {
    pingProgramDeadlineMs = ms > 0 ? ms : TimeoutMs + PingProgramGraceMs;
}

quint64 EchoRequestsSent() {
    return requestsSent;
}

} // namespace modPing
