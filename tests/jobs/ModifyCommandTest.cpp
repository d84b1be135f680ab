/*
 * Checks how PlanModify turns the difference between two GameSettings into the arguments of a
 * modify command. The table cases start from kBefore, alter fields through with() and compare the
 * plan's argv for one tool generation. The values after disk and game keep the order name, flags,
 * DMA mode, visibility, and a generation leaves out the ones it cannot take. A second
 * parameterized suite covers names that must be refused, where the plan carries a message and an
 * empty argv.
 */
#include "jobs/ModifyCommand.h"
#include "support/CaseName.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

const QString kDisk = QStringLiteral("/dev/sdb");
const QString kGame = QStringLiteral("Game One");
// The flags and DMA text differ from what the changes below set, so each change is a real
// difference.
const GameSettings kBefore{kGame, 0x05, QStringLiteral("*u4"), false};

// Works on a copy, so kBefore stays the common starting point and a case differs from it in just
// the fields its change touches. A plain function pointer is enough because the lambdas below
// capture nothing.
GameSettings with(void (*change)(GameSettings&)) {
    GameSettings s = kBefore;
    change(s);
    return s;
}

struct ModifyCase {
    const char* name;
    ToolBuild generation;
    GameSettings after;
    QStringList values; // what follows "modify <disk> <game>"; empty: nothing to run
};

class ModifyArgv : public ::testing::TestWithParam<ModifyCase> {};

TEST_P(ModifyArgv, SendsOnlyWhatChangedInTheGenerationsForm) {
    const ModifyCase& c = GetParam();
    const ModifyPlan plan =
        PlanModify(c.generation, kDisk, kGame, kBefore, c.after, {QStringLiteral("Other")});
    ASSERT_EQ(plan.refusal, QString());
    if (c.values.isEmpty()) {
        EXPECT_TRUE(plan.nothingChanged());
        return;
    }
    EXPECT_EQ(plan.argv, QStringList({QStringLiteral("modify"), kDisk, kGame}) + c.values);
}

const auto rename = [](GameSettings& s) { s.name = QStringLiteral("Final Fantasy X"); };
// 0x82 has bits 1 and 7 set; counted from one these are 2 and 8, hence the expected +2+8.
const auto flags = [](GameSettings& s) { s.flags = 0x82; };
// Having no flags left still needs a value, +0, as leaving it out would mean that the flags did
// not change.
const auto clearFlags = [](GameSettings& s) { s.flags = 0; };
const auto dma = [](GameSettings& s) { s.dma = QStringLiteral("*m2"); };
const auto hide = [](GameSettings& s) { s.hidden = true; };
const auto all = [](GameSettings& s) {
    s.name = QStringLiteral("Final Fantasy X");
    s.flags = 0x82;
    s.dma = QStringLiteral("*m2");
    s.hidden = true;
};

const QString kNew = QStringLiteral("Final Fantasy X");
const QString kFlags = QStringLiteral("+2+8");
const QString kDma = QStringLiteral("*m2");

// With all four fields altered, Current sends four values, Build2013 drops -hide, and Old keeps
// name and flags. Where the one changed field is unsupported, nothing is left to run.
INSTANTIATE_TEST_SUITE_P(
    Generations, ModifyArgv,
    ::testing::Values(
        ModifyCase{"CurrentNothing", ToolBuild::Current, kBefore, {}},
        ModifyCase{"CurrentRename", ToolBuild::Current, with(rename), {kNew}},
        ModifyCase{"CurrentFlags", ToolBuild::Current, with(flags), {kFlags}},
        ModifyCase{"CurrentClearFlags", ToolBuild::Current, with(clearFlags), {"+0"}},
        ModifyCase{"CurrentDma", ToolBuild::Current, with(dma), {kDma}},
        ModifyCase{"CurrentHide", ToolBuild::Current, with(hide), {"-hide"}},
        ModifyCase{"CurrentAll", ToolBuild::Current, with(all), {kNew, kFlags, kDma, "-hide"}},
        ModifyCase{"Build2013Rename", ToolBuild::Build2013, with(rename), {kNew}},
        ModifyCase{"Build2013Dma", ToolBuild::Build2013, with(dma), {kDma}},
        // Older builds would take "-hide" as the new name.
        ModifyCase{"Build2013NeverHides", ToolBuild::Build2013, with(hide), {}},
        ModifyCase{"Build2013AllInOrder", ToolBuild::Build2013, with(all), {kNew, kFlags, kDma}},
        ModifyCase{"OldRename", ToolBuild::Old, with(rename), {kNew}},
        ModifyCase{"OldFlags", ToolBuild::Old, with(flags), {kFlags}},
        // "*m2" would become the name on an old build.
        ModifyCase{"OldNeverDma", ToolBuild::Old, with(dma), {}},
        ModifyCase{"OldNameThenFlags", ToolBuild::Old, with(all), {kNew, kFlags}}),
    CaseName());

TEST(ModifyArgv, UnhideOnCurrent) {
    GameSettings hidden = kBefore;
    hidden.hidden = true;
    const ModifyPlan plan = PlanModify(ToolBuild::Current, kDisk, kGame, hidden, kBefore, {});
    EXPECT_EQ(plan.argv, QStringList({"modify", kDisk, kGame, "-unhide"}));
}

TEST(ModifyArgv, AddressesTheGameAsGiven) {
    // Where two listed games share a title the caller passes the partition id instead.
    const QString id = QStringLiteral("PP.SLUS-20312..GAME_ONE");
    // The name in kBefore differs from the id used as address, yet no name is sent: a rename is
    // judged by the two settings, not by the address.
    const ModifyPlan plan = PlanModify(ToolBuild::Current, kDisk, id, kBefore, with(flags), {});
    EXPECT_EQ(plan.argv, QStringList({"modify", kDisk, id, kFlags}));
}

struct RefusalCase {
    const char* name;
    QString newName;
    QString message;
};

class ModifyRefusal
    : public ::testing::TestWithParam<std::tuple<RefusalCase, ToolBuild>> {};

TEST_P(ModifyRefusal, RefusesBeforeTheToolRuns) {
    const auto& [c, generation] = GetParam();
    GameSettings after = kBefore;
    after.name = c.newName;
    after.flags = 0x01; // a refused name holds back the whole change
    const ModifyPlan plan = PlanModify(generation, kDisk, kGame, kBefore, after,
                                       {QStringLiteral("Other Game"), QStringLiteral("Ico")});
    EXPECT_EQ(plan.refusal, c.message);
    EXPECT_TRUE(plan.argv.isEmpty());
}

// Combine pairs each name case with three builds, so the build is appended to keep test names
// unique: Plus with Old gives PlusOld. The cast makes the enum value an index, so the array must
// follow ToolBuild's order.
std::string RefusalName(const ::testing::TestParamInfo<std::tuple<RefusalCase, ToolBuild>>& info) {
    static const char* const builds[] = {"NotFound", "Current", "Build2013", "Old"};
    return std::string(std::get<0>(info.param).name) +
           builds[static_cast<int>(std::get<1>(info.param))];
}

const QString kPrefix = QStringLiteral("A name may not begin with +, *, - or 0x.");

// Nine names times three builds give 27 tests. The duplicate check ignores case, so other GAME
// collides with Other Game and the message quotes the name as typed. GAME ONE differs from the
// game's own name in case alone and gets its own message.
INSTANTIATE_TEST_SUITE_P(
    Names, ModifyRefusal,
    ::testing::Combine(
        ::testing::Values(
            RefusalCase{"Empty", "", "Please enter a name for the game."},
            RefusalCase{"Plus", "+9", kPrefix},
            RefusalCase{"Star", "*u2", kPrefix},
            RefusalCase{"Minus", "-hide", kPrefix},
            RefusalCase{"Hex", "0x05", kPrefix},
            RefusalCase{"Ascii65", QString(65, QLatin1Char('a')),
                        "A game name may have at most 64 bytes (this one has 65)."},
            // 33 two-byte letters: 33 characters, 66 bytes.
            RefusalCase{"MultiByte66", QString(33, QChar(0x00e9)),
                        "A game name may have at most 64 bytes (this one has 66)."},
            RefusalCase{"Duplicate", "other GAME",
                        "Another game on this disk is already called other GAME."},
            RefusalCase{"CaseOnly", "GAME ONE",
                        "hdl_dump cannot change only the capitals of a name: rename it to "
                        "something else first."}),
        ::testing::Values(ToolBuild::Current, ToolBuild::Build2013, ToolBuild::Old)),
    RefusalName);

// The limit counts encoded bytes, and 64 itself is allowed: 64 one-byte letters and 32 two-byte
// letters both reach it exactly.
TEST(ModifyArgv, SixtyFourBytesAndSixtyFourBytesOfMultiByteTextPass) {
    for (const QString& name : {QString(64, QLatin1Char('a')), QString(32, QChar(0x00e9))}) {
        GameSettings after = kBefore;
        after.name = name;
        const ModifyPlan plan = PlanModify(ToolBuild::Current, kDisk, kGame, kBefore, after, {});
        EXPECT_EQ(plan.argv, QStringList({"modify", kDisk, kGame, name}));
    }
}

} // namespace
