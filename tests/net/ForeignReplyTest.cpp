// A reply to the reachability check counts only when it comes from the address asked. Proven on
// real sockets in a private network namespace the test makes for itself: the kernel's own echo
// answers are off there, and a small responder answers for 127.0.0.1, either from that address
// or from 127.0.0.2.
#include "net/modPing.h"
#include "support/CaseName.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <cstring>
#include <thread>
#include <unistd.h>

namespace {

using modPing::EchoMethod;

// Set in the environment of the child process. It tells the test which half to run; without it the
// child would start another child instead of testing.
constexpr char kInsideVariable[] = "PS2DECK_IN_PRIVATE_NETWORK";

struct SenderCase {
    const char* label;
    EchoMethod method;
    const char* answerFrom;
    bool reachable;
};

// The Internet checksum: the bytes are summed as big-endian 16-bit words, carries are folded back
// in, and the result is inverted. For 00 00 00 00 12 34 00 07 the sum is 0x123B and the result
// 0xEDC4.
quint16 checksum(const unsigned char* bytes, size_t size) {
    quint32 sum = 0;
    for (size_t i = 0; i + 1 < size; i += 2) {
        sum += quint32(bytes[i] << 8 | bytes[i + 1]);
    }
    if (size % 2) {
        // A last odd byte counts as the high half of a word whose low half is zero.
        sum += quint32(bytes[size - 1] << 8);
    }
    // One fold can carry again: 0x1FFFF becomes 0x10000, then 1.
    while (sum >> 16) {
        sum = (sum & 0xFFFF) + (sum >> 16);
    }
    return quint16(~sum);
}

// Answers the first echo request for 127.0.0.1 that `listener` sees with a reply sent through
// `sender`, whose bound address is the reply's source. True when it answered.
bool answerOnce(int listener, int sender) {
    unsigned char packet[1500];
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < until) {
        pollfd waiting{listener, POLLIN, 0};
        if (::poll(&waiting, 1, 100) <= 0) {
            continue;
        }
        const ssize_t got = ::recv(listener, packet, sizeof packet, 0);
        if (got < 28) {
            continue;
        }
        // The low four bits give the header length in 32-bit words: 0x45 means 5, thus 20 bytes.
        const size_t header = size_t(packet[0] & 0x0F) * 4;
        in_addr to{};
        std::memcpy(&to.s_addr, packet + 16, 4);
        // The length is checked again with the real header size before packet[header] is read.
        // Type 8 is an echo request; other ICMP traffic, replies included, is passed over.
        if (size_t(got) < header + 8 || packet[header] != 8 || to.s_addr != htonl(INADDR_LOOPBACK)) {
            continue;
        }
        unsigned char* reply = packet + header;
        const size_t size = size_t(got) - header;
        reply[0] = 0; // echo reply, same identifier, sequence and data
        // The checksum covers its own field, which must be zero while the sum is taken; the
        // request's old value would spoil it.
        reply[2] = reply[3] = 0;
        const quint16 sum = checksum(reply, size);
        reply[2] = static_cast<unsigned char>(sum >> 8);
        reply[3] = static_cast<unsigned char>(sum & 0xFF);
        sockaddr_in target{};
        target.sin_family = AF_INET;
        target.sin_addr = to;
        return ::sendto(sender, reply, size, 0, reinterpret_cast<sockaddr*>(&target),
                        sizeof target) == ssize_t(size);
    }
    return false;
}

// QFile buffers the write, so a value the kernel refuses may not show up before the flush.
bool writeSetting(const char* path, const char* value) {
    QFile file(QString::fromLatin1(path));
    return file.open(QIODevice::WriteOnly) && file.write(value) == qint64(std::strlen(value)) &&
           file.flush();
}

// Run inside the namespace: loopback up, the kernel's echo answers off, ping sockets allowed.
void checkInside(const SenderCase& c) {
    const int control = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq lo{};
    std::strncpy(lo.ifr_name, "lo", IFNAMSIZ - 1);
    // Reads the current flags first and adds IFF_UP, so the others are written back unchanged. A
    // fresh network namespace starts with loopback down.
    const bool up = control >= 0 && ::ioctl(control, SIOCGIFFLAGS, &lo) == 0 &&
                    (lo.ifr_flags |= IFF_UP, ::ioctl(control, SIOCSIFFLAGS, &lo) == 0);
    if (control >= 0) {
        ::close(control);
    }
    if (!up || !writeSetting("/proc/sys/net/ipv4/icmp_echo_ignore_all", "1") ||
        !writeSetting("/proc/sys/net/ipv4/ping_group_range", "0 0")) {
        GTEST_SKIP() << "the private network namespace cannot be set up here";
    }
    // A raw socket bound to an address receives only what is sent to it, but sends from it: one
    // socket listens, the other answers.
    const int listener = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    const int sender = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    ASSERT_GE(listener, 0);
    ASSERT_GE(sender, 0);
    sockaddr_in source{};
    source.sin_family = AF_INET;
    ASSERT_EQ(::inet_pton(AF_INET, c.answerFrom, &source.sin_addr), 1);
    ASSERT_EQ(::bind(sender, reinterpret_cast<sockaddr*>(&source), sizeof source), 0);
    bool answered = false;
    // The listener is already open, so a request sent before the thread polls waits in its queue.
    // No ASSERT may return between here and the join, because destroying a joinable thread ends
    // the process.
    std::thread answering([&] { answered = answerOnce(listener, sender); });

    modPing::SetEchoMethodsForTests({c.method});
    EchoReply reply{0, 0};
    const qint32 status = modPing::EchoRequest(QStringLiteral("127.0.0.1"), reply);
    modPing::SetEchoMethodsForTests({});
    // Joined before answered is read and before the sockets the thread uses are closed.
    answering.join();
    ::close(listener);
    ::close(sender);
    // A silent responder would also lead to a timeout, and the foreign cases would pass without
    // proving anything.
    ASSERT_TRUE(answered) << "the responder saw no request";
    if (c.reachable) {
        EXPECT_EQ(status, 0);
    } else {
        EXPECT_EQ(status, qint32(modPing::IpReqTimedOut));
    }
}

class ForeignReplyTest : public ::testing::TestWithParam<SenderCase> {};

TEST_P(ForeignReplyTest, CountsOnlyFromTheAddressAsked) {
    if (qEnvironmentVariableIsSet(kInsideVariable)) {
        checkInside(GetParam());
        return;
    }
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    if (unshare.isEmpty()) {
        GTEST_SKIP() << "unshare (util-linux) is not installed, so no private network namespace";
    }
    const ::testing::TestInfo* self = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcess inside;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(kInsideVariable), QStringLiteral("1"));
    inside.setProcessEnvironment(environment);
    inside.setProcessChannelMode(QProcess::MergedChannels);
    // The link is resolved here because /proc/self/exe, opened by unshare, would name unshare
    // itself. The filter selects this one parameterized case in the child.
    inside.start(unshare, {QStringLiteral("--user"), QStringLiteral("--map-root-user"),
                           QStringLiteral("--net"), QFile::symLinkTarget(QStringLiteral("/proc/self/exe")),
                           QStringLiteral("--gtest_filter=%1.%2")
                               .arg(QLatin1String(self->test_suite_name()),
                                    QLatin1String(self->name()))});
    ASSERT_TRUE(inside.waitForFinished(30000)) << "the run inside the namespace did not end";
    const QString output = QString::fromLocal8Bit(inside.readAll());
    if (output.startsWith(QLatin1String("unshare:"))) {
        GTEST_SKIP() << "no private network namespace here: " << output.trimmed().toStdString();
    }
    // A skipped test still exits with 0, so the child's skip is read from its output and passed
    // on.
    if (output.contains(QLatin1String("[  SKIPPED ]"))) {
        GTEST_SKIP() << "the private network namespace cannot be set up here";
    }
    EXPECT_EQ(inside.exitCode(), 0) << output.toStdString();
    // A filter that matches nothing can also exit with 0; the count of one passed test rules that
    // out.
    EXPECT_TRUE(output.contains(QLatin1String("[  PASSED  ] 1 test"))) << output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Senders, ForeignReplyTest,
    ::testing::Values(SenderCase{"DatagramFromTheConsole", EchoMethod::DatagramSocket, "127.0.0.1", true},
                      SenderCase{"DatagramFromAnotherHost", EchoMethod::DatagramSocket, "127.0.0.2", false},
                      SenderCase{"RawFromTheConsole", EchoMethod::RawSocket, "127.0.0.1", true},
                      SenderCase{"RawFromAnotherHost", EchoMethod::RawSocket, "127.0.0.2", false}),
    CaseName());

} // namespace
