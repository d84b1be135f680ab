/*
 * Stands in for the program's dialogs: a test queues answers beforehand, and each dialog call
 * records its request and returns at once. The constructor registers the object as the dialog
 * provider and the destructor takes it out again. Answers share one queue but are matched by kind,
 * so the order counts only among dialogs of the same kind. A dialog that needs an answer and finds
 * none is reported and then treated as refused, which lets the program carry on.
 */
#include "support/FakeDialogs.h"

#include "support/QuotedText.h"

#include <gtest/gtest.h>
#include <utility>

QString IconName(MsgIcon icon) {
    switch (icon) {
    case MsgIcon::Critical:
        return QStringLiteral("critical");
    case MsgIcon::Warning:
        return QStringLiteral("warning");
    case MsgIcon::Information:
        return QStringLiteral("information");
    case MsgIcon::Question:
        return QStringLiteral("question");
    }
    // Reached only by a value outside the enumerators. Without a default label, compilers can warn
    // when a new one is not handled.
    return QStringLiteral("?");
}

QString KindName(FakeDialogs::Kind kind) {
    switch (kind) {
    case FakeDialogs::Kind::Message:
        return QStringLiteral("message");
    case FakeDialogs::Kind::Open:
        return QStringLiteral("open");
    case FakeDialogs::Kind::OpenMany:
        return QStringLiteral("open-many");
    case FakeDialogs::Kind::Save:
        return QStringLiteral("save");
    case FakeDialogs::Kind::Folder:
        return QStringLiteral("folder");
    case FakeDialogs::Kind::Input:
        return QStringLiteral("input");
    }
    return QStringLiteral("?");
}

namespace {
QString unansweredDialog(FakeDialogs::Kind kind, const QString& what) {
    return QStringLiteral("a ") + KindName(kind) +
           QStringLiteral(" dialog opened that no answer was queued for (") + what +
           QLatin1Char(')');
}
} // namespace

FakeDialogs::FakeDialogs(std::function<void(const QString&)> report)
    : unanswered(std::move(report)) {
    // ADD_FAILURE marks the test failed without leaving the function, so the dialog call still
    // returns its refusal. A test can pass its own report function to catch the problem text
    // instead.
    if (!unanswered) {
        unanswered = [](const QString& problem) { ADD_FAILURE() << problem.toStdString(); };
    }
    SetDialogs(this);
}

// The registered pointer would dangle once this object is gone.
FakeDialogs::~FakeDialogs() { SetDialogs(nullptr); }

void FakeDialogs::QueueAnswer(MsgAnswer answer) {
    Answer queued;
    queued.kind = Kind::Message;
    queued.button = answer;
    queued.accepted = true;
    // Notes the step current at queueing time; choosing an answer later does not look at it.
    queued.step = step;
    answers.push_back(queued);
}

// No value queues a cancelled dialog. An empty list is different: it counts as accepted, with no
// paths in it.
void FakeDialogs::queue(Kind kind, const std::optional<QStringList>& texts) {
    Answer queued;
    queued.kind = kind;
    queued.accepted = texts.has_value();
    queued.texts = texts.value_or(QStringList());
    queued.step = step;
    answers.push_back(queued);
}

void FakeDialogs::QueueOpenFile(const std::optional<QString>& path) {
    queue(Kind::Open, path ? std::optional<QStringList>(QStringList{*path}) : std::nullopt);
}

void FakeDialogs::QueueSaveFile(const std::optional<QString>& path) {
    queue(Kind::Save, path ? std::optional<QStringList>(QStringList{*path}) : std::nullopt);
}

void FakeDialogs::QueueOpenFiles(const std::optional<QStringList>& paths) {
    queue(Kind::OpenMany, paths);
}

void FakeDialogs::QueueFolder(const std::optional<QString>& path) {
    queue(Kind::Folder, path ? std::optional<QStringList>(QStringList{*path}) : std::nullopt);
}

void FakeDialogs::QueueInput(const std::optional<QString>& text) {
    queue(Kind::Input, text ? std::optional<QStringList>(QStringList{*text}) : std::nullopt);
}

std::vector<QString> FakeDialogs::Texts() const {
    std::vector<QString> texts;
    for (const auto& m : messages) {
        texts.push_back(m.text);
    }
    return texts;
}

// Takes the oldest answer of this kind and leaves the others in place. With Save, Message, Save
// queued, a message box takes the second entry and the next save dialog still gets the first.
std::optional<FakeDialogs::Answer> FakeDialogs::take(Kind kind, const QString& problem) {
    for (auto it = answers.begin(); it != answers.end(); ++it) {
        if (it->kind == kind) {
            // Copied first, because erasing the entry invalidates the iterator.
            const Answer answer = *it;
            answers.erase(it);
            return answer;
        }
    }
    unanswered(problem);
    return std::nullopt;
}

std::optional<QString> FakeDialogs::takeText(Kind kind, const QString& what) {
    const std::optional<Answer> answer = take(kind, unansweredDialog(kind, what));
    // Both cases look like a cancel to the caller, but only the missing answer has been reported,
    // by take.
    if (!answer || !answer->accepted) {
        return std::nullopt;
    }
    return answer->texts.value(0);
}

MsgAnswer FakeDialogs::Message(QWidget*, MsgIcon icon, MsgButtons buttons, const QString& text,
                               const QString& title) {
    // Runs before the box is recorded and before an answer is looked up, so the hook does not see
    // this box in messages yet, and an answer it queues can still serve it.
    if (beforeMessage) {
        beforeMessage();
    }
    messages.push_back({icon, buttons, text, title, step});
    // An OK-only box has one possible result, so it uses up no queued answer.
    if (buttons == MsgButtons::Ok) {
        return MsgAnswer::Ok;
    }
    const bool yesNo = buttons == MsgButtons::YesNo;
    const QString problem =
        (yesNo ? QStringLiteral("a Yes/No box") : QStringLiteral("an OK/Cancel box")) +
        QStringLiteral(" opened that no answer was queued for: ") + IconName(icon) +
        QLatin1Char(' ') + Quoted(text);
    if (const std::optional<Answer> answer = take(Kind::Message, problem)) {
        return answer->button;
    }
    // After the report, the refusing button is returned, so an unexpected question is not
    // confirmed.
    return yesNo ? MsgAnswer::No : MsgAnswer::Cancel;
}

std::optional<QString> FakeDialogs::OpenFile(QWidget*, const FileDialogRequest& request) {
    // Recorded before the answer is looked up, so a request stays on record even when it was
    // cancelled or had no answer.
    openRequests.push_back(request);
    return takeText(Kind::Open, QStringLiteral("filter ") + Quoted(request.filter));
}

std::optional<QStringList> FakeDialogs::OpenFiles(QWidget*, const FileDialogRequest& request) {
    openManyRequests.push_back(request);
    // Uses take directly, since takeText would hand back only the first path.
    const std::optional<Answer> answer =
        take(Kind::OpenMany,
             unansweredDialog(Kind::OpenMany, QStringLiteral("filter ") + Quoted(request.filter)));
    if (!answer || !answer->accepted) {
        return std::nullopt;
    }
    return answer->texts;
}

std::optional<QString> FakeDialogs::SaveFile(QWidget*, const FileDialogRequest& request) {
    saveRequests.push_back(request);
    return takeText(Kind::Save, QStringLiteral("proposed name ") + Quoted(request.proposedName));
}

std::optional<QString> FakeDialogs::PickFolder(QWidget*, const QString& title) {
    folderTitles.push_back(title);
    return takeText(Kind::Folder, QStringLiteral("title ") + Quoted(title));
}

std::optional<QString> FakeDialogs::InputText(QWidget*, const QString& prompt,
                                              const QString& title, const QString& initialText) {
    // The initial text is only recorded. It is not returned by default, so a test that accepts it
    // must queue the same text.
    inputs.push_back({prompt, title, initialText});
    return takeText(Kind::Input, QStringLiteral("prompt ") + Quoted(prompt));
}
