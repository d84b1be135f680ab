#pragma once
#include "shell/Dialogs.h"

#include <QList>
#include <QString>
#include <deque>
#include <functional>
#include <optional>

// The scenario's dialogs: every box and request is recorded, and answers come from queues that
// the scenario fills. A Yes/No box, a file or folder dialog or a prompt that finds no answer
// queued reports a failure and is cancelled at once, so a scenario never blocks on a dialog.
class ScriptedDialogs final : public Dialogs {
public:
    struct ShownMessage {
        MsgIcon icon = MsgIcon::Information;
        MsgButtons buttons = MsgButtons::Ok;
        QString text;
        QString title;
        int line = 0; // the step during which it was shown
    };
    struct Request {
        QString kind; // "open", "save", "folder" or "input"
        FileDialogRequest file;
        QString prompt;      // input prompt text
        QString title;       // prompt or folder title
        QString initialText; // input prompt
    };
    struct Answer {
        QString kind;
        bool accepted = false;
        QString text;
        MsgAnswer button = MsgAnswer::Ok;
        int line = 0;
    };

    // fail(message) reports a failure of the step that is running.
    explicit ScriptedDialogs(std::function<void(const QString&)> fail);

    void Queue(const Answer& answer) { answers.push_back(answer); }
    // The answers no dialog has asked for yet.
    const std::deque<Answer>& Unused() const { return answers; }
    // The most recent request of a kind, or nullptr.
    const Request* Last(const QString& kind) const;

    QList<ShownMessage> messages; // every box shown, oldest first
    qsizetype checkedMessages = 0;
    QList<Request> requests;
    int currentLine = 0;

    MsgAnswer Message(QWidget* parent, MsgIcon icon, MsgButtons buttons, const QString& text,
                      const QString& title) override;
    std::optional<QString> OpenFile(QWidget* parent, const FileDialogRequest& request) override;
    std::optional<QString> SaveFile(QWidget* parent, const FileDialogRequest& request) override;
    std::optional<QString> PickFolder(QWidget* parent, const QString& title) override;
    std::optional<QString> InputText(QWidget* parent, const QString& prompt, const QString& title,
                                     const QString& initialText) override;

private:
    std::optional<QString> take(const QString& kind, const QString& what);

    std::function<void(const QString&)> fail;
    std::deque<Answer> answers;
};

// "critical", "warning" or "information".
QString IconName(MsgIcon icon);
