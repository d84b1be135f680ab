/*
 * Checks that PingConsole gives the round-trip time of an answered request and -1 otherwise. In
 * the table tests a FakeEcho replaces the echo facility while it lives, records the calls and
 * supplies the status, so the mapping is tested without a network. Later tests go through the real
 * facility: one asks loopback, and the others pass addresses that must be turned down before a
 * request is sent, judged by modPing's request counter.
 */
#include "net/PingConsole.h"
#include "net/EchoFacility.h"
#include "net/modPing.h"
#include "support/CaseName.h"
#include "support/FakeEcho.h"

#include <QStandardPaths>
#include <QStringList>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

struct FacilityCase {
    const char* label;
    bool startResult;
    qint32 status;
    quint32 roundTripMs;
    qint32 expected;
    QStringList calls;
};

// A started facility has to be stopped again, also when the request fails or times out.
const QStringList Paired{"start", "echo 127.0.0.1", "stop"};

// A round trip of 0 is a success, so failure shows as a negative result, not as zero. The times 9
// and 3 in failing rows must not come through.
const FacilityCase FacilityCases[] = {
    {"StartFailsNothingElse", false, 0, 9, -1, {"start"}},
    {"ZeroRoundTripIsReachable", true, 0, 0, 0, Paired},
    {"ReplyGivesRoundTrip", true, 0, 37, 37, Paired},
    {"TimedOutIsUnreachable", true, 11010, 3, -1, Paired},
    {"HostUnreachable", true, 11003, 0, -1, Paired},
    {"NoRequestSent", true, -1, 0, -1, Paired},
};

class PingConsoleFacilityTest : public testing::TestWithParam<FacilityCase> {
protected:
    FakeEcho fake;
};

TEST_P(PingConsoleFacilityTest, PairsSocketsAndMapsStatus) {
    const FacilityCase& c = GetParam();
    fake.startResult = c.startResult;
    fake.status = c.status;
    fake.roundTripMs = c.roundTripMs;

    EXPECT_EQ(PingConsole(QStringLiteral("127.0.0.1")), c.expected);
    EXPECT_EQ(fake.calls, c.calls);
    // After a failed start no request is made, so there is no reply record to look at.
    if (c.startResult) {
        EXPECT_EQ(fake.replyOnEntry.status, 0u) << "the reply record is zeroed before the request";
        EXPECT_EQ(fake.replyOnEntry.roundTripMs, 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PingConsoleFacilityTest, testing::ValuesIn(FacilityCases),
                         CaseName());

TEST(PingConsoleFacility, NullRestoresTheRealFacility) {
    EchoFacility& real = echoFacility();
    {
        FakeEcho fake;
        EXPECT_EQ(&echoFacility(), &fake);
    } // uninstalls itself with SetEchoFacilityForTests(nullptr)
    EXPECT_EQ(&echoFacility(), &real);
}

bool canOpenIcmpSocket(int type) {
    const int fd = ::socket(AF_INET, type, IPPROTO_ICMP);
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    return true;
}

TEST(PingConsoleReal, LoopbackAnswers) {
    const qint32 result = PingConsole(QStringLiteral("127.0.0.1"));
    // Where an ICMP socket can be opened an answer is mandatory; the skips are left for machines
    // that allow none.
    if (!canOpenIcmpSocket(SOCK_DGRAM) && !canOpenIcmpSocket(SOCK_RAW)) {
        if (QStandardPaths::findExecutable(QStringLiteral("ping")).isEmpty()) {
            GTEST_SKIP() << "this machine allows no ICMP socket and has no ping program";
        }
        if (result < 0) {
            GTEST_SKIP() << "this machine allows no ICMP socket and its ping program got no "
                            "answer either (probably not permitted)";
        }
    }
    EXPECT_GE(result, 0);
}

// A text that would reach inet_addr with a NUL in it still counts as rejected.
const std::string WithNul("127.0.0.1\0", 10);

class PingConsoleRejectedTest : public testing::TestWithParam<std::string> {};

TEST_P(PingConsoleRejectedTest, FailsWithoutSending) {
    const quint64 before = modPing::EchoRequestsSent();
    EXPECT_EQ(PingConsole(QString::fromStdString(GetParam())), -1);
    EXPECT_EQ(modPing::EchoRequestsSent(), before);
}

// 0 and 0x0.0 are other spellings of 0.0.0.0.
INSTANTIATE_TEST_SUITE_P(Addresses, PingConsoleRejectedTest,
                         testing::Values("0.0.0.0", "255.255.255.255", "", "console.local", "0",
                                         "0x0.0", "127.0.0.256", "127.0.0.1.5", WithNul));

} // namespace
