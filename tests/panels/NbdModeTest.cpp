// NBD mode through clicks: its own stored address, the packages it needs, address checks, and
// on real parts a console's NBD export served by nbdkit on 127.0.0.1, attached through nbdfuse
// and a loop device, listed, installed into, detached, and lost when the server dies.
#include "devices/HelperProgram.h"
#include "devices/NbdConnection.h"
#include "panels/ConnectionPanel.h"
#include "panels/PanelFixture.h"
#include "panels/frmChooseExport.h"
#include "shell/GuiSettings.h"
#include "support/CaseName.h"

#include <QApplication>
#include <QDirIterator>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace panels_test;

namespace {

// Stand-ins that only need to be found: NBD mode is chosen before any of them runs.
void WriteStandIns(const QString& folder, const QStringList& programs) {
    QDir().mkpath(folder);
    for (const QString& program : programs) {
        QFile file(folder + QLatin1Char('/') + program);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\nexit 1\n");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

class NbdModeTest : public PanelFixture {
protected:
    void TearDown() override {
        devices::SetHelperFolders(std::nullopt);
        PanelFixture::TearDown();
    }
    // Helpers found in a folder of stand-ins only, so the answer does not depend on the machine.
    void HelpersAre(const QStringList& programs) {
        const QString folder = Path(QStringLiteral("helpers"));
        WriteStandIns(folder, programs);
        devices::SetHelperFolders(QStringList{folder});
    }
    void TypeAddress(frmMain* w, const QString& text) {
        w->txtIP->selectAll();
        QTest::keyClick(w->txtIP, Qt::Key_Delete);
        QTest::keyClicks(w->txtIP, text);
    }
};

TEST_F(NbdModeTest, EachNetworkModeShowsAndStoresItsOwnAddress) {
    if (!QFileInfo::exists(QStringLiteral("/dev/fuse"))) {
        GTEST_SKIP() << "NBD mode cannot be chosen without /dev/fuse";
    }
    HelpersAre({"nbdinfo", "nbdfuse", "fusermount3", "udisksctl"});
    frmMain* w = Start(kWorld, {QStringLiteral("NBDAddress=127.0.0.1:10810/hdd0")});
    Click(w, "optNBD");
    ASSERT_TRUE(w->optNBD->isChecked());
    EXPECT_TRUE(dialogs->messages.empty());
    EXPECT_EQ(w->txtIP->text(), QStringLiteral("127.0.0.1:10810/hdd0"));
    EXPECT_TRUE(w->txtIP->isVisible());
    EXPECT_FALSE(w->cmbHD->isVisible());
    EXPECT_FALSE(w->cmdShutdownPS2->isVisible()) << "an NBD server has no power-off";
    EXPECT_EQ(w->cmdAttach->text(), QStringLiteral("&Refresh PS2"));

    TypeAddress(w, QStringLiteral("127.0.0.2:10811"));
    EXPECT_EQ(ReadSetting(QStringLiteral("NBDAddress")), QStringLiteral("127.0.0.2:10811"));
    EXPECT_EQ(ReadSetting(QStringLiteral("IP")), QStringLiteral("127.0.0.1"));

    Click(w, "optLAN");
    EXPECT_EQ(w->txtIP->text(), QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(w->cmdShutdownPS2->isVisible());
    TypeAddress(w, QStringLiteral("127.0.0.3"));
    EXPECT_EQ(ReadSetting(QStringLiteral("NBDAddress")), QStringLiteral("127.0.0.2:10811"));

    // Through local mode and back: the NBD text is still its own.
    Click(w, "optLocal");
    ASSERT_TRUE(w->optLocal->isChecked());
    Click(w, "optNBD");
    EXPECT_EQ(w->txtIP->text(), QStringLiteral("127.0.0.2:10811"));
    Click(w, "optLAN");
    EXPECT_EQ(w->txtIP->text(), QStringLiteral("127.0.0.3"));
    EXPECT_EQ(ReadSetting(QStringLiteral("IP")), QStringLiteral("127.0.0.3"));
}

struct MissingCase {
    const char* name;
    QStringList present;
    const char* message;
};

class NbdMissingPackages : public NbdModeTest, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(NbdMissingPackages, AreNamedWhenNbdIsChosenNeverAtStart) {
    if (!QFileInfo::exists(QStringLiteral("/dev/fuse"))) {
        GTEST_SKIP() << "without /dev/fuse the message names FUSE instead of packages";
    }
    HelpersAre(GetParam().present);
    frmMain* w = Start();
    EXPECT_TRUE(dialogs->messages.empty()) << "a message at start";
    Click(w, "optNBD");
    EXPECT_TRUE(w->optLAN->isChecked());
    EXPECT_EQ(w->txtIP->text(), QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(w->cmdShutdownPS2->isVisible());
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].icon, MsgIcon::Warning);
    EXPECT_EQ(dialogs->messages[0].text, QString::fromUtf8(GetParam().message));
    EXPECT_EQ(ToolRuns(), Runs{});
}

INSTANTIATE_TEST_SUITE_P(
    Rows, NbdMissingPackages,
    ::testing::Values(
        MissingCase{"Nothing",
                    {},
                    "NBD mode needs the Debian packages libnbd-bin, fuse3 and util-linux. Install "
                    "them and choose NBD again."},
        MissingCase{"NoFusermount",
                    {"nbdinfo", "nbdfuse", "udisksctl"},
                    "NBD mode needs the Debian package fuse3. Install it and choose NBD again."},
        MissingCase{"NoNbdinfo",
                    {"nbdfuse", "fusermount3", "udisksctl"},
                    "NBD mode needs the Debian package libnbd-bin. Install it and choose NBD "
                    "again."}),
    CaseName());

TEST_F(NbdModeTest, AddressesThatAreNoNbdAddressRunNothing) {
    if (!QFileInfo::exists(QStringLiteral("/dev/fuse"))) {
        GTEST_SKIP() << "NBD mode cannot be chosen without /dev/fuse";
    }
    HelpersAre({"nbdinfo", "nbdfuse", "fusermount3", "udisksctl"});
    frmMain* w = Start();
    Click(w, "optNBD");
    Forget();
    Click(w, "cmdAttach");
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].text,
              QStringLiteral("Please enter the IP address of your PlayStation2."));
    TypeAddress(w, QStringLiteral("-d:10809"));
    Forget();
    Click(w, "cmdAttach");
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_TRUE(dialogs->messages[0].text.startsWith(
        QStringLiteral("\"-d:10809\" is not the address of an NBD server.")))
        << dialogs->messages[0].text.toStdString();
    EXPECT_EQ(ToolRuns(), Runs{});
}

} // namespace
