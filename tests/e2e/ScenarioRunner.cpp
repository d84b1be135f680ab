/*
 * Plays a scenario script against the program's real windows inside this process, with disks,
 * dialogs, pings and host power replaced by fakes and the tool by a simulator. Run parses the
 * script, builds a temporary program folder, hands the steps one by one to State::execute and
 * restores the global hooks at the end. Checks return nothing when they hold and otherwise a text
 * of what was seen; a step that cannot go on throws StepFailure. Tool runs, pings and messages are
 * claimed in order through three counters, and "when" steps are polled by a timer while other
 * steps run.
 */
#include "ScenarioRunner.h"
#include "shell/Controls.h"

#include "Watchdog.h"
#include "WorldFakes.h"
#include "devices/BlockDevices.h"
#include "support/DefaultFiles.h"
#include "support/FakeBlockDevices.h"
#include "support/FakeDialogs.h"
#include "support/FakeEcho.h"
#include "support/FakeHostPower.h"
#include "support/Processes.h"
#include "support/ProgramTexts.h"

#include "Program.h"
#include "ProgramParts.h"
#include "jobs/HostPower.h"
#include "jobs/StatusWindowSlot.h"
#include "jobs/frmStatus.h"
#include "net/EchoFacility.h"
#include "settings/SettingsWindowKeeper.h"
#include "settings/frmSettings.h"
#include "shell/Dialogs.h"
#include "shell/Twips.h"
#include "shell/frmMain.h"
#include "tool/Paths.h"
#include "tool/ToolGeneration.h"
#include "tool/ToolSession.h"
#include "tool/cStdIO.h"
#include "tool/modMain.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QFileInfo>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <chrono>
#include <functional>
#include <utility>

namespace {

// {Name} and {Name:argument}: the texts that C++ tests expect too, so a wording is written once.
// A name the table lacks stays as written, and the expectation holding it fails visibly.
QString ExpandSharedTexts(const QString& text) {
    // The name must start with a capital, so {dir}, {home} and {dev} do not match. In
    // "{ConfNotFound:x}" the first capture is ConfNotFound and the second x; an argument cannot
    // itself contain braces.
    static const QRegularExpression shared(QStringLiteral("\\{([A-Z][A-Za-z]*)(?::([^{}]*))?\\}"));
    QString out;
    qsizetype from = 0;
    for (auto it = shared.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString name = m.captured(1);
        const QString argument = m.captured(2);
        // Starts as the whole match, so a name that no branch below knows is copied unchanged.
        QString value = m.captured(0);
        if (name == QLatin1String("ToolMissing")) {
            value = texts::ToolMissing();
        } else if (name == QLatin1String("ConsoleNotFound")) {
            value = texts::ConsoleNotFound(argument);
        } else if (name == QLatin1String("ConsoleWithoutServer")) {
            value = texts::ConsoleWithoutServer();
        } else if (name == QLatin1String("ConfNotFound")) {
            value = texts::ConfNotFound(argument);
        } else if (name == QLatin1String("DefaultConfigCfg")) {
            value = QString::fromUtf8(DefaultConfigCfg(argument.toUtf8()));
        } else if (name == QLatin1String("FreshHdlDumpConf")) {
            value = QString::fromUtf8(FreshHdlDumpConf());
        }
        // Copies the text between the previous match and this one, then the value. The inserted
        // value is not searched again for names.
        out += text.mid(from, m.capturedStart() - from) + value;
        from = m.capturedEnd();
    }
    // The rest after the last match, or the whole text if nothing matched, as from is then still
    // 0.
    return out + text.mid(from);
}

// A step that cannot go on; caught by the runner and reported with the step's line. It is
// thrown only by the runner's own code, never through the program's event handlers: work that
// runs inside the program's nested event loops (dialogs, "when" steps) records its failure.
struct StepFailure {
    QString message;
};

// The noreturn mark lets functions that return a value, such as textOf and entryIndex, end in a
// call of this one.
[[noreturn]] void failStep(const QString& message) {
    throw StepFailure{message};
}

// Processes events for about ms milliseconds without spinning.
void pause(int ms) {
    // A nested event loop: the program's timers and the watch timer go on firing in it, so "when"
    // steps can act while another step waits here.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

const char* const kStateFile = "hdl_dump_sim.state";
const char* const kArgvLog = "argv.log";
// Used when a wait step gives no limit of its own.
constexpr int kDefaultWaitSeconds = 10;
// The watchdog's limit for a step until a timeout step changes it.
constexpr int kDefaultStepSeconds = 60;
constexpr int kMenuOpenMs = 5000;

// Each word is quoted by itself, so in a failure text an empty argument or one holding blanks can
// be told from its neighbours.
QString join(const QStringList& words) {
    QStringList quoted;
    for (const QString& w : words) {
        quoted << Quoted(w);
    }
    return QLatin1Char('[') + quoted.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// The dots come on top of the limit: a text of 500 characters becomes 403 long with the default of
// 400.
QString shorten(const QString& text, qsizetype limit = 400) {
    return text.size() <= limit ? text : text.left(limit) + QStringLiteral("...");
}

// Reads the value of a key of section [hdl_dump] the way an INI reader does: names without
// regard to case, blanks around "=" ignored. Written apart from the program's own reader, so a
// fault there is not repeated here.
std::optional<QString> iniValue(const QByteArray& bytes, const QString& key) {
    // Lines ahead of the first section header belong to no section and are passed over.
    bool inSection = false;
    for (QByteArray line : bytes.split('\n')) {
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        const QString text = QString::fromUtf8(line).trimmed();
        if (text.startsWith(QLatin1Char('['))) {
            // Another header switches this off again; a second [hdl_dump] header later in the file
            // would switch it back on.
            inSection = text.compare(QLatin1String("[hdl_dump]"), Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype eq = text.indexOf(QLatin1Char('='));
        // A position of 0 would mean an empty name, so such a line is no entry. The first entry of
        // that name wins.
        if (inSection && eq > 0 && text.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0) {
            // Only the first "=" divides the line, so a value may contain more of them. "key="
            // gives an empty text, which callers can tell from the nullopt of a missing key.
            return text.mid(eq + 1).trimmed();
        }
    }
    return std::nullopt;
}

// Returns the whole file with the key set and everything else kept in order, with line ends turned
// into CR LF. From empty bytes, key a and value 1 it makes the section header followed by the line
// a=1.
QByteArray withIniValue(const QByteArray& bytes, const QString& key, const QString& value) {
    QStringList lines;
    for (QByteArray line : bytes.split('\n')) {
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        lines << QString::fromUtf8(line);
    }
    // Splitting "x\r\n" leaves an empty last piece. Kept, it would turn into one more blank line
    // on each rewrite, and an entry added at the end would stand below it.
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty()) {
        lines.removeLast();
    }
    qsizetype section = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines.at(i).trimmed().compare(QLatin1String("[hdl_dump]"), Qt::CaseInsensitive) == 0) {
            section = i;
            break;
        }
    }
    // A file without the section gets it at the end, and the key then becomes its first entry.
    if (section < 0) {
        lines << QStringLiteral("[hdl_dump]");
        section = lines.size() - 1;
    }
    // Ends up one past the section's last line, at the next header or the end of the file. For the
    // lines [hdl_dump], a=1, [other] it is 2.
    qsizetype end = section + 1;
    while (end < lines.size() && !lines.at(end).trimmed().startsWith(QLatin1Char('['))) {
        ++end;
    }
    const QString entry = key + QLatin1Char('=') + value;
    bool replaced = false;
    // The search stays inside the section, so a key of the same name in another section is left
    // alone. Only the first match is replaced, the one that iniValue would read.
    for (qsizetype i = section + 1; i < end; ++i) {
        const qsizetype eq = lines.at(i).indexOf(QLatin1Char('='));
        if (eq > 0 && lines.at(i).left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0) {
            lines[i] = entry;
            replaced = true;
            break;
        }
    }
    if (!replaced) {
        // Inserting at end puts the new entry in front of the next section's header, so it still
        // belongs to this section.
        lines.insert(end, entry);
    }
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

// Global because a Qt message handler is a plain function without an object to keep state in. It
// holds the first problem until TakeQtProblem fetches it.
QString qtProblem;
QtMessageHandler previousHandler = nullptr;

// A child process that outlives its QProcess is a fault of the program, not noise; the runtime
// folder warning of a bare session and the offscreen platform's missing features are noise.
void watchQtMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // Only noted here; the message also goes on to the previous handler below.
    if (message.contains(QLatin1String("Destroyed while process"))) {
        if (qtProblem.isEmpty()) {
            qtProblem = message;
        }
    }
    if (message.contains(QLatin1String("XDG_RUNTIME_DIR")) ||
        message.startsWith(QLatin1String("This plugin does not support"))) {
        return;
    }
    if (previousHandler) {
        previousHandler(type, context, message);
    }
}

QString TakeQtProblem() {
    QString problem;
    // The swap empties the store, so a problem is reported once and not charged to the next step
    // or scenario as well.
    std::swap(problem, qtProblem);
    return problem;
}

} // namespace

void WatchQtMessages() {
    // To be called once per process: a second call would store watchQtMessages as its own previous
    // handler, and passing a message on would then recurse without end.
    previousHandler = qInstallMessageHandler(watchQtMessages);
}

// All that belongs to one scenario. Run creates it anew each time, so counters, watches and forced
// pings cannot carry over from one scenario to the next.
struct ScenarioRunner::State {
    struct Failure {
        int line = 0;
        QString message;
    };
    // A "when" step that has been set up. Its action runs at most once, after which fired is set;
    // lastSeen keeps why the condition last did not hold, for the report of endChecks.
    struct Watch {
        Step step; // the "when" step itself, for its line and text
        QList<Token> condition;
        Step action;
        bool fired = false;
        QString lastSeen;
    };

    QString simPath;
    QString path;
    QString dir;
    QString home;
    // This scenario's disks and drives: discovery sees these and no other.
    std::unique_ptr<test_support::FakeBlockDevices> devices;
    std::unique_ptr<QTemporaryDir> temporary;
    // Null until a start or restart step, and again after stop.
    std::unique_ptr<frmMain> main;
    std::unique_ptr<FakeDialogs> dialogs;
    std::size_t checkedMessages = 0; // the boxes that "expect message" steps accounted for
    std::unique_ptr<FakeEcho> echo;
    QHash<QString, bool> forcedPings; // addresses a scenario made answer (true) or not
    // Index of the first ping request that no step has accounted for.
    qsizetype checkedPings = 0;
    std::unique_ptr<FakeHostPower> power;
    Watchdog* watchdog = nullptr;

    // Empty as long as the scenario holds. Run looks at it after each step, since failures may
    // come from dialogs and watches as well as from the step itself.
    std::optional<Failure> failure;
    int currentLine = 0;
    QString currentSource;
    // Index, in the list that runs() returns, of the first tool run not yet accounted for. Expect
    // and skip steps move it forward.
    qsizetype checkedRuns = 0;
    int stepSeconds = kDefaultStepSeconds;
    QList<Watch> watches;
    QTimer watchTimer;
    // Set while a watch is checked or its action runs. An action can start a nested event loop in
    // which the timer ticks again, and without this the watches would be entered a second time.
    bool inWatch = false;

    // Records a failure found inside the program's event handling; the first one counts.
    void record(int line, const QString& message) {
        if (!failure) {
            failure = Failure{line, message};
        }
    }

    QString expand(QString text) const {
        // The folder names go in before the shared texts, because an argument there may hold no
        // braces: "{ConfNotFound:{dir}/x}" can match only once {dir} has been replaced.
        text.replace(QLatin1String("{dir}"), dir);
        text.replace(QLatin1String("{home}"), home);
        if (devices) {
            text.replace(QLatin1String("{dev}"), devices->DevRoot());
        }
        return ExpandSharedTexts(text);
    }
    QString word(const Token& token) const { return expand(token.text); }
    QString filePath(const QString& name) const {
        const QString expanded = expand(name);
        // A relative name is taken from the program folder of the scenario, not from the working
        // folder of the process.
        return QFileInfo(expanded).isAbsolute() ? expanded : dir + QLatin1Char('/') + expanded;
    }

    // ---- the program's windows and controls ----

    frmMain& program() const {
        // Turns a step that comes before "start" into a readable failure instead of a null
        // dereference in the callers.
        if (!main) {
            failStep(QStringLiteral("the program has not been started"));
        }
        return *main;
    }

    // "main", "settings" or "status"; nullptr when that window is not there.
    QWidget* window(const QString& name) const {
        frmMain& f = program();
        if (name == QLatin1String("main")) {
            return &f;
        }
        if (name == QLatin1String("settings")) {
            return PartsOf(f).settings->Loaded();
        }
        if (name == QLatin1String("status")) {
            return PartsOf(f).status->Window();
        }
        return nullptr;
    }

    static bool isWindowName(const QString& name) {
        return name == QLatin1String("main") || name == QLatin1String("settings") ||
               name == QLatin1String("status");
    }

    // A control named "[window.]objectName"; the window itself for a bare window name.
    QObject* control(const QString& ref) const {
        QString windowName = QStringLiteral("main");
        QString name = ref;
        const qsizetype dot = ref.indexOf(QLatin1Char('.'));
        // The dot divides only after a real window name: "status.x" is x in the status window,
        // whereas "foo.bar" is looked up whole in the main window.
        if (dot > 0 && isWindowName(ref.left(dot))) {
            windowName = ref.left(dot);
            name = ref.mid(dot + 1);
        } else if (isWindowName(ref)) {
            windowName = ref;
            name.clear();
        }
        QWidget* root = window(windowName);
        if (!root) {
            failStep(windowName == QLatin1String("status")
                         ? QStringLiteral("no status window is open")
                         : QStringLiteral("the settings window is not loaded"));
        }
        if (name.isEmpty()) {
            return root;
        }
        QObject* found = root->findChild<QObject*>(name);
        // Tried only after a plain search has failed, so naming a control that exists does not
        // build the frames earlier than the program would have.
        if (!found && root == main.get()) {
            // The browse, job and activity frames are built on first use; a step may name their
            // controls before the program needed them.
            main->fmBrowse();
            main->fmJob();
            main->fmOutput();
            found = root->findChild<QObject*>(name);
        }
        if (!found) {
            failStep(QStringLiteral("no control named ") + name + QStringLiteral(" in the ") +
                     windowName + QStringLiteral(" window"));
        }
        return found;
    }

    // Finds the control and insists on its type. On a mismatch the failure names the class really
    // found, which helps when a script mixes up two controls.
    template <typename T> T* controlAs(const QString& ref, const char* kind) const {
        QObject* object = control(ref);
        T* typed = qobject_cast<T*>(object);
        if (!typed) {
            failStep(ref + QStringLiteral(" is not ") + QLatin1String(kind) +
                     QStringLiteral(" (it is a ") +
                     QLatin1String(object->metaObject()->className()) + QStringLiteral(")"));
        }
        return typed;
    }

    // A user could not reach a hidden or disabled control, so the step fails here before any
    // simulated input is sent to it.
    static void requireUsable(QWidget* widget, const QString& ref) {
        if (!widget->isVisible()) {
            failStep(ref + QStringLiteral(" is not visible"));
        }
        if (!widget->isEnabled()) {
            failStep(ref + QStringLiteral(" is disabled"));
        }
    }

    static QString textOf(QObject* object, const QString& ref) {
        if (auto* w = qobject_cast<QLineEdit*>(object)) {
            return w->text();
        }
        if (auto* w = qobject_cast<QLabel*>(object)) {
            return w->text();
        }
        if (auto* w = qobject_cast<QAbstractButton*>(object)) {
            // As the user reads it: scenarios name "Settings & Tools", not its mnemonic marks.
            return ShownCaption(w->text());
        }
        if (auto* w = qobject_cast<QComboBox*>(object)) {
            return w->currentText();
        }
        if (auto* w = qobject_cast<QPlainTextEdit*>(object)) {
            return w->toPlainText();
        }
        if (auto* w = qobject_cast<QGroupBox*>(object)) {
            return w->title();
        }
        if (auto* w = qobject_cast<QTabBar*>(object)) {
            return w->tabText(w->currentIndex());
        }
        if (auto* w = qobject_cast<QTreeView*>(object)) {
            const QModelIndex current = w->currentIndex();
            // Names the current row by its first column, whichever column the current cell is in.
            // With no current row the text is empty, which is not a failure.
            return current.isValid() ? current.siblingAtColumn(0).data().toString() : QString();
        }
        if (auto* a = qobject_cast<QAction*>(object)) {
            return a->text();
        }
        // Tried last, so a window's title is used only if the object is none of the kinds above.
        if (auto* w = qobject_cast<QWidget*>(object); w && w->isWindow()) {
            return w->windowTitle();
        }
        failStep(ref + QStringLiteral(" has no text"));
    }

    // The entries of a list-like control: rows of a list view (every column), entries of a
    // drop-down list, tabs of a tab strip.
    static QList<QStringList> rowsOf(QObject* object, const QString& ref) {
        // Drop-down entries and tabs become rows of one cell, so entryIndex can compare the first
        // cell whatever the kind of control.
        QList<QStringList> rows;
        if (auto* tree = qobject_cast<QTreeView*>(object)) {
            const QAbstractItemModel* model = tree->model();
            for (int r = 0; r < model->rowCount(); ++r) {
                QStringList cells;
                for (int c = 0; c < model->columnCount(); ++c) {
                    cells << model->index(r, c).data().toString();
                }
                rows << cells;
            }
            return rows;
        }
        if (auto* combo = qobject_cast<QComboBox*>(object)) {
            for (int i = 0; i < combo->count(); ++i) {
                rows << QStringList{combo->itemText(i)};
            }
            return rows;
        }
        if (auto* bar = qobject_cast<QTabBar*>(object)) {
            for (int i = 0; i < bar->count(); ++i) {
                rows << QStringList{bar->tabText(i)};
            }
            return rows;
        }
        failStep(ref + QStringLiteral(" has no rows"));
    }

    // Index (0-based) of an entry named by its text or by "#N".
    static int entryIndex(const QList<QStringList>& rows, const Token& which, const QString& ref) {
        // A bare #2 is the second entry, index 1; a quoted "#2" is searched for as text, so
        // entries that really read like that stay reachable.
        if (!which.quoted && which.text.startsWith(QLatin1Char('#'))) {
            bool ok = false;
            const int n = which.text.mid(1).toInt(&ok);
            if (!ok || n < 1 || n > rows.size()) {
                failStep(ref + QStringLiteral(" has no entry ") + which.text +
                         QStringLiteral(" (it has ") + QString::number(rows.size()) +
                         QStringLiteral(")"));
            }
            return n - 1;
        }
        QStringList names;
        for (int i = 0; i < rows.size(); ++i) {
            // With several entries of the same text the first one is taken; a later one needs its
            // #N form.
            if (rows.at(i).value(0) == which.text) {
                return i;
            }
            names << rows.at(i).value(0);
        }
        failStep(ref + QStringLiteral(" has no entry ") + Quoted(which.text) +
                 QStringLiteral("; it has ") + join(names));
    }

    // ---- the tool's runs ----

    QList<QStringList> runs() const {
        // Reads the log afresh at each call, so a caller sees runs that began since the last one.
        // A log that does not exist yet means no runs.
        QList<QStringList> all;
        QFile file(dir + QLatin1Char('/') + QLatin1String(kArgvLog));
        if (!file.open(QIODevice::ReadOnly)) {
            return all;
        }
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (line.trimmed().isEmpty()) {
                continue;
            }
            QStringList argv;
            // A line caught half written does not parse and gives an empty array; it is passed
            // over below and counted by a later call that finds it whole.
            for (const QJsonValue& v : QJsonDocument::fromJson(line).array()) {
                argv << v.toString();
            }
            // The program's own probe of the tool's generation is not a step of the scenario.
            if (argv.isEmpty() || argv == QStringList{QStringLiteral("inject_dvd")}) {
                continue;
            }
            all << argv;
        }
        return all;
    }

    bool toolRunning() const {
        // Without a program or without a runner nothing can be running; otherwise the tool runs
        // for as long as the runner is not ready.
        return main && PartsOf(*main).tool->Runner() && !PartsOf(*main).tool->Runner()->Ready();
    }

    // ---- steps ----

    void execute(const Step& step);
    void start();
    void stop();
    void setupStep(const Step& step);
    void actionStep(const Step& step);
    void answerStep(const Step& step);
    void waitStep(const Step& step);
    void whenStep(const Step& step);
    void expectStep(const Step& step);
    // Gives nullopt when the condition holds and otherwise what was seen instead. consume claims a
    // matching run, ping or message, so the next check looks at the one after it; waits and
    // watches pass false and leave it to a later expect. A condition that makes no sense throws.
    std::optional<QString> check(const QList<Token>& body, const std::optional<QString>& block,
                                 bool consume);
    std::optional<QString> checkControl(const QList<Token>& body);
    std::optional<QString> checkFile(const QList<Token>& body, const std::optional<QString>& block);
    std::optional<QString> checkMessage(const QList<Token>& body,
                                        const std::optional<QString>& block, bool consume);
    std::optional<QString> checkLast(const QList<Token>& body);
    // expectsOnly: from inside the program (a tool command about to start), where an action
    // would cut into the program's own step; an expect only looks.
    void pollWatches(bool expectsOnly = false);
    void endChecks();
    QStringList details() const;
};

namespace {

// what describes the missing word for the failure text, so a step that is too short tells the
// script's author what to add.
const Token& arg(const Step& step, qsizetype i, const char* what) {
    if (i >= step.args.size()) {
        failStep(QStringLiteral("missing ") + QLatin1String(what));
    }
    return step.args.at(i);
}

const Token& bodyArg(const QList<Token>& body, qsizetype i, const char* what) {
    if (i >= body.size()) {
        failStep(QStringLiteral("missing ") + QLatin1String(what));
    }
    return body.at(i);
}

// Quoting turns a word of the script language into plain data: a quoted "and" or "title" is a text
// to compare, not a keyword.
bool isBare(const Token& token, const char* word) {
    return !token.quoted && token.text == QLatin1String(word);
}

int number(const Token& token, const char* what) {
    bool ok = false;
    // Whole decimal numbers only; an empty text or one like 1.5 fails the step.
    const int n = token.text.toInt(&ok);
    if (!ok) {
        failStep(QLatin1String(what) + QStringLiteral(" must be a number, not ") +
                 Quoted(token.text));
    }
    return n;
}

double seconds(const Token& token) {
    bool ok = false;
    const double s = token.text.toDouble(&ok);
    // Fractions such as 0.5 are fine, but zero is refused along with negative numbers.
    if (!ok || s <= 0) {
        failStep(QStringLiteral("a time in seconds must be a positive number, not ") +
                 Quoted(token.text));
    }
    return s;
}

QString describeMessage(const FakeDialogs::MessageRecord& m) {
    // Uses the word order that checkMessage reads (icon, yesno, text, title), so the report of an
    // unexpected box can be compared with an "expect message" step word by word.
    return QStringLiteral("message ") + IconName(m.icon) +
           (m.buttons == MsgButtons::YesNo ? QStringLiteral(" yesno ") : QStringLiteral(" ")) +
           Quoted(m.text) + QStringLiteral(" title ") + Quoted(m.title);
}

// A new setup step needs its word here and a branch in setupStep: execute sends a step there by
// this list, and Run refuses a script with a word that is in none of the three lists.
const QStringList& setupKeywords() {
    static const QStringList words{QStringLiteral("config"),    QStringLiteral("file"),
                                   QStringLiteral("remove"),    QStringLiteral("iso"),
                                   QStringLiteral("sim"),       QStringLiteral("env"),
                                   QStringLiteral("reachable"), QStringLiteral("unreachable")};
    return words;
}

// This list also decides which steps may follow "then" in a "when" step.
const QStringList& actionKeywords() {
    static const QStringList words{QStringLiteral("click"),  QStringLiteral("type"),
                                   QStringLiteral("clear"),  QStringLiteral("enter"),
                                   QStringLiteral("select"), QStringLiteral("choose")};
    return words;
}

const QStringList& otherKeywords() {
    static const QStringList words{QStringLiteral("start"),  QStringLiteral("restart"),
                                   QStringLiteral("answer"), QStringLiteral("wait"),
                                   QStringLiteral("when"),   QStringLiteral("expect"),
                                   QStringLiteral("skip"),   QStringLiteral("timeout")};
    return words;
}

bool knownKeyword(const QString& keyword) {
    return setupKeywords().contains(keyword) || actionKeywords().contains(keyword) ||
           otherKeywords().contains(keyword);
}

} // namespace

void ScenarioRunner::State::execute(const Step& step) {
    // Called by Run for each line of the script and by pollWatches for the action of a "when"
    // step. It reports trouble by throwing, and both callers catch that.
    const QString& k = step.keyword;
    if (setupKeywords().contains(k)) {
        setupStep(step);
    } else if (actionKeywords().contains(k)) {
        actionStep(step);
    } else if (k == QLatin1String("start")) {
        if (main) {
            failStep(QStringLiteral("the program is already running"));
        }
        start();
    } else if (k == QLatin1String("restart")) {
        // stop does nothing if the program is not running, so restart also works as a first start.
        stop();
        start();
    } else if (k == QLatin1String("answer")) {
        answerStep(step);
    } else if (k == QLatin1String("wait")) {
        waitStep(step);
    } else if (k == QLatin1String("when")) {
        whenStep(step);
    } else if (k == QLatin1String("expect")) {
        expectStep(step);
    } else if (k == QLatin1String("skip")) {
        // Moves the chosen counter to the end of what has happened so far, so later checks begin
        // with what comes next. What was skipped is not reported at the end either.
        const Token& what = arg(step, 0, "what to skip (runs, pings or messages)");
        if (isBare(what, "runs")) {
            checkedRuns = runs().size();
        } else if (isBare(what, "pings")) {
            checkedPings = echo->requests.size();
        } else if (isBare(what, "messages")) {
            checkedMessages = dialogs->messages.size();
        } else {
            failStep(QStringLiteral("skip takes runs, pings or messages"));
        }
    } else if (k == QLatin1String("timeout")) {
        // Counts from the next step on, because the watchdog was armed for this one before it ran.
        // Fractions are cut off: 90.5 becomes 90.
        stepSeconds = static_cast<int>(seconds(arg(step, 0, "the step time limit in seconds")));
    } else {
        failStep(QStringLiteral("unknown step ") + k);
    }
}

void ScenarioRunner::State::start() {
    // Comes before Main(), so the new window does not start on module state left by an earlier
    // one.
    resetModMain();
    // The window that Main() returns is owned here from now on. Making it the context object of
    // the connection below ends that connection when the window is deleted.
    main.reset(Main());
    // Also looked at as each tool command starts: a job that ends quickly on a busy machine may
    // see no 5 ms tick, and the state while it runs is what a "when" step is there to catch.
    QObject::connect(PartsOf(*main).tool.get(), &ToolSession::commandStarted, main.get(),
                     [this] { pollWatches(true); });
    // Lets events posted while the window was being built arrive before the next step looks at it.
    QCoreApplication::processEvents();
}

void ScenarioRunner::State::stop() {
    if (!main) {
        return;
    }
    // As the user ends the program: the exit sequence runs, then everything goes.
    main->close();
    main.reset();
    // Objects given to deleteLater are not removed by a plain processEvents called at this level,
    // so their deletion is asked for by name.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    // Last, when the window and the objects with deferred deletion are gone and can no longer use
    // the module's state.
    resetModMain();
}

void ScenarioRunner::State::setupStep(const Step& step) {
    const QString& k = step.keyword;
    if (k == QLatin1String("config")) {
        const QString key = word(arg(step, 0, "the key"));
        const QString value = word(arg(step, 1, "the value"));
        QFile file(dir + QStringLiteral("/config.cfg"));
        QByteArray old;
        // A missing config.cfg counts as empty, so the first config step creates the file with its
        // section. Other keys already in it survive, since the old bytes go through withIniValue.
        if (file.open(QIODevice::ReadOnly)) {
            old = file.readAll();
            file.close();
        }
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            failStep(QStringLiteral("cannot write config.cfg"));
        }
        file.write(withIniValue(old, key, value));
    } else if (k == QLatin1String("file")) {
        const QString target = filePath(arg(step, 0, "the file path").text);
        QString content;
        // A block goes before a text on the line; names in braces are replaced in both.
        if (step.block) {
            content = expand(*step.block);
        } else {
            content = word(arg(step, 1, "the content (a text or a <<END block)"));
        }
        // Makes the folders leading to the file, so a scenario need not create them itself.
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile file(target);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            failStep(QStringLiteral("cannot write ") + target);
        }
        file.write(content.toUtf8());
    } else if (k == QLatin1String("remove")) {
        const QString target = filePath(arg(step, 0, "the file path").text);
        // Removing a file that is not there fails the step, which keeps a mistyped path from
        // passing unnoticed.
        if (!QFile::remove(target)) {
            failStep(QStringLiteral("cannot remove ") + target);
        }
    } else if (k == QLatin1String("iso")) {
        const QString target = filePath(arg(step, 0, "the image path").text);
        QDir().mkpath(QFileInfo(target).absolutePath());
        QProcess maker;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Making a fixture is not a run of the program's.
        env.remove(QStringLiteral("HDL_DUMP_SIM_ARGV_LOG"));
        maker.setProcessEnvironment(env);
        // The simulator itself writes the image. The arguments go over as a list with no shell
        // between, so blanks in the path or the volume name need no quoting.
        maker.start(simPath,
                    {QStringLiteral("--sim-make-iso"), target,
                     word(arg(step, 1, "the startup file")), word(arg(step, 2, "the volume name")),
                     word(arg(step, 3, "the size in KB"))});
        // waitForFinished is also false if the simulator could not be started, so this covers a
        // bad path as well as a run of more than ten seconds, a crash and an error code.
        if (!maker.waitForFinished(10000) || maker.exitStatus() != QProcess::NormalExit ||
            maker.exitCode() != 0) {
            failStep(QStringLiteral("making the image failed: ") +
                     QString::fromUtf8(maker.readAllStandardError()).trimmed());
        }
    } else if (k == QLatin1String("sim")) {
        QFile file(dir + QLatin1Char('/') + QLatin1String(kStateFile));
        // A block replaces the whole state of the simulated world, while a single line is added to
        // what is there.
        if (step.block) {
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                failStep(QStringLiteral("cannot write the state file"));
            }
            file.write(expand(QString::fromUtf8(
                                  test_support::PlaceSimDevices(step.block->toUtf8(), *devices)))
                           .toUtf8());
        } else {
            if (step.raw.isEmpty()) {
                failStep(QStringLiteral("sim takes a state line or a <<END block"));
            }
            if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
                failStep(QStringLiteral("cannot write the state file"));
            }
            // The line feed is added here so that the next line appended to the state file begins
            // on a line of its own.
            file.write(expand(QString::fromUtf8(test_support::PlaceSimDevices(
                                  (step.raw + QLatin1Char('\n')).toUtf8(), *devices, false)))
                           .toUtf8());
        }
    } else if (k == QLatin1String("env")) {
        const QString name = arg(step, 0, "the variable name").text;
        // Set in this process, so it reaches the tools started afterwards through the environment
        // they inherit. Run clears the HDL_DUMP_SIM_ names and sets HOME anew at the start of each
        // scenario.
        qputenv(name.toUtf8().constData(), word(arg(step, 1, "the value")).toUtf8());
    } else if (k == QLatin1String("reachable") || k == QLatin1String("unreachable")) {
        if (step.args.isEmpty()) {
            failStep(QStringLiteral("missing the address"));
        }
        for (const Token& address : step.args) {
            // A later step for the same address replaces the earlier answer, so a console can be
            // switched on and off during a scenario.
            forcedPings.insert(word(address), k == QLatin1String("reachable"));
        }
    }
}

void ScenarioRunner::State::actionStep(const Step& step) {
    const QString& k = step.keyword;
    const QString ref = arg(step, 0, "the control").text;
    if (k == QLatin1String("click")) {
        auto* button = controlAs<QAbstractButton>(ref, "a button, option button or check box");
        requireUsable(button, ref);
        // Option buttons and check boxes react on their indicator and caption only, which sit
        // at the left of what may be a much wider control.
        const bool indicator =
            qobject_cast<QRadioButton*>(button) || qobject_cast<QCheckBox*>(button);
        // Six pixels from the left edge at half height lands on the indicator; a control narrower
        // than 12 pixels is clicked in its middle. For a width of 200 x is 6, for a width of 8 it
        // is 4.
        const QPoint at = indicator ? QPoint(qMin(6, button->width() / 2), button->height() / 2)
                                    : button->rect().center();
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, at);
    } else if (k == QLatin1String("type")) {
        auto* edit = controlAs<QLineEdit>(ref, "a text field");
        requireUsable(edit, ref);
        // Moves the cursor to the end first, so typing adds to the text that is there. To replace
        // a text, a clear step has to come before.
        QTest::keyClick(edit, Qt::Key_End);
        QTest::keyClicks(edit, word(arg(step, 1, "the text to type")));
    } else if (k == QLatin1String("clear")) {
        auto* edit = controlAs<QLineEdit>(ref, "a text field");
        requireUsable(edit, ref);
        // Clears by keys rather than by setText, so the field reports an edit by the user, which
        // setText does not do.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Backspace);
    } else if (k == QLatin1String("enter")) {
        auto* widget = controlAs<QWidget>(ref, "a control");
        requireUsable(widget, ref);
        QTest::keyClick(widget, Qt::Key_Return);
    } else if (k == QLatin1String("select")) {
        QObject* object = control(ref);
        // A copy whose text is expanded while its quoted mark stays, because entryIndex needs that
        // mark to tell #N from an entry's text.
        Token which = arg(step, 1, "the entry (its text or #N)");
        which.text = word(which);
        const int index = entryIndex(rowsOf(object, ref), which, ref);
        // No final else is needed: rowsOf has already failed the step for a control that is none
        // of these three kinds.
        if (auto* combo = qobject_cast<QComboBox*>(object)) {
            requireUsable(combo, ref);
            // What a choice in the open list does: the entry becomes current, then is activated.
            combo->setCurrentIndex(index);
            // Sent even if the entry was already current. setCurrentIndex reports only a change,
            // but a user who picks the same entry again still activates it.
            emit combo->activated(index);
            emit combo->textActivated(combo->itemText(index));
        } else if (auto* tree = qobject_cast<QTreeView*>(object)) {
            requireUsable(tree, ref);
            const QModelIndex item = tree->model()->index(index, 0);
            // Brings the row into view first; for a row scrolled out of sight the rectangle would
            // lie outside the visible area. The click goes to the viewport, the widget on which an
            // item view receives its mouse events.
            tree->scrollTo(item);
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                              tree->visualRect(item).center());
        } else if (auto* bar = qobject_cast<QTabBar*>(object)) {
            requireUsable(bar, ref);
            QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(index).center());
        }
    } else if (k == QLatin1String("choose")) {
        auto* action = controlAs<QAction>(ref, "a menu entry");
        QMenu* menu = nullptr;
        // An action can also sit on widgets other than menus, so those are passed over until the
        // first menu is found.
        for (QObject* holder : action->associatedObjects()) {
            if ((menu = qobject_cast<QMenu*>(holder))) {
                break;
            }
        }
        if (!menu) {
            failStep(ref + QStringLiteral(" is in no menu"));
        }
        // A pop-up that the program brings back by a timer may need a moment to show again.
        QElapsedTimer clock;
        clock.start();
        // Waits up to five seconds. Each pause runs the event loop, without which the timer that
        // shows the menu again could not fire.
        while (!menu->isVisible() && clock.elapsed() < kMenuOpenMs) {
            pause(10);
        }
        if (!menu->isVisible()) {
            failStep(QStringLiteral("the menu ") + menu->objectName() +
                     QStringLiteral(" holding ") + ref + QStringLiteral(" is not open"));
        }
        if (!action->isVisible()) {
            failStep(ref + QStringLiteral(" is not visible in its menu"));
        }
        if (!action->isEnabled()) {
            failStep(ref + QStringLiteral(" is disabled"));
        }
        // Clicks the entry's own area in the open menu, so the menu handles the choice and closes
        // as it does for a user.
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier,
                          menu->actionGeometry(action).center());
    }
}

void ScenarioRunner::State::answerStep(const Step& step) {
    const Token& kind = arg(step, 0, "what to answer (message, open, save, folder, input)");
    const Token& value = arg(step, 1, "the answer");
    if (isBare(kind, "message")) {
        // Message boxes take one of two fixed words; the other dialogs below take a text or the
        // word cancel.
        if (isBare(value, "yes")) {
            dialogs->QueueAnswer(MsgAnswer::Yes);
        } else if (isBare(value, "no")) {
            dialogs->QueueAnswer(MsgAnswer::No);
        } else {
            failStep(QStringLiteral("a message box is answered yes or no"));
        }
        return;
    }
    // A bare cancel becomes nullopt, a dialog closed without a choice. A quoted "cancel" is an
    // ordinary text, so a file of that name can still be given. The answer is queued, so this step
    // belongs before the one that opens the dialog; an answer left over is reported by endChecks.
    const std::optional<QString> text =
        isBare(value, "cancel") ? std::nullopt : std::optional<QString>(word(value));
    if (isBare(kind, "open")) {
        dialogs->QueueOpenFile(text);
    } else if (isBare(kind, "save")) {
        dialogs->QueueSaveFile(text);
    } else if (isBare(kind, "folder")) {
        dialogs->QueueFolder(text);
    } else if (isBare(kind, "input")) {
        dialogs->QueueInput(text);
    } else {
        failStep(QStringLiteral("answer takes message, open, save, folder or input"));
    }
}

void ScenarioRunner::State::waitStep(const Step& step) {
    double limit = kDefaultWaitSeconds;
    qsizetype i = 0;
    // The limit may stand first, as in "wait 20 until tool idle". Only a bare word that begins
    // with a digit is taken for it, so anything else is read as idle or until.
    if (i < step.args.size() && !step.args.at(i).quoted && !step.args.at(i).text.isEmpty() &&
        step.args.at(i).text.at(0).isDigit()) {
        limit = seconds(step.args.at(i));
        ++i;
    }
    const Token& what = arg(step, i, "idle or until");
    QElapsedTimer clock;
    clock.start();
    // Holds limit by reference, so a number read further down, after the word idle, still counts.
    // The clock has been running since before that.
    const auto overdue = [&] { return clock.elapsed() > static_cast<qint64>(limit * 1000); };
    if (isBare(what, "idle")) {
        if (i + 1 < step.args.size()) {
            limit = seconds(step.args.at(i + 1));
        }
        // Idle: no tool runs, and nothing new happened for a few rounds of the event loop.
        int quietRounds = 0;
        // Three quiet rounds in a row are needed, each with a pause of about 10 ms. One quiet
        // moment is not enough, because a job may start its next command from an event that is
        // still waiting.
        while (quietRounds < 3) {
            if (overdue()) {
                failStep(QStringLiteral("still busy after ") + QString::number(limit) +
                         QStringLiteral(" s") +
                         (toolRunning() ? QStringLiteral(": hdl_dump runs ") +
                                              join(runs().value(runs().size() - 1))
                                        : QString()));
            }
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            pause(10);
            // A running tool sets the count back to 0, so after two quiet rounds and a new command
            // three more quiet ones are needed.
            quietRounds = toolRunning() ? 0 : quietRounds + 1;
        }
        return;
    }
    if (!isBare(what, "until")) {
        failStep(QStringLiteral("wait takes idle or until"));
    }
    const QList<Token> body = step.args.mid(i + 1);
    if (body.isEmpty()) {
        failStep(QStringLiteral("missing what to wait for"));
    }
    for (;;) {
        // Looks without claiming, so a run or message that ended the wait can still be checked by
        // an expect step. A control in a window that is not open throws at once instead of being
        // waited for; "status visible and ..." avoids that, as the second part is read only when
        // the first holds.
        const std::optional<QString> problem = check(body, step.block, false);
        if (!problem) {
            return;
        }
        // Tested after the check, so the condition is looked at at least once, and one that has
        // come true by the last look still counts.
        if (overdue()) {
            failStep(QStringLiteral("not within ") + QString::number(limit) +
                     QStringLiteral(" s: ") + *problem);
        }
        pause(10);
    }
}

void ScenarioRunner::State::whenStep(const Step& step) {
    qsizetype then = -1;
    // The first bare "then" divides the step. In "when tool running then expect status visible"
    // the condition is "tool running", the action's keyword is expect and its arguments are
    // "status visible".
    for (qsizetype i = 0; i < step.args.size(); ++i) {
        if (isBare(step.args.at(i), "then")) {
            then = i;
            break;
        }
    }
    // Catches a missing "then" (-1), one with no condition before it (0) and one with nothing
    // after it.
    if (then <= 0 || then + 1 >= step.args.size()) {
        failStep(QStringLiteral("when takes a condition, then, and a step"));
    }
    Watch watch;
    watch.step = step;
    watch.condition = step.args.mid(0, then);
    // The action carries the line and text of the "when" step, since it has no line of its own in
    // the script.
    watch.action.line = step.line;
    watch.action.source = step.source;
    watch.action.keyword = step.args.at(then + 1).text;
    watch.action.args = step.args.mid(then + 2);
    const QString& k = watch.action.keyword;
    // Checked when the step is read, so a wrong action fails here and not first at the moment the
    // condition holds.
    if (!actionKeywords().contains(k) && k != QLatin1String("expect") &&
        k != QLatin1String("answer")) {
        failStep(QStringLiteral("a when step runs an action, an answer or an expect, not ") + k);
    }
    watches.append(watch);
    // One timer of 5 ms serves all watches and runs until Run stops it after the last step. It
    // ticks only while events are processed.
    if (!watchTimer.isActive()) {
        watchTimer.start(5);
    }
}

void ScenarioRunner::State::pollWatches(bool expectsOnly) {
    // Without a window there is nothing to look at, as between stop and start, and naming a
    // control would throw.
    if (inWatch || !main) {
        return;
    }
    inWatch = true;
    for (qsizetype i = 0; i < watches.size(); ++i) {
        if (watches.at(i).fired ||
            (expectsOnly && watches.at(i).action.keyword != QLatin1String("expect"))) {
            continue;
        }
        // A copy, so the condition and action being used do not depend on the list while the
        // program's code runs; the marks are written back through the index.
        const Watch watch = watches.at(i);
        try {
            // Does not claim what it sees, and has no block to compare with. A condition that
            // throws, say by naming a control of a closed window, ends the watch as a failure and
            // is not tried again.
            const std::optional<QString> problem = check(watch.condition, std::nullopt, false);
            if (problem) {
                watches[i].lastSeen = *problem;
                continue;
            }
            // Set before the action runs, because a click may open a dialog and come back much
            // later.
            watches[i].fired = true;
            execute(watch.action);
        } catch (const StepFailure& e) {
            // Needed for the case where the condition itself threw: unmarked, it would throw again
            // at each tick. The exception stops here because this code runs inside a Qt timer or
            // signal, which it must not pass through.
            watches[i].fired = true;
            record(watch.step.line,
                   shorten(watch.step.source, 160) + QStringLiteral(": ") + e.message);
        }
    }
    inWatch = false;
}

void ScenarioRunner::State::expectStep(const Step& step) {
    if (step.args.isEmpty()) {
        failStep(QStringLiteral("missing what to expect"));
    }
    // The one place that checks with consume set: what an expect step has matched is not offered
    // to later steps.
    const std::optional<QString> problem = check(step.args, step.block, true);
    if (problem) {
        failStep(*problem);
    }
}

std::optional<QString> ScenarioRunner::State::check(const QList<Token>& body,
                                                    const std::optional<QString>& block,
                                                    bool consume) {
    // "A and B": every part must hold; the first that does not is what was seen.
    for (qsizetype i = 0; i < body.size(); ++i) {
        // Splits at the first "and" and leaves the rest to the recursion: "a and b and c" is a,
        // then "b and c". When claiming, "run x and run y" asks for two runs in sequence, because
        // the first part has moved the counter before the second looks.
        if (isBare(body.at(i), "and")) {
            if (i == 0 || i + 1 == body.size()) {
                failStep(QStringLiteral("and joins two checks"));
            }
            if (std::optional<QString> problem = check(body.mid(0, i), block, consume)) {
                return problem;
            }
            return check(body.mid(i + 1), block, consume);
        }
    }
    // There is a first word here: expect and wait refuse an empty condition, whenStep wants one
    // before "then", and the split above refuses an "and" at either end.
    const Token& head = body.at(0);
    if (isBare(head, "tool")) {
        const Token& how = bodyArg(body, 1, "idle or running");
        if (!isBare(how, "idle") && !isBare(how, "running")) {
            failStep(QStringLiteral("tool is idle or running"));
        }
        // Both sides are true for a tool that runs and should, both false for one that is idle and
        // should be; otherwise the state seen is reported.
        if (toolRunning() == isBare(how, "running")) {
            return std::nullopt;
        }
        return toolRunning() ? QStringLiteral("seen hdl_dump running")
                             : QStringLiteral("seen no hdl_dump running");
    }
    if (isBare(head, "message")) {
        return checkMessage(body, block, consume);
    }
    if (isBare(head, "no")) {
        const Token& what = bodyArg(body, 1, "message, run, ping or file");
        if (isBare(what, "message")) {
            // Concerns only boxes not yet claimed, so messages that earlier steps expected or
            // skipped do not count.
            if (checkedMessages < dialogs->messages.size()) {
                return QStringLiteral("seen ") +
                       describeMessage(dialogs->messages.at(checkedMessages));
            }
            return std::nullopt;
        }
        if (isBare(what, "run")) {
            const QList<QStringList> all = runs();
            if (checkedRuns < all.size()) {
                return QStringLiteral("seen run ") + join(all.at(checkedRuns));
            }
            return std::nullopt;
        }
        if (isBare(what, "ping")) {
            if (checkedPings < echo->requests.size()) {
                return QStringLiteral("seen ping ") + echo->requests.at(checkedPings);
            }
            return std::nullopt;
        }
        if (isBare(what, "file")) {
            const QString target = filePath(bodyArg(body, 2, "the file path").text);
            // A folder of that name counts as existing here, whereas checkFile accepts only files.
            if (QFileInfo::exists(target)) {
                return QStringLiteral("the file exists");
            }
            return std::nullopt;
        }
        failStep(QStringLiteral("expect no takes message, run, ping or file"));
    }
    if (isBare(head, "run")) {
        QStringList wanted;
        for (qsizetype i = 1; i < body.size(); ++i) {
            wanted << word(body.at(i));
        }
        // The wanted words must equal the whole argument list, in number and order, and are
        // compared with the next unclaimed run only. A run that was not expected is therefore
        // shown instead of being passed over in the search for a match.
        const QList<QStringList> all = runs();
        // If the tool is running but its arguments are not in the log yet, the text says so; a
        // wait step then simply looks again.
        if (checkedRuns >= all.size()) {
            return QStringLiteral("seen no further run") +
                   (toolRunning() ? QStringLiteral(" (one is starting)") : QString());
        }
        if (all.at(checkedRuns) != wanted) {
            return QStringLiteral("seen run ") + join(all.at(checkedRuns));
        }
        if (consume) {
            ++checkedRuns;
        }
        return std::nullopt;
    }
    if (isBare(head, "ping")) {
        const QString wanted = word(bodyArg(body, 1, "the address"));
        // Pings follow the same rule as runs: the next unclaimed one must match, so they are
        // expected in the order in which they were asked.
        if (checkedPings >= echo->requests.size()) {
            return QStringLiteral("seen no further ping");
        }
        if (echo->requests.at(checkedPings) != wanted) {
            return QStringLiteral("seen ping ") + echo->requests.at(checkedPings);
        }
        if (consume) {
            ++checkedPings;
        }
        return std::nullopt;
    }
    if (isBare(head, "file")) {
        return checkFile(body, block);
    }
    if (isBare(head, "config")) {
        const QString key = word(bodyArg(body, 1, "the key"));
        const Token& want = bodyArg(body, 2, "the value (or present, or missing)");
        QFile file(dir + QStringLiteral("/config.cfg"));
        // A file that cannot be opened counts as empty, so "config key missing" holds as well
        // before the program has written any settings.
        const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        const std::optional<QString> value = iniValue(bytes, key);
        // The bare words present and missing ask about the key itself; in quotes they are values
        // to compare with.
        if (isBare(want, "present")) {
            return value ? std::nullopt
                         : std::optional<QString>(QStringLiteral("seen no such key"));
        }
        if (isBare(want, "missing")) {
            return value ? std::optional<QString>(QStringLiteral("seen ") + Quoted(*value))
                         : std::nullopt;
        }
        if (!value) {
            return QStringLiteral("seen no such key");
        }
        return *value == word(want)
                   ? std::nullopt
                   : std::optional<QString>(QStringLiteral("seen ") + Quoted(*value));
    }
    if (isBare(head, "power")) {
        // Compares the full list of requests so far, without a counter, so a second power step
        // must name the earlier requests again. "power none" leaves the wanted list empty.
        QStringList wanted;
        for (qsizetype i = 1; i < body.size(); ++i) {
            if (!isBare(body.at(i), "none")) {
                wanted << body.at(i).text;
            }
        }
        if (power->Kinds() != wanted) {
            return QStringLiteral("seen power requests ") + join(power->Kinds());
        }
        return std::nullopt;
    }
    if (isBare(head, "last")) {
        return checkLast(body);
    }
    // A first word that is none of those above is taken as the name of a window or control.
    return checkControl(body);
}

std::optional<QString> ScenarioRunner::State::checkMessage(const QList<Token>& body,
                                                           const std::optional<QString>& block,
                                                           bool consume) {
    const Token& iconWord = bodyArg(body, 1, "the icon (critical, warning or information)");
    MsgIcon icon = MsgIcon::Information;
    if (isBare(iconWord, "critical")) {
        icon = MsgIcon::Critical;
    } else if (isBare(iconWord, "warning")) {
        icon = MsgIcon::Warning;
    } else if (isBare(iconWord, "question")) {
        icon = MsgIcon::Question;
    } else if (!isBare(iconWord, "information")) {
        failStep(QStringLiteral("the icon is critical, warning, question or information"));
    }
    // The words are read in a fixed order: the icon, an optional yesno, the text, then an optional
    // title. Without yesno the box must have the plain OK button, so a question box does not pass
    // as a simple notice.
    qsizetype i = 2;
    MsgButtons buttons = MsgButtons::Ok;
    if (i < body.size() && isBare(body.at(i), "yesno")) {
        buttons = MsgButtons::YesNo;
        ++i;
    }
    QString text;
    // A bare title in this place means that the text is not on the line, so it comes from the
    // block under the step.
    if (i < body.size() && !isBare(body.at(i), "title")) {
        text = word(body.at(i));
        ++i;
    } else if (block) {
        text = expand(*block);
    } else {
        failStep(QStringLiteral("missing the message text"));
    }
    // A step that names no title expects the program's own.
    QString title = ProgramTitle();
    if (i < body.size() && isBare(body.at(i), "title")) {
        title = word(bodyArg(body, i + 1, "the title"));
    }
    if (checkedMessages >= dialogs->messages.size()) {
        return QStringLiteral("seen no further message");
    }
    const FakeDialogs::MessageRecord& seen = dialogs->messages.at(checkedMessages);
    // Icon, buttons, text and title must all match, and a mismatch leaves the box unclaimed.
    if (seen.icon != icon || seen.buttons != buttons || seen.text != text || seen.title != title) {
        return QStringLiteral("seen ") + describeMessage(seen);
    }
    if (consume) {
        ++checkedMessages;
    }
    return std::nullopt;
}

std::optional<QString> ScenarioRunner::State::checkFile(const QList<Token>& body,
                                                        const std::optional<QString>& block) {
    const QString target = filePath(bodyArg(body, 1, "the file path").text);
    QFile file(target);
    const bool exists = QFileInfo(target).isFile();
    if (body.size() > 2 && isBare(body.at(2), "exists")) {
        return exists ? std::nullopt
                      : std::optional<QString>(QStringLiteral("there is no such file"));
    }
    // The content checks fail for a missing file too, so "lacks" cannot pass merely because
    // nothing was written.
    if (!exists || !file.open(QIODevice::ReadOnly)) {
        return QStringLiteral("there is no such file");
    }
    const QString content = QString::fromUtf8(file.readAll());
    if (body.size() > 2 && (isBare(body.at(2), "contains") || isBare(body.at(2), "lacks"))) {
        const QString part = word(bodyArg(body, 3, "the text"));
        const bool has = content.contains(part);
        // One comparison serves both words: for "contains" the part must be there (true == true),
        // for "lacks" it must not (false == false).
        if (has == isBare(body.at(2), "contains")) {
            return std::nullopt;
        }
        return QStringLiteral("seen ") + Quoted(shorten(content, 2000));
    }
    QString wanted;
    if (body.size() > 2) {
        wanted = word(body.at(2));
    } else if (block) {
        wanted = expand(*block);
    } else {
        failStep(QStringLiteral("missing the file's content (a text or a <<END block)"));
    }
    // Compares the full content, line ends and a last line feed included.
    if (content == wanted) {
        return std::nullopt;
    }
    return QStringLiteral("seen ") + Quoted(shorten(content, 2000));
}

std::optional<QString> ScenarioRunner::State::checkLast(const QList<Token>& body) {
    const QString kind = bodyArg(body, 1, "the dialog (open, save, folder or input)").text;
    const QString field = bodyArg(body, 2, "the field").text;
    const QString wanted = word(bodyArg(body, 3, "the text"));
    // The latest dialog of that kind, as the fields a step can name.
    FileDialogRequest file;
    // Fields that a kind of dialog does not have stay empty: asking for the prompt of an open
    // dialog sees an empty text, not an error.
    QString title, prompt, initialText;
    bool opened = false;
    const auto lastFile = [&](const std::vector<FileDialogRequest>& requests) {
        if (!requests.empty()) {
            opened = true;
            file = requests.back();
            title = file.title;
        }
    };
    if (kind == QLatin1String("open")) {
        lastFile(dialogs->openRequests);
    } else if (kind == QLatin1String("save")) {
        lastFile(dialogs->saveRequests);
    } else if (kind == QLatin1String("folder") && !dialogs->folderTitles.empty()) {
        opened = true;
        title = dialogs->folderTitles.back();
    } else if (kind == QLatin1String("input") && !dialogs->inputs.empty()) {
        opened = true;
        title = dialogs->inputs.back().title;
        prompt = dialogs->inputs.back().prompt;
        initialText = dialogs->inputs.back().initialText;
    }
    // A kind that is none of the four ends here as well, since no branch has set opened.
    if (!opened) {
        return QStringLiteral("no ") + kind + QStringLiteral(" dialog was opened");
    }
    QString seen;
    if (field == QLatin1String("name")) {
        seen = file.proposedName;
    } else if (field == QLatin1String("folder")) {
        seen = file.initialDirectory;
    } else if (field == QLatin1String("filter")) {
        seen = file.filter;
    } else if (field == QLatin1String("extension")) {
        seen = file.defaultExtension;
    } else if (field == QLatin1String("title")) {
        seen = title;
    } else if (field == QLatin1String("prompt")) {
        seen = prompt;
    } else if (field == QLatin1String("initial")) {
        seen = initialText;
    } else {
        failStep(QStringLiteral("unknown dialog field ") + field);
    }
    return seen == wanted ? std::nullopt
                          : std::optional<QString>(QStringLiteral("seen ") + Quoted(seen));
}

std::optional<QString> ScenarioRunner::State::checkControl(const QList<Token>& body) {
    const QString ref = body.at(0).text;
    qsizetype i = 1;
    bool negate = false;
    if (i < body.size() && isBare(body.at(i), "not")) {
        negate = true;
        ++i;
    }
    const Token& property = bodyArg(body, i, "what to check of the control");
    const QString p = property.text;

    // A window that is not open counts as hidden, so "expect status hidden" reads naturally.
    if (isWindowName(ref) && (p == QLatin1String("visible") || p == QLatin1String("hidden"))) {
        // window gives null for a settings or status window that is not there, and the next line
        // reads that as hidden. This must come before control(), which would throw for such a
        // window.
        QWidget* w = window(ref);
        const bool visible = w && w->isVisible();
        // The != works as an exclusive or: "hidden" gives false != false, so false; "not hidden"
        // gives false != true, so the window must be visible.
        const bool wantVisible = (p == QLatin1String("visible")) != negate;
        return visible == wantVisible
                   ? std::nullopt
                   : std::optional<QString>(visible ? QStringLiteral("seen visible")
                                                    : QStringLiteral("seen hidden"));
    }
    QObject* object = control(ref);
    auto* widget = qobject_cast<QWidget*>(object);
    auto* action = qobject_cast<QAction*>(object);

    // Yes/no states, each with its opposite word.
    struct State2 {
        const char* yes;
        const char* no;
    };
    // The first word of a pair names the state that is read and the second its opposite, so each
    // state needs one branch below. A new pair needs a branch of its own, or its value stays
    // false.
    static const State2 states[] = {{"enabled", "disabled"},
                                    {"visible", "hidden"},
                                    {"checked", "unchecked"},
                                    {"topmost", "not-topmost"},
                                    {"minimized", "not-minimized"}};
    for (const State2& s : states) {
        const bool isYes = p == QLatin1String(s.yes);
        if (!isYes && p != QLatin1String(s.no)) {
            continue;
        }
        bool value = false;
        const QString name = QLatin1String(s.yes);
        if (name == QLatin1String("enabled")) {
            // A control is either a widget or a menu action; an object that is neither reads as
            // false.
            value = widget ? widget->isEnabled() : action && action->isEnabled();
        } else if (name == QLatin1String("visible")) {
            value = widget ? widget->isVisible() : action && action->isVisible();
        } else if (name == QLatin1String("checked")) {
            if (auto* b = qobject_cast<QAbstractButton*>(object)) {
                value = b->isChecked();
            } else if (action) {
                value = action->isChecked();
            } else {
                failStep(ref + QStringLiteral(" cannot be checked"));
            }
        } else if (name == QLatin1String("topmost")) {
            if (!widget) {
                failStep(ref + QStringLiteral(" is no window"));
            }
            // Asked of the window around the control, so any control inside it can stand for the
            // window.
            value = widget->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        } else if (name == QLatin1String("minimized")) {
            if (!widget) {
                failStep(ref + QStringLiteral(" is no window"));
            }
            value = widget->window()->isMinimized();
        }
        // "unchecked" gives false and "not unchecked" true, as negate flips what the word asks
        // for.
        const bool wanted = isYes != negate;
        if (value == wanted) {
            return std::nullopt;
        }
        return QStringLiteral("seen ") + QLatin1String(value ? s.yes : s.no);
    }
    // Reached only when the word was no state. Texts, numbers and rows have no negated form, so
    // "not" is refused instead of being dropped in silence.
    if (negate) {
        failStep(QStringLiteral("not goes with a state such as enabled or visible"));
    }

    if (p == QLatin1String("text") || p == QLatin1String("title")) {
        // For a window "title" is its caption; for a control inside a window it falls back to
        // textOf, which gives a group box its heading.
        const QString seen =
            p == QLatin1String("title") && widget
                ? (widget->isWindow() ? widget->windowTitle() : textOf(object, ref))
                : textOf(object, ref);
        // Only a bare contains asks for a part of the text; without it the whole text must be
        // equal.
        if (i + 1 < body.size() && isBare(body.at(i + 1), "contains")) {
            const QString part = word(bodyArg(body, i + 2, "the text"));
            return seen.contains(part)
                       ? std::nullopt
                       : std::optional<QString>(QStringLiteral("seen ") + Quoted(shorten(seen)));
        }
        const QString wanted = word(bodyArg(body, i + 1, "the text"));
        return seen == wanted
                   ? std::nullopt
                   : std::optional<QString>(QStringLiteral("seen ") + Quoted(shorten(seen)));
    }
    if (p == QLatin1String("value") || p == QLatin1String("max")) {
        auto* bar = qobject_cast<QProgressBar*>(object);
        if (!bar) {
            failStep(ref + QStringLiteral(" is no progress bar"));
        }
        const int wanted = number(bodyArg(body, i + 1, "the number"), "the value");
        const int seen = p == QLatin1String("value") ? bar->value() : bar->maximum();
        return seen == wanted
                   ? std::nullopt
                   : std::optional<QString>(QStringLiteral("seen ") + QString::number(seen));
    }
    if (p == QLatin1String("height")) {
        if (!widget) {
            failStep(ref + QStringLiteral(" is no window"));
        }
        auto* f = qobject_cast<frmMain*>(widget);
        // The main window reports its own height in twips, while other widgets are converted from
        // pixels. A twip is 1/1440 of an inch.
        const int seen = f ? f->HeightTwips() : PixelsToTwips(widget->height());
        const int wanted = number(bodyArg(body, i + 1, "the height in twips"), "the height");
        return seen == wanted
                   ? std::nullopt
                   : std::optional<QString>(QStringLiteral("seen ") + QString::number(seen));
    }
    if (p == QLatin1String("rows")) {
        const int wanted = number(bodyArg(body, i + 1, "the row count"), "the row count");
        const QList<QStringList> rows = rowsOf(object, ref);
        if (rows.size() == wanted) {
            return std::nullopt;
        }
        QStringList firsts;
        for (const QStringList& r : rows) {
            firsts << r.value(0);
        }
        return QStringLiteral("seen ") + QString::number(rows.size()) + QStringLiteral(" rows ") +
               join(firsts);
    }
    if (p == QLatin1String("row")) {
        const int n = number(bodyArg(body, i + 1, "the row number"), "the row number");
        QStringList wanted;
        // The wanted cells run to the end of the step and must cover all columns, since the two
        // lists are compared whole. The cell check below looks at a single one.
        for (qsizetype c = i + 2; c < body.size(); ++c) {
            wanted << word(body.at(c));
        }
        const QList<QStringList> rows = rowsOf(object, ref);
        // A row that is not there yet is something seen, not a mistake in the script, so "wait
        // until" can wait for it to appear.
        if (n < 1 || n > rows.size()) {
            return QStringLiteral("seen ") + QString::number(rows.size()) + QStringLiteral(" rows");
        }
        return rows.at(n - 1) == wanted
                   ? std::nullopt
                   : std::optional<QString>(QStringLiteral("seen ") + join(rows.at(n - 1)));
    }
    if (p == QLatin1String("cell")) {
        auto* tree = qobject_cast<QTreeView*>(object);
        if (!tree) {
            failStep(ref + QStringLiteral(" is no list view"));
        }
        const QAbstractItemModel* model = tree->model();
        const int n = number(bodyArg(body, i + 1, "the row number"), "the row number");
        const Token& column = bodyArg(body, i + 2, "the column (its header or number)");
        const QString wanted = word(bodyArg(body, i + 3, "the text"));
        int c = -1;
        // Compares with the headers first, so a column whose header is a number is found by that
        // header before the word is read as a position.
        for (int h = 0; h < model->columnCount(); ++h) {
            if (model->headerData(h, Qt::Horizontal).toString() == column.text) {
                c = h;
            }
        }
        // A bare number that is no header counts columns from 1: 3 gives index 2. A quoted word is
        // taken as a header only.
        if (c < 0 && !column.quoted) {
            bool ok = false;
            c = column.text.toInt(&ok) - 1;
            if (!ok) {
                c = -1;
            }
        }
        // Unlike a missing row this throws, so a wait with a wrong column fails at once instead of
        // at its limit.
        if (c < 0 || c >= model->columnCount()) {
            failStep(ref + QStringLiteral(" has no column ") + Quoted(column.text));
        }
        if (n < 1 || n > model->rowCount()) {
            return QStringLiteral("seen ") + QString::number(model->rowCount()) +
                   QStringLiteral(" rows");
        }
        const QString seen = model->index(n - 1, c).data().toString();
        return seen == wanted ? std::nullopt
                              : std::optional<QString>(QStringLiteral("seen ") + Quoted(seen));
    }
    failStep(QStringLiteral("unknown check ") + p);
}

// Looks for loose ends once the steps have passed: watches that did not fire, then unclaimed
// messages, then unused answers, and reports the first it finds. Runs and pings left unclaimed are
// not reported; a scenario that rules them out says "expect no run" or "expect no ping".
void ScenarioRunner::State::endChecks() {
    for (const Watch& watch : watches) {
        if (!watch.fired) {
            record(watch.step.line, shorten(watch.step.source, 160) +
                                        QStringLiteral(": the condition never held; last ") +
                                        watch.lastSeen);
            return;
        }
    }
    if (checkedMessages < dialogs->messages.size()) {
        const FakeDialogs::MessageRecord& m = dialogs->messages.at(checkedMessages);
        record(m.step, QStringLiteral("a message that no step expected: ") + describeMessage(m));
        return;
    }
    if (!dialogs->Unused().empty()) {
        const FakeDialogs::Answer& a = dialogs->Unused().front();
        record(a.step, QStringLiteral("no ") + KindName(a.kind) +
                           QStringLiteral(" dialog ever asked for this answer"));
    }
}

QStringList ScenarioRunner::State::details() const {
    QStringList lines;
    // The text fields exist only with a window, so the details must be gathered before Run deletes
    // it.
    if (main && !main->txtCommand()->text().isEmpty()) {
        lines << QStringLiteral("last command: ") + Quoted(main->txtCommand()->text());
        lines << QStringLiteral("last output: ") +
                     Quoted(shorten(main->txtOutput()->toPlainText()));
    }
    const QList<QStringList> all = runs();
    // The last eight runs at most: of 12 it lists those from index 4 on.
    for (qsizetype i = qMax<qsizetype>(0, all.size() - 8); i < all.size(); ++i) {
        // Runs below the counter were matched or skipped by a step, so the first line without
        // "(expected)" is the one the scenario had not come to.
        lines << (i < checkedRuns ? QStringLiteral("run (expected): ") : QStringLiteral("run: ")) +
                     join(all.at(i));
    }
    if (dialogs) {
        for (std::size_t i = checkedMessages; i < dialogs->messages.size(); ++i) {
            lines << QStringLiteral("not yet expected: ") +
                         describeMessage(dialogs->messages.at(i));
        }
    }
    return lines;
}

ScenarioRunner::ScenarioRunner(QString sim) : simPath(std::move(sim)) {}

// Defined here, where State is a complete type; the unique_ptr that holds it could not delete it
// otherwise.
ScenarioRunner::~ScenarioRunner() = default;

ScenarioOutcome ScenarioRunner::Run(const QString& path, Watchdog& watchdog, bool keepFolder) {
    ScenarioOutcome outcome;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        outcome.failure = path + QStringLiteral(": cannot read the scenario");
        return outcome;
    }
    const ParsedScript script = ParseScript(QString::fromUtf8(file.readAll()));
    if (!script.error.isEmpty()) {
        outcome.failure = path + QLatin1Char(':') + QString::number(script.errorLine) +
                          QStringLiteral(": ") + script.error;
        return outcome;
    }
    // All keywords are checked before anything is set up, so a typing error in the last line shows
    // at once and not after the steps before it have run.
    for (const Step& step : script.steps) {
        if (!knownKeyword(step.keyword)) {
            outcome.failure = path + QLatin1Char(':') + QString::number(step.line) +
                              QStringLiteral(": unknown step ") + step.keyword;
            return outcome;
        }
    }
    // Without this a script that holds nothing but comments would pass.
    if (script.steps.isEmpty()) {
        outcome.failure = path + QStringLiteral(": the scenario has no steps");
        return outcome;
    }

    // Replaces the state of the previous scenario. The lambdas below keep a reference to it, which
    // stays good because the object lives until the next Run or the end of the runner.
    state = std::make_unique<State>();
    State& s = *state;
    s.simPath = simPath;
    s.path = path;
    s.watchdog = &watchdog;
    // A blank in the program folder's path, as under "Program Files": the tool's path and every
    // path argument must survive it.
    s.temporary = std::make_unique<QTemporaryDir>(QDir::tempPath() +
                                                  QStringLiteral("/ps2deck scenario-XXXXXX"));
    s.temporary->setAutoRemove(!keepFolder);
    if (!s.temporary->isValid()) {
        outcome.failure = path + QStringLiteral(": cannot make a temporary folder");
        return outcome;
    }
    // Symbolic links are resolved, so that {dir} in a script is the same text as a resolved path
    // shown by the program.
    s.dir = QDir(s.temporary->path()).canonicalPath();
    if (!keepFolder) {
        watchdog.RemoveOnHang(QFile::encodeName(s.dir).toStdString());
    }
    s.home = s.dir + QStringLiteral("/home");
    QDir().mkpath(s.home);

    // The world of this scenario only: no knob or fault from the caller's environment.
    for (const QString& name : QProcessEnvironment::systemEnvironment().keys()) {
        if (name.startsWith(QLatin1String("HDL_DUMP_SIM_"))) {
            qunsetenv(name.toUtf8().constData());
        }
    }
    // The simulator gets the path of the log through its environment, and runs() reads the same
    // file back.
    qputenv("HDL_DUMP_SIM_ARGV_LOG", (s.dir + QLatin1Char('/') + QLatin1String(kArgvLog)).toUtf8());
    qputenv("HOME", s.home.toUtf8());
    // The Windows forms (query, hddN:, delete) unless a scenario sets HDL_DUMP_SIM_WINDOWS no.
    qputenv("HDL_DUMP_SIM_WINDOWS", "yes");
    SetAppDirForTests(s.dir);
    // The simulator stands in the program folder under the tool's name, so it is found where
    // hdl_dump would be.
    QFile::link(simPath, s.dir + QStringLiteral("/hdl_dump"));
    s.devices = std::make_unique<test_support::FakeBlockDevices>(s.dir + QStringLiteral("/devices"));
    devices::SetDiscoveryRoots(s.devices->Roots());

    // Called from inside the program's own code when a dialog is opened, so it records the failure
    // instead of throwing, under the line and text of the step then running.
    s.dialogs = std::make_unique<FakeDialogs>([&s](const QString& message) {
        s.record(s.currentLine, shorten(s.currentSource, 160) + QStringLiteral(": ") + message);
    });
    s.echo = std::make_unique<FakeEcho>();
    // A QString of its own: the sum alone would be a string builder that still points at the
    // temporaries of this line when the answer is asked for.
    s.echo->answers = [&s, state = QString(s.dir + QLatin1Char('/') + QLatin1String(kStateFile))](
                          const QString& address) {
        // An answer forced by a reachable or unreachable step goes first; otherwise the state file
        // decides, looked at when the ping is made, so a later sim step changes the answer.
        const auto forced = s.forcedPings.constFind(address);
        return forced != s.forcedPings.constEnd() ? *forced : ConsoleSwitchedOn(state, address);
    };
    s.power = std::make_unique<FakeHostPower>();
    // The timer is a member of the state that the lambda refers to, so the connection ends
    // together with it.
    QObject::connect(&s.watchTimer, &QTimer::timeout, [&s] { s.pollWatches(); });

    for (const Step& step : script.steps) {
        // Set before the step runs, because the dialogs' callback uses the line and text to say
        // where a failure belongs.
        s.currentLine = step.line;
        s.currentSource = step.source;
        s.dialogs->step = step.line;
        const QString where = path + QLatin1Char(':') + QString::number(step.line) +
                              QStringLiteral(": ") + shorten(step.source, 160);
        // A wait is bounded by its own limit; the watchdog only catches what nothing bounds.
        int limit = s.stepSeconds;
        if (step.keyword == QLatin1String("wait")) {
            bool given = false;
            // For "wait 90 until ..." this gives 90 + 10 = 100 seconds; for "wait 30 until ..."
            // 40, which the next lines raise to the step limit of 60. The extra ten let the wait
            // report its own failure first.
            const double waitSeconds = step.args.value(0).text.toDouble(&given);
            limit = given ? static_cast<int>(waitSeconds) + 10 : kDefaultWaitSeconds + 10;
            limit = qMax(limit, s.stepSeconds);
        }
        watchdog.Arm(std::chrono::seconds(limit), where.toStdString());
        try {
            s.execute(step);
        } catch (const StepFailure& e) {
            // Goes through record, so a failure that a dialog or watch noted during the same step,
            // being the earlier one, is kept.
            s.record(step.line, shorten(step.source, 160) + QStringLiteral(": ") + e.message);
        }
        watchdog.Disarm();
        // Asked after each step, so the report points to the step during which Qt complained.
        if (const QString problem = TakeQtProblem(); !problem.isEmpty()) {
            s.record(step.line,
                     shorten(step.source, 160) + QStringLiteral(": Qt reports: ") + problem);
        }
        // Stops at the first failure, as later steps would build on a state that was not reached.
        if (s.failure) {
            break;
        }
    }
    // Comes before the end checks and the teardown, so no watch can fire any more while the window
    // is being taken down.
    s.watchTimer.stop();
    if (!s.failure) {
        // Only for a scenario that held so far; after a failure, unfired watches and unused
        // answers are mere consequences.
        s.endChecks();
    }
    if (s.failure) {
        outcome.failure = path + QLatin1Char(':') + QString::number(s.failure->line) +
                          QStringLiteral(": ") + s.failure->message;
        // Has to happen while the window still exists, since the last command and output are read
        // from its fields.
        outcome.details = s.details();
        if (keepFolder) {
            outcome.details << QStringLiteral("program folder kept: ") + s.dir;
        }
    }
    outcome.passed = !s.failure;

    // The window goes while the fakes are still in place, so whatever it does on its way out meets
    // them and not the real system.
    s.main.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The probe of the tool's generation lives with the application, not with the window: left
    // alone it runs on in the scenario's folder while the folder is removed.
    resetToolGeneration();
    // Counted after the window and the probe are gone. An earlier failure is not overwritten, as
    // it is the more likely cause.
    if (test_support::LiveChildren() != 0 && outcome.passed) {
        outcome.passed = false;
        outcome.failure = path + QStringLiteral(": at the end, a child process is still running");
    }
    // The problem is taken even if the scenario has already failed, so it cannot be charged to the
    // next one.
    if (const QString problem = TakeQtProblem(); !problem.isEmpty() && outcome.passed) {
        outcome.passed = false;
        outcome.failure = path + QStringLiteral(": at the end, Qt reports: ") + problem;
    }
    // The global hooks are put back before the state that owns the fakes can go; otherwise they
    // would point to deleted objects once the next Run replaces it.
    SetDialogs(nullptr);
    SetEchoFacilityForTests(nullptr);
    SetHostPowerForTests(nullptr);
    SetAppDirForTests(QString());
    devices::ResetDiscoveryRoots();
    resetModMain();
    return outcome;
}
