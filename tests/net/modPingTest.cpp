/*
 * Checks modPing from the bottom up: how address texts become numbers, how a received packet is
 * matched to the request, and how whole requests behave. The first two parts feed tables and
 * hand-built bytes to functions that send nothing. The last part runs EchoRequest over real ICMP
 * sockets on loopback and through small scripts that play the ping program. Those tests override
 * settings of modPing, and their fixtures undo this in TearDown, so that a method, program or
 * deadline does not reach the next test.
 */
#include "net/modPing.h"
#include "support/CaseName.h"
#include "support/Processes.h"

#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using modPing::EchoMethod;

namespace {

constexpr quint32 None = 0xFFFFFFFFu;
constexpr quint32 Loopback = 0x7F000001u;

// Only converted, never sent: most of these lie outside the loopback network.
struct AddressCase {
    const char* text;
    quint32 value;
};

// The last part fills the bytes that are left: 1.2.3 gives 0x01020003 and 1.65535 gives
// 0x0100FFFF. A leading 0 means octal, so 08 is rejected, and a part before the last may not
// exceed 255, which rules out 1.256.3.
const AddressCase AddressCases[] = {
    {"127.0.0.1", Loopback},  {"127.1", Loopback},       {"0x7f.1", Loopback},
    {"0177.0.0.1", Loopback}, {"0x7F000001", Loopback},  {"2130706433", Loopback},
    {"1.2.3", 0x01020003u},   {"10.1", 0x0A000001u},     {"1.65535", 0x0100FFFFu},
    {"0.0.0.0", 0},           {"255.255.255.255", None}, {"", None},
    {"console.local", None},  {"256.0.0.1", None},       {"1.2.3.4.5", None},
    {"127.0.0.1x", None},     {"08.0.0.1", None},        {"1.256.3", None},
};

class InetAddrTest : public testing::TestWithParam<AddressCase> {};

TEST_P(InetAddrTest, ReadsAsInetAddrDoes) {
    EXPECT_EQ(modPing::InetAddr(QString::fromLatin1(GetParam().text)), GetParam().value)
        << GetParam().text;
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in AddressCase's
// namespace. It shows the address text in messages instead of raw bytes.
void PrintTo(const AddressCase& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

INSTANTIATE_TEST_SUITE_P(Forms, InetAddrTest, testing::ValuesIn(AddressCases));

TEST(InetAddr, RejectsWhatInetAddrWouldCutShort) {
    EXPECT_EQ(modPing::InetAddr(QString::fromUtf8("127.0.0.1\0junk", 14)), None);
    EXPECT_EQ(modPing::InetAddr(QString::fromUtf8("127.0.0.\xc2\xb9")), None);
}

// --- reading received packets ---

constexpr quint16 Id = 0x1234;
constexpr quint16 Seq = 7;

// Network order, high byte first: 0x1234 becomes 12 34. The array must already hold both bytes.
void put16(QByteArray& bytes, qsizetype at, quint16 value) {
    bytes[at] = char(value >> 8);
    bytes[at + 1] = char(value & 0xFF);
}

void put32(QByteArray& bytes, qsizetype at, quint32 value) {
    put16(bytes, at, quint16(value >> 16));
    put16(bytes, at + 2, quint16(value & 0xFFFF));
}

// An eight-byte ICMP header. Bytes 2 and 3, the checksum, stay zero, and replies built this way
// are expected to match, so the reader must not insist on a valid one.
QByteArray icmp(quint8 type, quint8 code, quint16 id, quint16 seq) {
    QByteArray bytes(8, '\0');
    bytes[0] = char(type);
    bytes[1] = char(code);
    put16(bytes, 4, id);
    put16(bytes, 6, seq);
    return bytes;
}

// Fills in what the cases need; total length and checksum stay zero. An option word adds 4 bytes
// to the header and 1 to the length in the first byte: two words give 0x47, a 28-byte header.
QByteArray ipv4(quint32 source, quint32 destination, const QByteArray& payload, int optionWords = 0,
                quint8 protocol = 1) {
    QByteArray bytes(20 + 4 * optionWords, '\0');
    bytes[0] = char(0x40 | (5 + optionWords));
    bytes[8] = 64;
    bytes[9] = char(protocol);
    put32(bytes, 12, source);
    put32(bytes, 16, destination);
    return bytes + payload;
}

const QByteArray Hello("hello");
const quint32 Me = 0x7F000001u;
const quint32 Target = 0x7F000009u;
const quint32 Router = 0x7F0000FEu;

// Changes the claimed length alone; the bytes stay. Four words would be 16 bytes, less than the
// 20-byte minimum.
QByteArray withHeaderLength(QByteArray packet, int words) {
    packet[0] = char(0x40 | words);
    return packet;
}

// 33 bytes: 20 of IP header, 8 of ICMP header and 5 of data. Error cases quote the first 28, which
// still hold identifier and sequence; cut at 24, both are gone.
QByteArray ourRequest() {
    return ipv4(Me, Target, icmp(8, 0, Id, Seq) + Hello);
}

// hasIpHeader tells what kind of socket delivered the bytes: a raw one includes the IP header, a
// datagram one starts at ICMP. status is compared for matching cases alone.
struct PacketCase {
    const char* label;
    QByteArray packet;
    bool hasIpHeader;
    bool matches;
    quint32 status;
    quint32 from = Target; // the sender as the socket reports it
};

// A reply must come from Target both by its IP header, if it has one, and by the sender the socket
// reports. An ICMP error may come from Router, because it is the request quoted inside it that has
// to be ours, with the same target and identifier.
const PacketCase PacketCases[] = {
    {"EchoReply", ipv4(Target, Me, icmp(0, 0, Id, Seq) + Hello), true, true, 0},
    {"EchoReplyAfterIpOptions", ipv4(Target, Me, icmp(0, 0, Id, Seq) + Hello, 2), true, true, 0},
    {"DatagramEchoReply", icmp(0, 0, Id, Seq) + Hello, false, true, 0},
    {"DatagramReplyFromElsewhere", icmp(0, 0, Id, Seq) + Hello, false, false, 0, Router},
    {"RawReplySentFromElsewhere", ipv4(Target, Me, icmp(0, 0, Id, Seq) + Hello), true, false, 0,
     Router},
    {"OwnRequestSeenOnLoopback", ipv4(Me, Target, icmp(8, 0, Id, Seq) + Hello), true, false, 0},
    {"OtherIdentifier", ipv4(Target, Me, icmp(0, 0, Id + 1, Seq) + Hello), true, false, 0},
    {"OtherSequence", ipv4(Target, Me, icmp(0, 0, Id, Seq + 1) + Hello), true, false, 0},
    {"ReplyFromElsewhere", ipv4(Router, Me, icmp(0, 0, Id, Seq) + Hello), true, false, 0},
    {"NotIcmp", ipv4(Target, Me, icmp(0, 0, Id, Seq) + Hello, 0, 17), true, false, 0},
    {"Truncated", ipv4(Target, Me, icmp(0, 0, Id, Seq)).left(25), true, false, 0},
    {"Empty", QByteArray(), false, false, 0},
    {"HeaderLengthBelowMinimum", withHeaderLength(ipv4(Target, Me, icmp(0, 0, Id, Seq) + Hello), 4),
     true, false, 0},
    {"HostUnreachable", ipv4(Router, Me, icmp(3, 1, 0, 0) + ourRequest().left(28)), true, true,
     modPing::IpDestHostUnreachable},
    {"NetUnreachable", ipv4(Router, Me, icmp(3, 0, 0, 0) + ourRequest().left(28)), true, true,
     modPing::IpDestNetUnreachable},
    {"TimeExceeded", ipv4(Router, Me, icmp(11, 0, 0, 0) + ourRequest().left(28)), true, true,
     modPing::IpTtlExpiredTransit},
    {"ErrorAboutAnotherRequest",
     ipv4(Router, Me, icmp(3, 1, 0, 0) + ipv4(Me, Target, icmp(8, 0, Id + 1, Seq)).left(28)), true,
     false, 0},
    {"ErrorAboutAnotherHost",
     ipv4(Router, Me, icmp(3, 1, 0, 0) + ipv4(Me, Router, icmp(8, 0, Id, Seq)).left(28)), true,
     false, 0},
    {"ErrorQuoteCutShort", ipv4(Router, Me, icmp(3, 1, 0, 0) + ourRequest().left(24)), true, false,
     0},
};

class ReadEchoAnswerTest : public testing::TestWithParam<PacketCase> {};

TEST_P(ReadEchoAnswerTest, MatchesOnlyTheAnswerToOurRequest) {
    const PacketCase& c = GetParam();
    const modPing::EchoAnswer answer =
        modPing::ReadEchoAnswer(c.packet, c.hasIpHeader, Target, Id, Seq, c.from);
    EXPECT_EQ(answer.matches, c.matches);
    if (c.matches) {
        EXPECT_EQ(answer.status, c.status);
    }
}

INSTANTIATE_TEST_SUITE_P(Packets, ReadEchoAnswerTest, testing::ValuesIn(PacketCases),
                         CaseName());

// --- real sockets, loopback only ---

struct MethodCase {
    const char* label;
    EchoMethod method;
    int socketType;
    const char* address;
};

const MethodCase MethodCases[] = {
    {"DatagramDotted", EchoMethod::DatagramSocket, SOCK_DGRAM, "127.0.0.1"},
    {"DatagramShort", EchoMethod::DatagramSocket, SOCK_DGRAM, "127.1"},
    {"DatagramHex", EchoMethod::DatagramSocket, SOCK_DGRAM, "0x7f.1"},
    {"RawDotted", EchoMethod::RawSocket, SOCK_RAW, "127.0.0.1"},
    {"RawShort", EchoMethod::RawSocket, SOCK_RAW, "127.1"},
    {"RawHex", EchoMethod::RawSocket, SOCK_RAW, "0x7f.1"},
    {"RawOtherLoopback", EchoMethod::RawSocket, SOCK_RAW, "127.0.0.2"},
};

class EchoSocketTest : public testing::TestWithParam<MethodCase> {
protected:
    // Runs after a skip or a failed assertion too, so the override does not outlast the test.
    void TearDown() override { modPing::SetEchoMethodsForTests({}); }
};

TEST_P(EchoSocketTest, LoopbackAnswersOneRequest) {
    const MethodCase& c = GetParam();
    const int fd = ::socket(AF_INET, c.socketType, IPPROTO_ICMP);
    if (fd < 0) {
        GTEST_SKIP() << "this machine does not allow this kind of ICMP socket";
    }
    ::close(fd);
    // With a single method set, no other one can answer in its place and hide a failure.
    modPing::SetEchoMethodsForTests({c.method});

    const quint64 before = modPing::EchoRequestsSent();
    EchoReply reply{0, 0};
    EXPECT_EQ(modPing::EchoRequest(QString::fromLatin1(c.address), reply), 0);
    EXPECT_EQ(reply.status, 0u);
    EXPECT_LT(reply.roundTripMs, 500u);
    EXPECT_EQ(modPing::EchoRequestsSent(), before + 1);
}

INSTANTIATE_TEST_SUITE_P(Methods, EchoSocketTest, testing::ValuesIn(MethodCases),
                         CaseName());

// --- the ping program, played by small scripts that touch no network ---

struct PingScriptCase {
    const char* label;
    const char* body; // shell text; $LOG is the argument log
    const char* address;
    qint32 status;
    quint32 roundTripMs;
    int runs;
    bool hangs = false; // cut off by the program's own deadline
};

// Holds the address and the word bytes but is no answer: in the case that exits with 1 right after
// it, a timeout is expected.
const char* const Banner = "echo 'PING 127.0.0.1 (127.0.0.1) 5(33) bytes of data.'\n";

// The time is cut, not rounded: 12.6 ms gives 12. The 0x7f.1 row also checks that ping gets the
// address in dotted form.
const PingScriptCase PingScriptCases[] = {
    {"Answers", "echo '13 bytes from 127.0.0.1: icmp_seq=1 ttl=64 time=12.6 ms'\nexit 0\n",
     "127.0.0.1", 0, 12, 1},
    {"AnswersUntimed", "echo '13 bytes from 127.0.0.1: icmp_seq=1 ttl=64'\nexit 0\n", "0x7f.1", 0,
     0, 1},
    {"NoAnswer", "exit 1\n", "127.0.0.1", qint32(modPing::IpReqTimedOut), 0, 1},
    {"Unreachable", "echo 'From 127.0.0.1 icmp_seq=1 Destination Host Unreachable'\nexit 1\n",
     "127.0.0.1", qint32(modPing::IpDestHostUnreachable), 0, 1},
    {"HangsPastTheDeadline", "exec sleep 30\n", "127.0.0.1", qint32(modPing::IpReqTimedOut), 0, 1,
     true},
};

class PingScriptFixture : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        modPing::SetEchoMethodsForTests({EchoMethod::PingProgram});
        // A script that ends by itself is never cut off, however slowly a busy machine starts
        // it; the cases about the deadline put the program's own back.
        modPing::SetPingProgramDeadlineForTests(kNoDeadlineMs);
    }
    void TearDown() override {
        modPing::SetEchoMethodsForTests({});
        modPing::SetPingProgramForTests({});
        modPing::SetPingProgramDeadlineForTests(0);
    }

    // Twice the 30 seconds the hanging scripts sleep, so a test about the deadline has to set 0
    // first or it would wait for the sleep to end.
    static constexpr int kNoDeadlineMs = 60000;

    // A stand-in ping that logs each run's arguments, one per line, then runs the body.
    void writeScript(const QByteArray& body) {
        QFile script(dir.filePath(QStringLiteral("ping")));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // The log is appended to, with a line of two dashes after each run, so a second run does
        // not wipe out the first.
        script.write("#!/bin/sh\nLOG='" + QFile::encodeName(logPath()) + "'\n" +
                     "printf '%s\\n' \"$@\" >> \"$LOG\"\necho -- >> \"$LOG\"\n" + body);
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        modPing::SetPingProgramForTests(script.fileName());
    }
    QString logPath() const { return dir.filePath(QStringLiteral("args.log")); }
    // No log file means no run. Otherwise the closing dashes leave an empty tail, which
    // SkipEmptyParts drops, so the list size is the number of runs.
    QStringList loggedRuns() const {
        QFile log(logPath());
        if (!log.open(QIODevice::ReadOnly)) {
            return {};
        }
        return QString::fromLatin1(log.readAll()).split(QStringLiteral("--\n"), Qt::SkipEmptyParts);
    }

    QTemporaryDir dir;
};

class PingProgramTest : public PingScriptFixture,
                        public testing::WithParamInterface<PingScriptCase> {};

TEST_P(PingProgramTest, RunsPingOnceAndReadsItsOutcome) {
    const PingScriptCase& c = GetParam();
    writeScript(QByteArray(Banner) + c.body);
    if (c.hangs) {
        modPing::SetPingProgramDeadlineForTests(0);
    }

    const quint64 before = modPing::EchoRequestsSent();
    EchoReply reply{0, 0};
    EXPECT_EQ(modPing::EchoRequest(QString::fromLatin1(c.address), reply), c.status);
    EXPECT_EQ(reply.status, quint32(c.status));
    // Zero in the table stands for a time not compared, as in the row whose reply has no time.
    if (c.status == 0 && c.roundTripMs > 0) {
        EXPECT_EQ(reply.roundTripMs, c.roundTripMs);
    }
    EXPECT_EQ(modPing::EchoRequestsSent(), before + 1);
    const QStringList runs = loggedRuns();
    ASSERT_EQ(runs.size(), c.runs);
    EXPECT_EQ(runs.front(),
              QStringLiteral("-n\n-c\n1\n-W\n0.5\n-s\n5\n-p\n68656c6c6f\n127.0.0.1\n"));
}

INSTANTIATE_TEST_SUITE_P(Scripts, PingProgramTest, testing::ValuesIn(PingScriptCases),
                         CaseName());

TEST_F(PingScriptFixture, WholeSecondPingGetsOneSecondWait) {
    // The fifth argument is the wait. This script turns down 0.5 with exit code 2, as a ping that
    // takes whole seconds might, so a second run with 1 has to follow; both are logged.
    writeScript("if [ \"$5\" = 0.5 ]; then echo 'ping: bad linger time' >&2; exit 2; fi\n" +
                QByteArray(Banner) +
                "echo '13 bytes from 127.0.0.1: icmp_seq=1 ttl=64 time=3 ms'\nexit 0\n");

    EchoReply reply{0, 0};
    EXPECT_EQ(modPing::EchoRequest(QStringLiteral("127.0.0.1"), reply), 0);
    EXPECT_EQ(reply.roundTripMs, 3u);
    const QStringList runs = loggedRuns();
    ASSERT_EQ(runs.size(), 2);
    EXPECT_EQ(runs.back(), QStringLiteral("-n\n-c\n1\n-W\n1\n-s\n5\n-p\n68656c6c6f\n127.0.0.1\n"));
}

// A ping cut off at the deadline takes whatever it started with it.
TEST_F(PingScriptFixture, PingPastTheDeadlineLeavesNothingRunning) {
    const QString pidFile = dir.filePath(QStringLiteral("helper.pid"));
    // The shell starts a helper and notes its process id, then exec replaces the shell with a
    // sleep. Killing that one process would leave the helper running.
    writeScript("sleep 30 &\necho $! > '" + QFile::encodeName(pidFile) + "'\nexec sleep 30\n");
    modPing::SetPingProgramDeadlineForTests(0);
    EchoReply reply{0, 0};
    EXPECT_EQ(modPing::EchoRequest(QStringLiteral("127.0.0.1"), reply),
              qint32(modPing::IpReqTimedOut));
    QFile file(pidFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const qint64 helper = file.readAll().trimmed().toLongLong();
    ASSERT_GT(helper, 0);
    QElapsedTimer clock;
    clock.start();
    // The helper may take a moment to vanish after the call returns, so it gets up to five
    // seconds.
    while (test_support::ProcessAlive(helper) && clock.elapsed() < 5000) {
        QThread::msleep(10);
    }
    EXPECT_FALSE(test_support::ProcessAlive(helper)) << "the helper of ping lives on";
    if (test_support::ProcessAlive(helper)) {
        ::kill(static_cast<pid_t>(helper), SIGKILL);
    }
}

// Here -1 means that nothing could be sent, unlike a timeout, and the counter stays put because no
// request left.
TEST_F(PingScriptFixture, NoWayToSendGivesMinusOne) {
    modPing::SetPingProgramForTests(dir.filePath(QStringLiteral("no-such-ping")));
    const quint64 before = modPing::EchoRequestsSent();
    EchoReply reply{0, 0};
    EXPECT_EQ(modPing::EchoRequest(QStringLiteral("127.0.0.1"), reply), -1);
    EXPECT_EQ(modPing::EchoRequestsSent(), before);
}

} // namespace
