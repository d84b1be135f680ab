/*
 * Answers dialog calls from a queue instead of showing windows. Each call first records what was
 * asked, then removes the oldest queued answer of its kind, so different kinds may be queued in
 * any order relative to each other. Answers must be queued before the dialog opens, because a call
 * that finds none reports a failure and returns a cancel or No straight away.
 */
#include "ScriptedDialogs.h"

#include "ScenarioScript.h"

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
    return QStringLiteral("?");
}

ScriptedDialogs::ScriptedDialogs(std::function<void(const QString&)> failure)
    : fail(std::move(failure)) {}

// The pointer refers into requests, so use it before another dialog appends to that list.
const ScriptedDialogs::Request* ScriptedDialogs::Last(const QString& kind) const {
    for (qsizetype i = requests.size() - 1; i >= 0; --i) {
        if (requests.at(i).kind == kind) {
            return &requests.at(i);
        }
    }
    return nullptr;
}

// Returns nullopt both for a queued cancel and for a missing answer; only the missing one calls
// fail. With open A, input X, open B queued, an input request takes X and leaves A and B in order.
std::optional<QString> ScriptedDialogs::take(const QString& kind, const QString& what) {
    for (auto it = answers.begin(); it != answers.end(); ++it) {
        if (it->kind == kind) {
            // Copied because erase destroys the element that the iterator refers to.
            const Answer answer = *it;
            answers.erase(it);
            if (!answer.accepted) {
                return std::nullopt;
            }
            return answer.text;
        }
    }
    fail(QStringLiteral("a ") + kind +
         QStringLiteral(" dialog opened that no answer was queued for (") + what +
         QStringLiteral(")"));
    return std::nullopt;
}

MsgAnswer ScriptedDialogs::Message(QWidget*, MsgIcon icon, MsgButtons buttons, const QString& text,
                                   const QString& title) {
    messages.append({icon, buttons, text, title, currentLine});
    // A box with only an Ok button needs no queued answer and uses none up, so the scenario can
    // check it later through messages.
    if (buttons == MsgButtons::Ok) {
        return MsgAnswer::Ok;
    }
    // Searches here rather than through take, since the result is a button and not a text.
    for (auto it = answers.begin(); it != answers.end(); ++it) {
        if (it->kind == QLatin1String("message")) {
            const MsgAnswer button = it->button;
            answers.erase(it);
            return button;
        }
    }
    fail(QStringLiteral("a Yes/No box opened that no answer was queued for: ") + IconName(icon) +
         QLatin1Char(' ') + Quoted(text));
    return MsgAnswer::No;
}

std::optional<QString> ScriptedDialogs::OpenFile(QWidget*, const FileDialogRequest& request) {
    // Recorded before the answer is looked up, so Last finds the request even if it ends up
    // cancelled.
    requests.append({QStringLiteral("open"), request, {}, request.title, {}});
    return take(QStringLiteral("open"), QStringLiteral("filter ") + Quoted(request.filter));
}

std::optional<QString> ScriptedDialogs::SaveFile(QWidget*, const FileDialogRequest& request) {
    requests.append({QStringLiteral("save"), request, {}, request.title, {}});
    return take(QStringLiteral("save"),
                QStringLiteral("proposed name ") + Quoted(request.proposedName));
}

std::optional<QString> ScriptedDialogs::PickFolder(QWidget*, const QString& title) {
    // A folder request has no file details, so that field keeps its defaults.
    requests.append({QStringLiteral("folder"), {}, {}, title, {}});
    return take(QStringLiteral("folder"), QStringLiteral("title ") + Quoted(title));
}

std::optional<QString> ScriptedDialogs::InputText(QWidget*, const QString& prompt,
                                                  const QString& title,
                                                  const QString& initialText) {
    requests.append({QStringLiteral("input"), {}, prompt, title, initialText});
    return take(QStringLiteral("input"), QStringLiteral("prompt ") + Quoted(prompt));
}
