#include "support/FakeDialogs.h"

#include <gtest/gtest.h>

namespace {
std::optional<QString> take(std::deque<FakeDialogs::Answer>& queue, const char* what,
                            const QString& detail) {
    if (queue.empty()) {
        ADD_FAILURE() << "unexpected " << what << " (no answer queued): " << detail.toStdString();
        return std::nullopt;
    }
    const FakeDialogs::Answer answer = queue.front();
    queue.pop_front();
    if (!answer.accepted) {
        return std::nullopt;
    }
    return answer.text;
}
} // namespace

FakeDialogs::FakeDialogs() { SetDialogs(this); }

FakeDialogs::Answer FakeDialogs::pack(const std::optional<QString>& value) {
    Answer answer;
    if (value.has_value()) {
        answer.accepted = true;
        answer.text = value.value();
    }
    return answer;
}

void FakeDialogs::QueueOpenFile(const std::optional<QString>& path) {
    openAnswers.push_back(pack(path));
}

void FakeDialogs::QueueSaveFile(const std::optional<QString>& path) {
    saveAnswers.push_back(pack(path));
}

void FakeDialogs::QueueFolder(const std::optional<QString>& path) {
    folderAnswers.push_back(pack(path));
}

void FakeDialogs::QueueInput(const std::optional<QString>& text) {
    inputAnswers.push_back(pack(text));
}

FakeDialogs::~FakeDialogs() { SetDialogs(nullptr); }

std::vector<QString> FakeDialogs::Texts() const {
    std::vector<QString> texts;
    for (const auto& m : messages) {
        texts.push_back(m.text);
    }
    return texts;
}

MsgAnswer FakeDialogs::Message(QWidget*, MsgIcon icon, MsgButtons buttons, const QString& text,
                               const QString& title) {
    if (beforeMessage) {
        beforeMessage();
    }
    messages.push_back({icon, buttons, text, title});
    if (!answers.empty()) {
        const MsgAnswer answer = answers.front();
        answers.pop_front();
        return answer;
    }
    if (buttons == MsgButtons::YesNo) {
        ADD_FAILURE() << "unexpected Yes/No box (no answer queued): " << text.toStdString();
        return MsgAnswer::No;
    }
    if (buttons == MsgButtons::OkCancel) {
        ADD_FAILURE() << "unexpected OK/Cancel box (no answer queued): " << text.toStdString();
        return MsgAnswer::Cancel;
    }
    return MsgAnswer::Ok;
}

std::optional<QString> FakeDialogs::OpenFile(QWidget*, const FileDialogRequest& request) {
    openRequests.push_back(request);
    return take(openAnswers, "open-file dialog", request.filter);
}

std::optional<QStringList> FakeDialogs::OpenFiles(QWidget*, const FileDialogRequest& request) {
    openManyRequests.push_back(request);
    if (openManyAnswers.empty()) {
        ADD_FAILURE() << "unexpected multiple-file dialog (no answer queued): "
                      << request.filter.toStdString();
        return std::nullopt;
    }
    const ManyAnswer answer = openManyAnswers.front();
    openManyAnswers.pop_front();
    if (!answer.accepted) {
        return std::nullopt;
    }
    return answer.files;
}

void FakeDialogs::QueueOpenFiles(const std::optional<QStringList>& paths) {
    openManyAnswers.push_back({paths.has_value(), paths.value_or(QStringList())});
}

std::optional<QString> FakeDialogs::SaveFile(QWidget*, const FileDialogRequest& request) {
    saveRequests.push_back(request);
    return take(saveAnswers, "save-file dialog", request.proposedName);
}

std::optional<QString> FakeDialogs::PickFolder(QWidget*, const QString& title) {
    folderTitles.push_back(title);
    return take(folderAnswers, "folder dialog", title);
}

std::optional<QString> FakeDialogs::InputText(QWidget*, const QString& prompt,
                                              const QString& title, const QString& initialText) {
    inputs.push_back({prompt, title, initialText});
    return take(inputAnswers, "input prompt", prompt);
}
