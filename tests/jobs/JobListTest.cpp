// "Remove Task", "Clear Tasks" and the rule that the three job buttons are usable exactly when
// the list holds a row.
#include "JobsFixture.h"

#include <QTest>

namespace {

// The helpers work on the visible list and its real buttons. Row numbers given to ClickRow() count
// from 1, while the tree widget counts from 0.
class JobListTest : public JobsFixture {
protected:
    // Looks at all three buttons even after one is wrong, so the output names each button that
    // differs. The return value lets the calling test fail at its own line too.
    static bool ButtonsEnabled(frmMain* w, bool expected) {
        bool all = true;
        for (QPushButton* b : {w->cmdStart(), w->cmdRemove(), w->cmdClear()}) {
            EXPECT_EQ(b->isEnabled(), expected) << b->objectName().toStdString();
            all = all && b->isEnabled() == expected;
        }
        return all;
    }
    static void ClickRow(frmMain* w, int index) {
        // Row 1 is item 0. A number outside the list gives null, which the next check reports
        // before the item is used.
        QTreeWidgetItem* item = w->lstJob()->topLevelItem(index - 1);
        ASSERT_NE(item, nullptr);
        const QRect place = w->lstJob()->visualItemRect(item);
        // The item's rectangle is in the viewport's coordinates, so the click must go to the
        // viewport and not to the list itself. A real click makes the row both current and
        // selected, as a user's would.
        QTest::mouseClick(w->lstJob()->viewport(), Qt::LeftButton, Qt::NoModifier, place.center());
    }
    void AddThree(frmMain* w) {
        for (const char* name : {"One", "Two", "Three"}) {
            AddInstall(w, QLatin1String(name));
        }
    }
    static QStringList Names(frmMain* w) {
        QStringList names;
        for (int i = 0; i < w->lstJob()->topLevelItemCount(); ++i) {
            // Column 4 is "Name", counted from 0 after Result, Task, Source and Destination.
            names << w->lstJob()->topLevelItem(i)->text(4);
        }
        return names;
    }
};

TEST_F(JobListTest, ButtonsStartDisabledAndAnAddEnablesAllThree) {
    frmMain* w = Start();
    EXPECT_TRUE(ButtonsEnabled(w, false));
    AddInstall(w, QStringLiteral("One"));
    EXPECT_TRUE(ButtonsEnabled(w, true));
    // Pins the number and order of the columns, which Names() and the job rows rely on by index.
    EXPECT_EQ(w->lstJob()->columnCount(), 8);
    const QTreeWidgetItem* header = w->lstJob()->headerItem();
    QStringList headers;
    for (int i = 0; i < header->columnCount(); ++i) {
        headers << header->text(i);
    }
    EXPECT_EQ(headers, (QStringList{"Result", "Task", "Source", "Destination", "Name", "Startup",
                                    "Type", "Flags"}));
    EXPECT_EQ(Results(w), QStringList{QStringLiteral("Pending")});
}

TEST_F(JobListTest, RemoveWithoutAHighlightedRowRemovesNothing) {
    frmMain* w = Start();
    AddThree(w);
    Click(w, "cmdRemove");
    EXPECT_EQ(Names(w), (QStringList{"One", "Two", "Three"}));

    // A current row whose highlight was taken away is not a chosen row either.
    ClickRow(w, 2);
    // Takes away the highlight but keeps the current item, as the next check confirms. A removal
    // that went by the current item would wrongly delete "Two" here.
    w->lstJob()->clearSelection();
    ASSERT_NE(w->lstJob()->currentItem(), nullptr);
    Click(w, "cmdRemove");
    EXPECT_EQ(Names(w), (QStringList{"One", "Two", "Three"}));
    EXPECT_TRUE(ButtonsEnabled(w, true));
}

TEST_F(JobListTest, RemoveTakesTheClickedRowAndTheLastRowDisablesTheButtons) {
    frmMain* w = Start();
    AddThree(w);
    ClickRow(w, 2);
    Click(w, "cmdRemove");
    EXPECT_EQ(Names(w), (QStringList{"One", "Three"}));
    EXPECT_TRUE(ButtonsEnabled(w, true));

    // With "Two" gone, "Three" has moved up to row 2, so the same number now hits another job.
    ClickRow(w, 2);
    Click(w, "cmdRemove");
    EXPECT_EQ(Names(w), QStringList{"One"});
    EXPECT_TRUE(ButtonsEnabled(w, true));

    ClickRow(w, 1);
    Click(w, "cmdRemove");
    EXPECT_TRUE(Names(w).isEmpty());
    EXPECT_TRUE(ButtonsEnabled(w, false));
}

TEST_F(JobListTest, ClearEmptiesTheListAndDisablesTheButtons) {
    frmMain* w = Start();
    AddThree(w);
    // One row is highlighted to show that clearing ignores the selection and empties the whole
    // list.
    ClickRow(w, 3);
    Click(w, "cmdClear");
    EXPECT_EQ(w->lstJob()->topLevelItemCount(), 0);
    EXPECT_TRUE(ButtonsEnabled(w, false));

    // Goes through a second round, so the buttons must follow the list each time and not just at
    // the first change.
    AddInstall(w, QStringLiteral("Again"));
    EXPECT_TRUE(ButtonsEnabled(w, true));
    Click(w, "cmdClear");
    EXPECT_EQ(w->lstJob()->topLevelItemCount(), 0);
    EXPECT_TRUE(ButtonsEnabled(w, false));
}

TEST_F(JobListTest, AJobWithoutStartupTypeAndFlagsHasEmptyCells) {
    frmMain* w = Start();
    Add(w, QStringLiteral("Make ISO"), QStringLiteral("cd0:"), Path(QStringLiteral("a.iso")));
    const QTreeWidgetItem* row = w->lstJob()->topLevelItem(0);
    // The cells must exist even when they have no text; asking a missing column for its text would
    // give an empty string as well and hide the difference.
    ASSERT_EQ(row->columnCount(), 8);
    // Columns 4 to 7 are Name, Startup, Type and Flags, none of which was given to Add().
    for (int column = 4; column < 8; ++column) {
        EXPECT_EQ(row->text(column), QString()) << column;
    }
    ClickRow(w, 1);
    EXPECT_EQ(Names(w).size(), 1) << "a click only selects";
}

} // namespace
