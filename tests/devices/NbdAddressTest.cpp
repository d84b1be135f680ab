// The NBD server address as typed into the address field, and the URI the helpers are given.
#include "devices/NbdAddress.h"
#include "support/CaseName.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// One typed text and what must be read from it. With ok false the fields after it are not looked
// at, since the test returns before comparing them.
struct AddressCase {
    const char* name;
    const char* text;
    bool ok;
    const char* host;
    int port;
    // Tells "host/" from "host": both have an empty exportName, but only the first names an
    // export, namely the default one.
    bool exportNamed;
    const char* exportName;
};

class NbdAddressParse : public ::testing::TestWithParam<AddressCase> {};

TEST_P(NbdAddressParse, ReadsHostPortAndExport) {
    const AddressCase& c = GetParam();
    const devices::NbdAddress a = devices::ParseNbdAddress(QString::fromUtf8(c.text));
    ASSERT_EQ(a.ok(), c.ok) << a.error.toStdString();
    // A refused text must come with an error that shows the expected form, as that is what the
    // user gets to read.
    if (!c.ok) {
        EXPECT_TRUE(a.error.contains(QStringLiteral("host:port/export"))) << a.error.toStdString();
        return;
    }
    EXPECT_EQ(a.host, QString::fromUtf8(c.host));
    EXPECT_EQ(a.port, c.port);
    EXPECT_EQ(a.exportNamed, c.exportNamed);
    EXPECT_EQ(a.exportName, QString::fromUtf8(c.exportName));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, NbdAddressParse,
    ::testing::Values(
        AddressCase{"HostAlone", "127.0.0.1", true, "127.0.0.1", 10809, false, ""},
        AddressCase{"HostAndPort", "127.0.0.1:10810", true, "127.0.0.1", 10810, false, ""},
        AddressCase{"HostPortExport", "127.0.0.1:10810/hdd0", true, "127.0.0.1", 10810, true,
                    "hdd0"},
        AddressCase{"HostAndExport", "localhost/hdd0", true, "localhost", 10809, true, "hdd0"},
        AddressCase{"EmptyExportIsTheDefaultOne", "127.0.0.1:10809/", true, "127.0.0.1", 10809,
                    true, ""},
        AddressCase{"ExportWithSlashAndBlank", "127.0.0.1/games/my disk", true, "127.0.0.1",
                    10809, true, "games/my disk"},
        AddressCase{"BlanksAroundIgnored", "  127.0.0.1:10809  ", true, "127.0.0.1", 10809, false,
                    ""},
        AddressCase{"BracketedIpv6", "[::1]:10811/x", true, "::1", 10811, true, "x"},
        AddressCase{"BracketedIpv6NoPort", "[::1]", true, "::1", 10809, false, ""},
        AddressCase{"PortZero", "127.0.0.1:0", false, "", 0, false, ""},
        AddressCase{"PortTooBig", "127.0.0.1:65536", false, "", 0, false, ""},
        AddressCase{"PortNotANumber", "127.0.0.1:abc", false, "", 0, false, ""},
        AddressCase{"PortSigned", "127.0.0.1:+80", false, "", 0, false, ""},
        AddressCase{"EmptyPort", "127.0.0.1:", false, "", 0, false, ""},
        AddressCase{"NoHost", ":10809", false, "", 0, false, ""},
        AddressCase{"OnlyExport", "/hdd0", false, "", 0, false, ""},
        AddressCase{"BareIpv6", "::1", false, "", 0, false, ""},
        AddressCase{"UnclosedBracket", "[::1:10809", false, "", 0, false, ""},
        // nbd-client would take these as its own options.
        AddressCase{"HostLikeAnOption", "-d", false, "", 0, false, ""},
        AddressCase{"HostWithBlank", "my console", false, "", 0, false, ""},
        AddressCase{"HostWithShellCharacters", "a;b", false, "", 0, false, ""},
        AddressCase{"HostEndingInALineFeed", "8\n/export", false, "", 0, false, ""},
        AddressCase{"PortEndingInALineFeed", "127.0.0.1:80\n/export", false, "", 0, false, ""},
        AddressCase{"Ipv6EndingInALineFeed", "[::1\n]", false, "", 0, false, ""}),
    CaseName());

TEST(NbdAddress, UriEncodesTheExportAndBracketsIpv6) {
    // The export is passed to NbdUri apart from the address, which names none here. Its slash must
    // become %2F and its percent sign %25, or the name would be read back as something else.
    devices::NbdAddress a = devices::ParseNbdAddress(QStringLiteral("127.0.0.1:10810"));
    EXPECT_EQ(devices::NbdUri(a, QStringLiteral("my disk/1?#%")),
              QStringLiteral("nbd://127.0.0.1:10810/my%20disk%2F1%3F%23%25"));
    // An empty export still leaves the closing slash.
    EXPECT_EQ(devices::NbdUri(a, QString()), QStringLiteral("nbd://127.0.0.1:10810/"));
    // The host is kept without its brackets, so the server text has to add them again, along with
    // the default port.
    a = devices::ParseNbdAddress(QStringLiteral("[::1]"));
    EXPECT_EQ(devices::NbdServerText(a), QStringLiteral("[::1]:10809"));
}

} // namespace
