#pragma once
#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

enum class MsgIcon { Critical, Warning, Information, Question };
enum class MsgButtons { Ok, YesNo, OkCancel };
enum class MsgAnswer { Ok, Yes, No, Cancel };

// One file dialog as the program describes it; the filter is in the "Text|*.ext|Text|*.ext|"
// form the program's texts use, turned into Qt's form only by the real dialogs.
struct FileDialogRequest {
    QString title;
    QString filter;
    QString defaultExtension;
    QString initialDirectory;
    QString proposedName;
    // False for files the tool creates itself: it never overwrites one, so the dialog must not
    // offer to replace it.
    bool offerReplace = true;
    // Lists hidden files too, such as the tool's own ~/.hdl_dump.conf.
    bool showHidden = false;
};

// Every modal box the program shows goes through here, so tests can script the answers.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    // A message box; returns the button pressed (Ok for an OK box).
    virtual MsgAnswer Message(QWidget* parent, MsgIcon icon, MsgButtons buttons,
                              const QString& text, const QString& title) = 0;
    // An open-file dialog; nullopt when cancelled.
    virtual std::optional<QString> OpenFile(QWidget* parent, const FileDialogRequest& request) = 0;
    // An open-file dialog that takes several files; nullopt when cancelled. Dialogs that know
    // only one file at a time answer with that one.
    virtual std::optional<QStringList> OpenFiles(QWidget* parent,
                                                 const FileDialogRequest& request) {
        const std::optional<QString> one = OpenFile(parent, request);
        if (!one) {
            return std::nullopt;
        }
        return QStringList{*one};
    }
    // A save-file dialog; nullopt when cancelled.
    virtual std::optional<QString> SaveFile(QWidget* parent, const FileDialogRequest& request) = 0;
    // A folder picker; nullopt when cancelled.
    virtual std::optional<QString> PickFolder(QWidget* parent, const QString& title) = 0;
    // A one-line input prompt; nullopt when cancelled.
    virtual std::optional<QString> InputText(QWidget* parent, const QString& prompt,
                                             const QString& title, const QString& initialText) = 0;
};

// The dialogs in use: Qt's own unless a test has put its fake in place.
Dialogs& dialogs();
// Replaces the dialogs (nullptr restores Qt's).
void SetDialogs(Dialogs* replacement);

// The program's title, used for every message box that names no other.
QString ProgramTitle();
// A message box titled with the program's title.
MsgAnswer ShowMessage(QWidget* parent, MsgIcon icon, const QString& text,
                      MsgButtons buttons = MsgButtons::Ok);
// A save dialog for a file that must not exist yet: an existing one is refused with a message
// and the dialog opens again in its folder. Nullopt when cancelled.
std::optional<QString> ChooseNewFile(QWidget* parent, FileDialogRequest request);
// Turns "ISO Files (*.iso)|*.iso|All Files (*.*)|*.*|" into Qt's ";;"-separated filter.
QString QtFilterFromPipeFilter(const QString& pipeFilter);
