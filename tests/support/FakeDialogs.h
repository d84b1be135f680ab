#pragma once
#include "shell/Dialogs.h"

#include <QString>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

// Scripted dialogs: records every box and request, answers from queues. A Yes/No box, a file or
// folder dialog or a prompt that no answer was queued for fails the test instead of blocking.
// OK boxes need no answer. Installs itself on construction and uninstalls on destruction.
class FakeDialogs final : public Dialogs {
public:
    struct MessageRecord {
        MsgIcon icon;
        MsgButtons buttons;
        QString text;
        QString title;
    };
    struct Input {
        QString prompt;
        QString title;
        QString initialText;
    };

    FakeDialogs();
    ~FakeDialogs() override;

    void QueueAnswer(MsgAnswer answer) { answers.push_back(answer); }
    // Each takes the answer text, or nullopt for a cancelled dialog.
    // (Defined out of line: inlined, g++ warns about the QString of an empty optional.)
    void QueueOpenFile(const std::optional<QString>& path);
    void QueueSaveFile(const std::optional<QString>& path);
    void QueueOpenFiles(const std::optional<QStringList>& paths);
    void QueueFolder(const std::optional<QString>& path);
    void QueueInput(const std::optional<QString>& text);

    // The texts of the recorded message boxes, in order.
    std::vector<QString> Texts() const;

    std::vector<MessageRecord> messages;
    std::vector<FileDialogRequest> openRequests;
    std::vector<FileDialogRequest> saveRequests;
    std::vector<FileDialogRequest> openManyRequests;
    std::vector<QString> folderTitles;
    std::vector<Input> inputs;
    // Runs as each message box opens, before it is answered: the world can change there as if
    // the user took a while to answer.
    std::function<void()> beforeMessage;

    MsgAnswer Message(QWidget* parent, MsgIcon icon, MsgButtons buttons, const QString& text,
                      const QString& title) override;
    std::optional<QString> OpenFile(QWidget* parent, const FileDialogRequest& request) override;
    std::optional<QStringList> OpenFiles(QWidget* parent,
                                         const FileDialogRequest& request) override;
    std::optional<QString> SaveFile(QWidget* parent, const FileDialogRequest& request) override;
    std::optional<QString> PickFolder(QWidget* parent, const QString& title) override;
    std::optional<QString> InputText(QWidget* parent, const QString& prompt, const QString& title,
                                     const QString& initialText) override;

    // A queued answer: whether the dialog was accepted, and its text.
    struct Answer {
        bool accepted = false;
        QString text;
    };

private:
    static Answer pack(const std::optional<QString>& value);

    std::deque<MsgAnswer> answers;
    std::deque<Answer> openAnswers;
    std::deque<Answer> saveAnswers;
    struct ManyAnswer {
        bool accepted = false;
        QStringList files;
    };
    std::deque<ManyAnswer> openManyAnswers;
    std::deque<Answer> folderAnswers;
    std::deque<Answer> inputAnswers;
};
