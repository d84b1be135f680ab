// The windows' two fonts: installed families (no window asks for one that is not there), the
// sizes that keep captions inside their controls, and every window using them.
#include "shell/WindowFonts.h"
#include "shell/frmMain.h"
#include "support/AppFixture.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>

namespace {

TEST(WindowFonts, AreInstalledFamiliesOfTheSizesThatFitTheControls) {
    const QFont window = WindowFont();
    EXPECT_TRUE(QFontDatabase::hasFamily(window.family())) << window.family().toStdString();
    // A stand-in for Tahoma runs about a tenth wider, so it is taken a size smaller.
    EXPECT_DOUBLE_EQ(window.pointSizeF(),
                     window.family() == QLatin1String("Tahoma") ? 8.25 : 7.5);
    EXPECT_EQ(QFontInfo(window).family(), window.family()) << "no fallback was needed";

    const QFont output = OutputFont();
    EXPECT_TRUE(QFontDatabase::hasFamily(output.family())) << output.family().toStdString();
    EXPECT_DOUBLE_EQ(output.pointSizeF(), 9.75);
    EXPECT_TRUE(QFontInfo(output).fixedPitch()) << output.family().toStdString();
}

TEST(WindowFonts, AreResolvedOnceAndTheSameForEveryCaller) {
    EXPECT_EQ(WindowFont(), WindowFont());
    EXPECT_EQ(OutputFont(), OutputFont());
}

class WindowFontsOfWindows : public AppFixture {};

TEST_F(WindowFontsOfWindows, MainWindowAndActivityPaneUseThem) {
    WriteConfig({QStringLiteral("IP=127.0.0.1")});
    frmMain* w = StartMain();
    EXPECT_EQ(w->font(), WindowFont());
    EXPECT_EQ(Find<QPlainTextEdit>(w, "txtOutput")->font(), OutputFont());
}

// Pop-ups and message boxes are windows of their own and do not inherit the main window's font;
// they take the program's.
TEST_F(WindowFontsOfWindows, PopUpMenusAndMessageBoxesUseTheWindowFont) {
    WriteConfig({QStringLiteral("IP=127.0.0.1")});
    frmMain* w = StartMain();
    for (const char* name : {"mnuCompat", "mnuBackup"}) {
        EXPECT_EQ(Find<QMenu>(w, name)->font().toString(), WindowFont().toString()) << name;
    }
    QMessageBox box(QMessageBox::Information, QStringLiteral("PS2 Deck"), QStringLiteral("Done"),
                    QMessageBox::Ok, w);
    EXPECT_EQ(box.font().toString(), WindowFont().toString());
}

} // namespace
