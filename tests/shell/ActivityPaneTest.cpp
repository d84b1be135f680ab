// The activity pane: written only while it is open, once for chunks that arrive together, and
// always scrolled to the end of the last chunk.
#include "shell/frmMain.h"
#include "support/AppFixture.h"
#include "tool/ToolSession.h"
#include "tool/cStdIO.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>

namespace {

class ActivityPaneTest : public AppFixture {};

QString ManyLines(const QString& tag, int count) {
    QString text;
    for (int i = 1; i <= count; ++i) {
        text += tag + QStringLiteral(" line %1\n").arg(i);
    }
    return text;
}

TEST_F(ActivityPaneTest, HiddenPaneIsWrittenWhenItOpensScrolledToTheEnd) {
    frmMain* w = StartMain();
    ASSERT_FALSE(w->chkOutput->isChecked());
    int writes = 0;
    QObject::connect(w->txtOutput, &QPlainTextEdit::textChanged, [&] { ++writes; });
    emit w->StdIO->GotData(ManyLines(QStringLiteral("first"), 5));
    emit w->StdIO->GotData(ManyLines(QStringLiteral("last"), 200));
    QCoreApplication::processEvents();
    EXPECT_EQ(writes, 0) << "the closed pane was written";

    Click(w, "chkOutput");
    ASSERT_TRUE(WaitFor([w] { return w->txtOutput->isVisible(); }));
    EXPECT_EQ(w->txtOutput->toPlainText(), ManyLines(QStringLiteral("last"), 200));
    QCoreApplication::processEvents();
    QScrollBar* bar = w->txtOutput->verticalScrollBar();
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum()) << "the pane shows the end of the output";
}

TEST_F(ActivityPaneTest, ChunksThatArriveTogetherAreShownOnce) {
    frmMain* w = StartMain();
    Click(w, "chkOutput");
    int writes = 0;
    QObject::connect(w->txtOutput, &QPlainTextEdit::textChanged, [&] { ++writes; });
    for (int i = 1; i <= 20; ++i) {
        emit w->StdIO->GotData(QStringLiteral(" %1%\r").arg(i));
    }
    EXPECT_EQ(writes, 0) << "written before the burst ended";
    QCoreApplication::processEvents();
    EXPECT_EQ(writes, 1);
    EXPECT_TRUE(w->txtOutput->toPlainText().startsWith(QStringLiteral(" 20%")))
        << w->txtOutput->toPlainText().toStdString();
}

TEST_F(ActivityPaneTest, EachCommandShowsItsTextAndStartsWithAnEmptyPane) {
    WriteSimState("disk hdd1:\n");
    frmMain* w = StartMain();
    Click(w, "chkOutput");
    w->Tool->HDL_Command(QStringLiteral("hdl_toc hdd1:"));
    EXPECT_EQ(w->txtCommand->text(), QStringLiteral("hdl_toc hdd1:"));
    EXPECT_FALSE(w->txtOutput->toPlainText().isEmpty());
    EXPECT_TRUE(w->Tool->LastOutput().endsWith(w->txtOutput->toPlainText()));
}

} // namespace
