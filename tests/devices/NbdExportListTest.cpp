// What `nbdinfo --json --list` says a server offers, read from text recorded against nbdkit.
#include "devices/NbdExportList.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// nbdkit 1.32 serving a folder of two files (`file dir=`), listed by nbdinfo 1.14.
const char* const kTwoExports = R"({
"protocol": "newstyle-fixed",
"TLS": false,
"structured": true,
"exports": [
	{
	"export-name": "other.img",
	"uri": "nbd://127.0.0.1:46715/other.img",
	"contexts": [
		"base:allocation"
	],
	"is_rotational": false,
	"is_read_only": false,
	"can_cache": true,
	"export-size": 8388608,
	"export-size-str": "8M"
	},
	{
	"export-name": "ps2 \"disk\"",
	"description": "the console's hard disk",
	"uri": "nbd://127.0.0.1:46715/ps2%20%22disk%22",
	"is_read_only": false,
	"export-size": 500107862016,
	"export-size-str": "466G"
	} ]
}
)";

// An export without a description reads as an empty text, not as a failure. The caption works out
// its own size from the bytes, so it shows 465.8 GB where the recorded text says 466G.
TEST(NbdExportList, ReadsEveryExportInTheServersOrder) {
    const devices::NbdExportList list = devices::ParseNbdExportList(kTwoExports);
    ASSERT_TRUE(list.ok);
    // Ends the test on a wrong count, before the indexing below.
    ASSERT_EQ(list.exports.size(), 2);
    EXPECT_EQ(list.exports[0].name, QStringLiteral("other.img"));
    EXPECT_EQ(list.exports[0].sizeBytes, 8388608);
    EXPECT_EQ(list.exports[0].description, QString());
    EXPECT_EQ(list.exports[1].name, QStringLiteral("ps2 \"disk\""));
    EXPECT_EQ(list.exports[1].description, QStringLiteral("the console's hard disk"));
    EXPECT_EQ(list.exports[1].sizeBytes, 500107862016);
    EXPECT_EQ(devices::NbdExportCaption(list.exports[1]),
              QStringLiteral("ps2 \"disk\"  [465.8 GB]  the console's hard disk"));
}

TEST(NbdExportList, DefaultExportAndOddEntries) {
    // Three of the five entries survive: the one without a name and the one whose name is a number
    // are dropped, while an empty name stands for the default export. A size of -1 means unknown,
    // and the caption then leaves the size out, giving just "x".
    const devices::NbdExportList list = devices::ParseNbdExportList(
        R"({"exports": [ {"export-name": ""}, {"uri": "nameless"}, {"export-name": 7},
                         {"export-name": "x", "export-size": -1},
                         {"export-name": "huge", "export-size": 8888888888888888888887216} ]})");
    ASSERT_TRUE(list.ok);
    ASSERT_EQ(list.exports.size(), 3);
    EXPECT_EQ(devices::NbdExportCaption(list.exports[0]), QStringLiteral("(default export)"));
    EXPECT_EQ(list.exports[1].sizeBytes, -1);
    EXPECT_EQ(devices::NbdExportCaption(list.exports[1]), QStringLiteral("x"));
    // Beyond what a disk can hold: an unknown size, not a wrapped-around number.
    EXPECT_EQ(list.exports[2].sizeBytes, -1);
}

// An empty list is a valid answer, so ok must stay true; it is what tells a server with nothing to
// offer from text that could not be read.
TEST(NbdExportList, AServerWithoutExportsListsNone) {
    const devices::NbdExportList list =
        devices::ParseNbdExportList(R"({"protocol": "newstyle-fixed", "exports": [ ]})");
    EXPECT_TRUE(list.ok);
    EXPECT_TRUE(list.exports.isEmpty());
}

TEST(NbdExportList, TextThatIsNoListingIsRefused) {
    // In turn: no text, a plain listing instead of JSON, an array at the top, "exports" that is no
    // array, and JSON cut off in the middle.
    for (const char* text :
         {"", "protocol: newstyle-fixed without TLS\nexport=\"a\":\n", "[1, 2]", "{\"exports\": 3}",
          "{\"exports\": [ {\"export-name\": \"a\"} "}) {
        EXPECT_FALSE(devices::ParseNbdExportList(text).ok) << text;
    }
}

} // namespace
