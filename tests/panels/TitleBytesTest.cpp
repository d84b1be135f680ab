// Titles as the tool lists them, whatever their bytes: shown as text and sent back by delete and
// copy byte for byte, compared with the stand-in tool's argv log as bytes.
#include "panels/PanelFixture.h"
#include "support/CaseName.h"
#include "tool/ByteText.h"

#include <QDir>
#include <QPushButton>

using namespace panels_test;

namespace {

struct TitleCase {
    const char* name;
    QByteArray title;
    // The text the list shows, as UTF-8 where the title is valid UTF-8; empty when it is not.
    const char* shown;
};

const TitleCase kTitles[] = {
    {"Utf8", QByteArray("Gr\xC3\xB6\xC3\x9F" "e \xE6\x97\xA5\xE6\x9C\xAC"), "Größe 日本"},
    {"Latin1", QByteArray("Jos\xE9 Fiesta"), nullptr},
    {"Mixed", QByteArray("Caf\xC3\xA9 \xE9t\xE9"), nullptr},
    {"Invalid", QByteArray("\xC0\xAF \xED\xA0\x80 \xF4\x90\x80\x80 \xFF end\xE2\x82"), nullptr},
};

class TitleBytesTest : public PanelFixture, public ::testing::WithParamInterface<TitleCase> {
protected:
    frmMain* StartWithTitle() {
        const QByteArray world = "console 127.0.0.1 size_mb=512\n"
                                 "game 127.0.0.1 \"" + GetParam().title +
                                 "\" startup=SLUS_200.01 size_kb=2048 type=DVD\n";
        QDir().mkpath(Path(QStringLiteral("ISO")));
        frmMain* w = Start(world, {QStringLiteral("DefaultISO=") + Path(QStringLiteral("ISO"))});
        Refresh(w);
        Click(w, "optBrowse");
        return w;
    }
};

TEST_P(TitleBytesTest, ShownTextAndTheBytesSentBack) {
    const TitleCase& c = GetParam();
    frmMain* w = StartWithTitle();
    ASSERT_EQ(Titles(w).size(), 1);
    const QString shown = Titles(w).at(0);
    if (c.shown) {
        EXPECT_EQ(shown, QString::fromUtf8(c.shown));
    } else {
        EXPECT_FALSE(shown.contains(QChar(0xFFFD))) << "a byte was replaced";
    }
    EXPECT_EQ(bytetext::Encode(shown), c.title);

    // Copy to PC: the job's extract names the game by its bytes.
    ClickRow(w->lstHD(), 0);
    dialogs->QueueSaveFile(Path(QStringLiteral("ISO/copy.iso")));
    Click(w, "cmdBackupPC");
    ASSERT_EQ(w->lstJob()->topLevelItemCount(), 1);
    Click(w, "optJobQueue");
    Click(w, "cmdStart");
    const auto runs = ToolRunBytes();
    ASSERT_FALSE(runs.isEmpty());
    EXPECT_EQ(runs.at(0), (QList<QByteArray>{"extract", "127.0.0.1", c.title,
                                             Path(QStringLiteral("ISO/copy.iso")).toUtf8()}));
    EXPECT_EQ(w->lstJob()->topLevelItem(0)->text(0), QStringLiteral("Complete"));

    // Delete: the game is found by its bytes and goes.
    Forget();
    Click(w, "optBrowse");
    ClickRow(w->lstHD(), 0);
    dialogs->QueueAnswer(MsgAnswer::Yes);
    Click(w, "cmdDelete");
    const auto deleted = ToolRunBytes();
    ASSERT_FALSE(deleted.isEmpty());
    EXPECT_EQ(deleted.at(0), (QList<QByteArray>{"delete", "127.0.0.1", c.title}));
    EXPECT_TRUE(Titles(w).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Titles, TitleBytesTest, ::testing::ValuesIn(kTitles),
                         CaseName());

// The codec itself, on the cases a listing can hold: every byte text comes back unchanged, and
// a stream cut anywhere decodes to the same text as the whole.
TEST(ByteTextTest, EveryByteTextRoundTripsWholeAndInPieces) {
    for (const TitleCase& c : kTitles) {
        const QByteArray bytes = c.title + "\n" + c.title;
        EXPECT_EQ(bytetext::Encode(bytetext::Decode(bytes)), bytes) << c.name;
        for (qsizetype cut = 0; cut <= bytes.size(); ++cut) {
            bytetext::Decoder decoder;
            QString text = decoder.Decode(bytes.left(cut));
            text += decoder.Decode(bytes.mid(cut));
            text += decoder.Finish();
            ASSERT_EQ(text, bytetext::Decode(bytes)) << c.name << " cut at " << cut;
        }
    }
    // Valid UTF-8 of every length reads as its characters, a character beyond 16 bits included.
    const QByteArray utf8 = "Ico \xC3\xA9 \xE3\x83\x89 \xF0\x9F\x8E\xAE";
    EXPECT_EQ(bytetext::Decode(utf8), QString::fromUtf8(utf8));
    QByteArray all;
    for (int b = 0; b < 256; ++b) {
        all.append(char(b));
    }
    EXPECT_EQ(bytetext::Encode(bytetext::Decode(all)), all);
}

} // namespace
