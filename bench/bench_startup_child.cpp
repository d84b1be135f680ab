// A child of the start-up and memory benchmarks, so each measurement starts a fresh process.
//   ps2deck_bench_startup bare FOLDER [N W H]  a plain window of W by H pixels (the main
//                                              window's smallest size when not given)
//   ps2deck_bench_startup labels FOLDER N [W H] the same window drawing N text labels
//   ps2deck_bench_startup main FOLDER      the program's start-up sequence
//   ps2deck_bench_startup games FOLDER     start-up, then "Refresh PS2" in the browse view
// FOLDER is the program folder (laid out by the parent; HOME and the tool's state point there).
// Prints "shown_ns=N rss_kb=N rows=N texts=N size=WxH": the monotonic time at which the window's
// first paint, its controls included, has ended, the process's peak resident memory once the
// window (and the games) are shown, the rows of the game list, the shown controls that draw a
// text and the window's size in pixels. Exits 3 when the program showed a message
// box, which no measured path should.
#include "BenchSeams.h"

#include "Program.h"
#include "panels/ConnectionPanel.h"
#include "shell/Twips.h"
#include "shell/frmMain.h"
#include "tool/Paths.h"
#include "tool/ToolGeneration.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QEventLoop>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeView>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

namespace {

long long NowNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// Notes when the window being started has first been painted whole, and ends the wait for it
// there. The window's own paint event comes before its controls paint (and before the first
// text pays for the font database), so the time is taken once the window's expose event, which
// paints every control and flushes the window, has been handled. The application itself goes
// on: quitting it would start the program's exit.
class FirstPaint : public QObject {
public:
    FirstPaint(QWidget* bare, QEventLoop& wait) : bareWindow(bare), loop(wait) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (shownNs != 0) {
            return false;
        }
        if (event->type() == QEvent::Paint && isStarted(watched)) {
            painted = true;
            return false;
        }
        auto* window = qobject_cast<QWindow*>(watched);
        if (event->type() != QEvent::Expose || window == nullptr || inExpose) {
            return false;
        }
        // The window handles its expose here, inside the filter, so the time can be taken
        // after it; the event counts as delivered.
        inExpose = true;
        static_cast<QObject*>(window)->event(event);
        inExpose = false;
        if (painted) {
            shownNs = NowNs();
            QTimer::singleShot(0, &loop, &QEventLoop::quit);
        }
        return true;
    }

    QWidget* bareWindow;
    QEventLoop& loop;
    long long shownNs = 0;

private:
    bool isStarted(QObject* watched) const {
        return bareWindow ? watched == bareWindow : qobject_cast<frmMain*>(watched) != nullptr;
    }

    bool painted = false;
    bool inExpose = false;
};

// The high-water mark of this process's own memory. getrusage's figure is no use here: Linux
// carries the parent's peak over into a child started by vfork and exec.
long PeakRssKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            return line.mid(6).trimmed().split(' ').value(0).toLong();
        }
    }
    return 0;
}

// The shown controls of a window that draw a text of their own: what a bare window drawing the
// same number of labels is compared with.
int ShownTexts(QWidget* window) {
    int texts = 0;
    for (QWidget* child : window->findChildren<QWidget*>()) {
        if (!child->isVisibleTo(window)) {
            continue;
        }
        const auto* button = qobject_cast<QAbstractButton*>(child);
        const auto* label = qobject_cast<QLabel*>(child);
        const auto* frame = qobject_cast<QGroupBox*>(child);
        const auto* line = qobject_cast<QLineEdit*>(child);
        const auto* list = qobject_cast<QComboBox*>(child);
        texts += (button && !button->text().isEmpty()) || (label && !label->text().isEmpty()) ||
                         (frame && !frame->title().isEmpty()) || line || list
                     ? 1
                     : 0;
    }
    return texts;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s bare|labels|main|games FOLDER [LABELS]\n", argv[0]);
        return 2;
    }
    const QByteArray mode = argv[1];
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    bench::QuietDialogs quietDialogs;
    bench::AnsweringEcho echo;
    bench::NoHostPower power;
    SetDialogs(&quietDialogs);
    SetEchoFacilityForTests(&echo);
    SetHostPowerForTests(&power);
    SetAppDirForTests(QString::fromLocal8Bit(argv[2]));
    quiet::ListNoDisks(QString::fromLocal8Bit(argv[2]));

    // Up to here both kinds of start do the same; the window is all that differs.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("PS2 Deck"));
    std::unique_ptr<QWidget> bare;
    std::unique_ptr<frmMain> window;
    if (mode == "bare" || mode == "labels") {
        bare = std::make_unique<QWidget>();
        const int labels = mode == "labels" && argc > 3 ? std::atoi(argv[3]) : 0;
        // As large as the main window came up (the saved settings may show the activity pane),
        // so both paint as many pixels.
        const int width = argc > 5 ? std::atoi(argv[4]) : 0;
        const int height = argc > 5 ? std::atoi(argv[5]) : 0;
        bare->resize(width > 0 ? width : TwipsToPixels(frmMain::kWidth),
                     height > 0 ? height : TwipsToPixels(frmMain::kHeightCompact));
        // A grid of short captions over the window, as many as the main window shows.
        const int columns = 6;
        const int columnWidth = bare->width() / columns;
        for (int i = 0; i < labels; ++i) {
            auto* label = new QLabel(QStringLiteral("Label %1").arg(i), bare.get());
            label->setGeometry((i % columns) * columnWidth, (i / columns) * 20, columnWidth - 4, 18);
        }
    }
    QEventLoop wait;
    FirstPaint firstPaint(bare.get(), wait);
    app.installEventFilter(&firstPaint);
    // A window that never paints ends the child instead of hanging the benchmark.
    QTimer::singleShot(20000, &wait, &QEventLoop::quit);
    if (bare) {
        bare->show();
    } else {
        window.reset(Main());
    }
    wait.exec();
    app.removeEventFilter(&firstPaint);

    int rows = 0;
    if (mode == "games" && window) {
        // The user's click comes after the start-up's look at the tool has ended.
        toolGeneration().AwaitCapabilities();
        window->optBrowse->click();
        window->cmdAttach->click();
        window->lstHD()->viewport()->repaint();
        QCoreApplication::processEvents();
        rows = window->lstHD()->model()->rowCount();
    }
    QWidget* shown = window ? static_cast<QWidget*>(window.get()) : bare.get();
    std::printf("shown_ns=%lld rss_kb=%ld rows=%d texts=%d size=%dx%d\n", firstPaint.shownNs,
                PeakRssKb(), rows, ShownTexts(shown), shown->width(), shown->height());
    std::fflush(stdout);
    for (const QString& message : quietDialogs.messages) {
        std::fprintf(stderr, "message box: %s\n", qPrintable(message));
    }
    window.reset();
    SetDialogs(nullptr);
    SetEchoFacilityForTests(nullptr);
    SetHostPowerForTests(nullptr);
    return quietDialogs.messages.isEmpty() ? 0 : 3;
}
