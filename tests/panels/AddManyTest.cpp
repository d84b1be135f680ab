// "Add Many..." and dropping images on the main window, against the stand-in tool: each image
// read with cdvd_info2 in turn under a progress dialog, one install row per PS2 game, the rest
// named in one message.
#include "panels/AddManyPanel.h"
#include "panels/PanelFixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressDialog>
#include <QTimer>
#include <QUrl>

using namespace panels_test;

namespace {

// Drives the main window as a user would, by the Add Many button or by a drop, and checks the job
// list, the tool's command lines and the messages that result. Each test lays out its files first,
// queues the file dialog's answer if it needs one, and then clicks or drops. A timer runs beside
// the reading and collects what the progress dialog shows into labels and modality, since the
// dialog is gone by the time the click or drop returns.
class AddManyTest : public PanelFixture {
protected:
    void SetUp() override {
        PanelFixture::SetUp();
        // The Linux build of the stand-in: cdvd_info2 as the real tools print it.
        qputenv("HDL_DUMP_SIM_WINDOWS", "no");
        // What the progress dialog says while it is open, seen from the event loop.
        watcher.setInterval(0);
        QObject::connect(&watcher, &QTimer::timeout, &watcher, [this] {
            // The timer already ticks before a test calls Start and goes on after the reading, so
            // both the window and the dialog can be null here.
            QProgressDialog* dialog = window ? PartsOf(*window).addMany->Progress() : nullptr;
            if (!dialog || !dialog->isVisible()) {
                return;
            }
            modality = dialog->windowModality();
            // Many ticks see the same text. A label is kept only when it differs from the last
            // one, so labels is the sequence of texts and not a count of ticks.
            if (labels.isEmpty() || labels.last() != dialog->labelText()) {
                labels << dialog->labelText();
            }
            // Zero leaves the dialog alone. With 3, the click comes once the third label has been
            // seen, and wasCanceled keeps later ticks from clicking again.
            if (cancelAfter > 0 && labels.size() >= cancelAfter && !dialog->wasCanceled()) {
                QTest::mouseClick(dialog->findChild<QPushButton*>(), Qt::LeftButton);
            }
        });
        watcher.start();
    }
    void TearDown() override {
        // Stopped before the base class tears down, since a further tick would still look at
        // window.
        watcher.stop();
        PanelFixture::TearDown();
    }
    // A small PS2 image, the volume label "LABEL <startup>".
    QString Image(const QString& name, int n) {
        // One number sets startup, label and size: n = 1 gives SLUS_200.01, LABEL 1 and a size
        // argument of 2050, while n = 40 gives SLUS_200.40. Different numbers therefore keep the
        // images of a test apart.
        return MakeImage(name, QStringLiteral("SLUS_%1.%2").arg(200 + n / 100).arg(n % 100, 2, 10,
                                                                                   QLatin1Char('0')),
                         QStringLiteral("LABEL %1").arg(n), 2048 + 2 * n);
    }
    QString Junk(const QString& name) {
        WriteFile(name, "this is no disc image at all");
        return Path(name);
    }
    static QStringList Column(frmMain* w, int column) {
        return test_support::ColumnTexts(w->lstJob(), column);
    }
    // Sends the two events of a drop straight to the window. Each is handled before sendEvent
    // returns, so callers can check the outcome at once. The ASSERT leaves only this helper: a
    // refused drag skips the drop, but the calling test goes on.
    void Drop(frmMain* w, const QStringList& paths) {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& path : paths) {
            urls << QUrl::fromLocalFile(path);
        }
        data.setUrls(urls);
        const QPoint at = w->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &enter);
        ASSERT_TRUE(enter.isAccepted()) << "the window takes files";
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &drop);
        EXPECT_TRUE(drop.isAccepted());
    }

    QTimer watcher;
    QStringList labels;
    Qt::WindowModality modality = Qt::NonModal;
    int cancelAfter = 0;
};

TEST_F(AddManyTest, FortyImagesFromOneMultipleSelection) {
    frmMain* w = Start();
    QStringList files;
    QStringList games;
    for (int n = 1; n <= 40; ++n) {
        const QString name = QStringLiteral("isos/Game %1.iso").arg(n, 2, 10, QLatin1Char('0'));
        // Three of the 40 are junk, which leaves the 37 rows expected below. Junk still goes into
        // files, because it is read too, but not into games.
        if (n == 5 || n == 17 || n == 33) {
            files << Junk(name);
        } else {
            files << Image(name, n);
            games << QStringLiteral("Game %1").arg(n, 2, 10, QLatin1Char('0'));
        }
    }
    w->cmbType->setCurrentIndex(0); // "CD-ROM": the type of images whose media reads "?"
    // Queued before the click, because the dialog is opened and answered within it.
    dialogs->QueueOpenFiles(files);
    Click(w, "cmdAddMany");

    ASSERT_EQ(dialogs->openManyRequests.size(), 1u);
    // The first 23 characters are exactly the caption and pattern of the first filter entry; what
    // follows is left open.
    EXPECT_EQ(dialogs->openManyRequests[0].filter.left(23), QStringLiteral("ISO Files (*.iso)|*.iso"));
    const QList<QStringList> runs = ToolRuns();
    ASSERT_EQ(runs.size(), 40) << "one cdvd_info2 per image, nothing else";
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(runs[i], (QStringList{QStringLiteral("cdvd_info2"), files[i]}));
    }
    EXPECT_EQ(Column(w, 4), games) << "titles from the file names";
    EXPECT_EQ(Column(w, 0), QStringList(37, QStringLiteral("Pending")));
    EXPECT_EQ(Column(w, 1), QStringList(37, QStringLiteral("Install")));
    EXPECT_EQ(Column(w, 3), QStringList(37, QStringLiteral("127.0.0.1")));
    EXPECT_EQ(Column(w, 6), QStringList(37, QStringLiteral("CD-ROM")));
    EXPECT_EQ(JobCells(w, 0).mid(2, 4),
              (QStringList{files[0], "127.0.0.1", "Game 01", "SLUS_200.01"}));
    // 2048 + 2 * 1 = 2050, the size given to the image with n = 1.
    EXPECT_EQ(PartsOf(*w).jobs->SizeKb(1), 2050);
    EXPECT_TRUE(w->cmdStart()->isEnabled());
    // Lets pending events run first, so that a save left to the event loop has reached the file.
    QCoreApplication::processEvents();
    EXPECT_EQ(ReadFile(QStringLiteral("jobs.cfg")).count('\n'), 1 + 37) << "the batch is saved";

    EXPECT_EQ(dialogs->Texts(),
              std::vector<QString>{QStringLiteral("3 files are not PS2 game images:\r\n"
                                                  "Game 05.iso\r\nGame 17.iso\r\nGame 33.iso")});
    ASSERT_FALSE(labels.isEmpty());
    EXPECT_EQ(labels.first(), QStringLiteral("Reading 1 of 40: Game 01.iso"));
    EXPECT_EQ(labels.last(), QStringLiteral("Reading 40 of 40: Game 40.iso"));
    EXPECT_EQ(modality, Qt::WindowModal);
    EXPECT_EQ(PartsOf(*w).addMany->Progress(), nullptr) << "the dialog is gone once all are read";
}

TEST_F(AddManyTest, FortyImagesFromADropOfAFolderAndFiles) {
    frmMain* w = Start();
    // 30 images in the folder, 5 in a subfolder, one two levels down that is not looked at.
    QStringList expected;
    for (int n = 1; n <= 30; ++n) {
        Image(QStringLiteral("lib/g%1.iso").arg(n, 2, 10, QLatin1Char('0')), n);
        expected << QStringLiteral("g%1").arg(n, 2, 10, QLatin1Char('0'));
    }
    Image(QStringLiteral("lib/UPPER.ISO"), 31);
    expected << QStringLiteral("UPPER");
    WriteFile(QStringLiteral("lib/readme.txt"), "not an image name: never read");
    for (int n = 1; n <= 4; ++n) {
        Image(QStringLiteral("lib/sub/s%1.iso").arg(n), 40 + n);
        expected << QStringLiteral("s%1").arg(n);
    }
    Image(QStringLiteral("lib/sub/deeper/d.iso"), 50);
    QStringList dropped{Path(QStringLiteral("lib"))};
    for (int n = 1; n <= 2; ++n) {
        dropped << Image(QStringLiteral("loose/l%1.iso").arg(n), 60 + n);
        expected << QStringLiteral("l%1").arg(n);
    }
    dropped << Junk(QStringLiteral("loose/bad1.iso")) << Junk(QStringLiteral("loose/bad2.iso"))
            << Junk(QStringLiteral("loose/bad3.iso"));
    Drop(w, dropped);
    // 30 + 1 + 4 images from the folder, 2 loose ones and 3 junk files. Reading the text file or
    // the deeper image would raise the count.
    EXPECT_EQ(ToolRuns().size(), 40);
    EXPECT_EQ(Column(w, 4), expected);
    EXPECT_EQ(dialogs->Texts(),
              std::vector<QString>{QStringLiteral("3 files are not PS2 game images:\r\n"
                                                  "bad1.iso\r\nbad2.iso\r\nbad3.iso")});
    // Junk was dropped last, so this label also shows that files are read in the order they were
    // dropped.
    EXPECT_EQ(labels.last(), QStringLiteral("Reading 40 of 40: bad3.iso"));
}

TEST_F(AddManyTest, OneJunkFileIsNamedInTheSingular) {
    frmMain* w = Start();
    Drop(w, {Junk(QStringLiteral("bad.iso"))});
    EXPECT_EQ(dialogs->Texts(),
              std::vector<QString>{QStringLiteral("1 file is not a PS2 game image:\r\nbad.iso")});
    EXPECT_EQ(test_support::RowCount(w->lstJob()), 0);
}

TEST_F(AddManyTest, TitlesComeFromTheListTheDatabaseTheFileNameOrTheLabel) {
    WriteFile(QStringLiteral("titles.txt"), "SLUS-20001;From The List\n");
    // The entry for SLUS_200.03 only repeats the image's own volume label. Such an entry does not
    // win: the third row below is named after its file.
    WriteFile(QStringLiteral("discs.list"), "\"SLUS_200.02\" = \"From The Database;0x05\"\n"
                                            "\"SLUS_200.03\" = \"LABEL 3;0x00\"\n");
    WriteFile(QStringLiteral("home/.hdl_dump.conf"),
              "\"disc_database_file\" = \"" + Path(QStringLiteral("discs.list")).toUtf8() + "\"\n");
    frmMain* w = Start(kWorld, {QStringLiteral("TitlesFile=") + Path(QStringLiteral("titles.txt")),
                                QStringLiteral("hdl_config=") +
                                    Path(QStringLiteral("home/.hdl_dump.conf"))});
    // Each image ends at a different source: the list knows n = 1, the database n = 2, the third
    // falls back to its file name, and the fourth has nothing before its extension, so only the
    // label is left.
    const QStringList files{Image(QStringLiteral("t/one.iso"), 1), Image(QStringLiteral("t/two.iso"), 2),
                            Image(QStringLiteral("t/three.iso"), 3),
                            Image(QStringLiteral("t/.iso"), 4)};
    dialogs->QueueOpenFiles(files);
    Click(w, "cmdAddMany");
    EXPECT_EQ(Column(w, 4),
              (QStringList{"From The List", "From The Database", "three", "LABEL 4"}));
    // 0x05 has bits 0 and 2 set, shown as 1 and 3.
    EXPECT_TRUE(Column(w, 7).value(1).startsWith(QStringLiteral("+1+3")))
        << "the database's flags come with its title: " << Column(w, 7).value(1).toStdString();
    EXPECT_FALSE(Column(w, 7).value(0).contains(QLatin1Char('+')));
}

TEST_F(AddManyTest, CancelStopsAfterTheImageBeingRead) {
    frmMain* w = Start();
    QStringList files;
    for (int n = 1; n <= 10; ++n) {
        files << Image(QStringLiteral("c/%1.iso").arg(n, 2, 10, QLatin1Char('0')), n);
    }
    cancelAfter = 3;
    dialogs->QueueOpenFiles(files);
    Click(w, "cmdAddMany");
    const int read = static_cast<int>(ToolRuns().size());
    // The exact count hangs on when the timer gets its turn, so only bounds are checked: the third
    // label must have been shown, and ten runs would mean that the click had no effect.
    EXPECT_GE(read, 3);
    EXPECT_LT(read, 10) << "Cancel ends the reading";
    EXPECT_EQ(test_support::RowCount(w->lstJob()), read) << "what was read is queued";
    EXPECT_TRUE(dialogs->messages.empty());
}

TEST_F(AddManyTest, NothingIsReadWithoutADestinationOrWhenThePickIsCancelled) {
    frmMain* w = Start();
    const QString image = Image(QStringLiteral("x.iso"), 1);
    dialogs->QueueOpenFiles(std::nullopt);
    Click(w, "cmdAddMany");
    EXPECT_TRUE(ToolRuns().isEmpty());
    EXPECT_TRUE(dialogs->messages.empty());

    // The pick is a good image this time, so the empty address alone must stop the reading.
    w->txtIP->clear();
    dialogs->QueueOpenFiles(QStringList{image});
    Click(w, "cmdAddMany");
    EXPECT_TRUE(ToolRuns().isEmpty());
    EXPECT_EQ(dialogs->Texts(),
              std::vector<QString>{QStringLiteral("Please enter the IP address of your PlayStation2.")});
    EXPECT_EQ(test_support::RowCount(w->lstJob()), 0);
}

} // namespace
