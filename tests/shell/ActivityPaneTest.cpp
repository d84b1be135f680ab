// The activity pane: written only while it is open, once for chunks that arrive together, at a
// bounded pace while a tool keeps the pipe full, and always scrolled to the end of the last chunk.
#include "shell/ActivityPane.h"
#include "shell/frmMain.h"
#include "support/AppFixture.h"
#include "tool/ToolSession.h"
#include "tool/cStdIO.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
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
    QObject::connect(w->txtOutput(), &QPlainTextEdit::textChanged, [&] { ++writes; });
    emit PartsOf(*w).tool->Runner()->GotData(ManyLines(QStringLiteral("first"), 5));
    emit PartsOf(*w).tool->Runner()->GotData(ManyLines(QStringLiteral("last"), 200));
    QCoreApplication::processEvents();
    EXPECT_EQ(writes, 0) << "the closed pane was written";

    Click(w, "chkOutput");
    ASSERT_TRUE(WaitFor([w] { return w->txtOutput()->isVisible(); }));
    EXPECT_EQ(w->txtOutput()->toPlainText(), ManyLines(QStringLiteral("last"), 200));
    QCoreApplication::processEvents();
    QScrollBar* bar = w->txtOutput()->verticalScrollBar();
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum()) << "the pane shows the end of the output";
}

TEST_F(ActivityPaneTest, ChunksThatArriveTogetherAreShownOnce) {
    frmMain* w = StartMain();
    Click(w, "chkOutput");
    int writes = 0;
    QObject::connect(w->txtOutput(), &QPlainTextEdit::textChanged, [&] { ++writes; });
    for (int i = 1; i <= 20; ++i) {
        emit PartsOf(*w).tool->Runner()->GotData(QStringLiteral(" %1%\r").arg(i));
    }
    EXPECT_EQ(writes, 0) << "written before the burst ended";
    QCoreApplication::processEvents();
    EXPECT_EQ(writes, 1);
    EXPECT_TRUE(w->txtOutput()->toPlainText().startsWith(QStringLiteral(" 20%")))
        << w->txtOutput()->toPlainText().toStdString();
}

TEST_F(ActivityPaneTest, AToolThatKeepsThePipeFullIsNotRewrittenForEveryRead) {
    frmMain* w = StartMain();
    Click(w, "chkOutput");
    ASSERT_TRUE(WaitFor([w] { return w->txtOutput()->isVisible(); }));
    int writes = 0;
    QObject::connect(w->txtOutput(), &QPlainTextEdit::textChanged, [&] { ++writes; });
    // Each read is handled on a turn of its own, as the runner delivers a tool that writes
    // faster than the program reads.
    const int reads = 60;
    QElapsedTimer took;
    took.start();
    for (int i = 1; i <= reads; ++i) {
        emit PartsOf(*w).tool->Runner()->GotData(ManyLines(QStringLiteral("read %1").arg(i), 30));
        QCoreApplication::processEvents();
    }
    const qint64 elapsed = took.elapsed();
    // However slow the machine, the writes stay within the pace for the time the reads took.
    EXPECT_LE(writes, 2 + elapsed / (ActivityPane::kPaceMs - 5))
        << writes << " writes in " << elapsed << " ms";
    EXPECT_GE(writes, 1) << "nothing was shown while the output streamed";

    const QString last = ManyLines(QStringLiteral("read %1").arg(reads), 30);
    ASSERT_TRUE(WaitFor([w, &last] { return w->txtOutput()->toPlainText() == last; }))
        << "the pane never caught up with the last read";
    QCoreApplication::processEvents();
    QScrollBar* bar = w->txtOutput()->verticalScrollBar();
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum()) << "the pane shows the end of the output";
}

TEST_F(ActivityPaneTest, TheEndOfARunShowsItsLastChunkAtOnce) {
    frmMain* w = StartMain();
    Click(w, "chkOutput");
    emit PartsOf(*w).tool->Runner()->GotData(QStringLiteral("first read\n"));
    ASSERT_TRUE(
        WaitFor([w] { return w->txtOutput()->toPlainText() == QStringLiteral("first read\n"); }));
    // The next read comes within the pace interval, so its write waits; the run's end does not.
    emit PartsOf(*w).tool->Runner()->GotData(QStringLiteral("last read\n"));
    ToolResult result;
    result.output = QStringLiteral("first read\nlast read\n");
    emit PartsOf(*w).tool->ended(result);
    EXPECT_EQ(w->txtOutput()->toPlainText(), QStringLiteral("last read\n"));
}

TEST_F(ActivityPaneTest, EachCommandShowsItsTextAndStartsWithAnEmptyPane) {
    WriteSimState("disk hdd1:\n");
    frmMain* w = StartMain();
    Click(w, "chkOutput");
    PartsOf(*w).tool->HDL_Command(QStringLiteral("hdl_toc hdd1:"));
    EXPECT_EQ(w->txtCommand()->text(), QStringLiteral("hdl_toc hdd1:"));
    EXPECT_FALSE(w->txtOutput()->toPlainText().isEmpty());
    EXPECT_TRUE(PartsOf(*w).tool->LastOutput().endsWith(w->txtOutput()->toPlainText()));
}

} // namespace
