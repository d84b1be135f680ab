#pragma once
#include "shell/Dialogs.h"

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

// Scripted dialogs: records every box and request, answers from a queue. A Yes/No or OK/Cancel
// box, a file or folder dialog or a prompt that finds no answer of its kind queued is reported
// as unanswered and cancelled at once, so nothing ever blocks on a dialog. OK boxes need no
// answer and take none. Installs itself on construction and uninstalls on destruction.
class FakeDialogs final : public Dialogs {
public:
    enum class Kind { Message, Open, OpenMany, Save, Folder, Input };

    struct MessageRecord {
        MsgIcon icon;
        MsgButtons buttons;
        QString text;
        QString title;
        int step = 0; // `step` when it was shown
    };
    struct Input {
        QString prompt;
        QString title;
        QString initialText;
    };
    // A queued answer: a button for a box; for the other kinds whether the dialog was accepted,
    // and its text (its files for an OpenMany).
    struct Answer {
        Kind kind = Kind::Message;
        MsgAnswer button = MsgAnswer::Ok;
        bool accepted = false;
        QStringList texts;
        int step = 0; // `step` when it was queued
    };

    // unanswered(problem) hears of each dialog that found no answer; by default it fails the
    // running test.
    explicit FakeDialogs(std::function<void(const QString&)> unanswered = {});
    ~FakeDialogs() override;
    FakeDialogs(const FakeDialogs&) = delete;
    FakeDialogs& operator=(const FakeDialogs&) = delete;

    void QueueAnswer(MsgAnswer answer);
    // Each takes the answer text, or nullopt for a cancelled dialog.
    // (Defined out of line: inlined, g++ warns about the QString of an empty optional.)
    void QueueOpenFile(const std::optional<QString>& path);
    void QueueSaveFile(const std::optional<QString>& path);
    void QueueOpenFiles(const std::optional<QStringList>& paths);
    void QueueFolder(const std::optional<QString>& path);
    void QueueInput(const std::optional<QString>& text);

    // The texts of the recorded message boxes, in order.
    std::vector<QString> Texts() const;
    // The answers no dialog has asked for yet, oldest first.
    const std::deque<Answer>& Unused() const { return answers; }

    std::vector<MessageRecord> messages;
    std::vector<FileDialogRequest> openRequests;
    std::vector<FileDialogRequest> saveRequests;
    std::vector<FileDialogRequest> openManyRequests;
    std::vector<QString> folderTitles;
    std::vector<Input> inputs;
    // Runs as each message box opens, before it is answered: the world can change there as if
    // the user took a while to answer.
    std::function<void()> beforeMessage;
    // Where the test is (a scenario's line), stamped on each box and answer for its reports.
    int step = 0;

    MsgAnswer Message(QWidget* parent, MsgIcon icon, MsgButtons buttons, const QString& text,
                      const QString& title) override;
    std::optional<QString> OpenFile(QWidget* parent, const FileDialogRequest& request) override;
    std::optional<QStringList> OpenFiles(QWidget* parent,
                                         const FileDialogRequest& request) override;
    std::optional<QString> SaveFile(QWidget* parent, const FileDialogRequest& request) override;
    std::optional<QString> PickFolder(QWidget* parent, const QString& title) override;
    std::optional<QString> InputText(QWidget* parent, const QString& prompt, const QString& title,
                                     const QString& initialText) override;

private:
    void queue(Kind kind, const std::optional<QStringList>& texts);
    // The oldest queued answer of this kind, taken out of the queue; nullopt (and the problem
    // reported) when there is none.
    std::optional<Answer> take(Kind kind, const QString& problem);
    std::optional<QString> takeText(Kind kind, const QString& problem);

    std::function<void(const QString&)> unanswered;
    std::deque<Answer> answers;
};

// "critical", "warning", "information" or "question".
QString IconName(MsgIcon icon);
// "message", "open", "open-many", "save", "folder" or "input".
QString KindName(FakeDialogs::Kind kind);
