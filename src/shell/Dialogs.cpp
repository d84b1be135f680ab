/*
 * Asks the user things: messages, file and folder choices, and a line of text. Callers reach the
 * Dialogs interface through dialogs(), which gives Qt's own windows unless SetDialogs has put a
 * replacement in place; ShowMessage and ChooseNewFile take the same way, so a replacement answers
 * them too. The calls return only when the user has answered, yet events go on being handled
 * meanwhile, so a caller's state can change during the wait. A choice that was cancelled comes
 * back as an empty optional.
 */
#include "shell/Dialogs.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QStringList>

namespace {
// Opens the dialog window-modal with open() and returns its result once it is closed; the
// program's other windows (a job run's status window) go on meanwhile.
int OpenAndWait(QDialog& dialog) {
    dialog.setWindowModality(Qt::WindowModal);
    QEventLoop loop;
    // finished is emitted for accepting, rejecting and closing alike, so each of them ends the
    // loop. It is connected before open() because a quit() that came before exec() would be lost
    // and the wait would not end.
    QObject::connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
    dialog.open();
    loop.exec();
    return dialog.result();
}

// The dialogs are locals of each call, so the answer is read from them after the wait and before
// the function returns.
class QtDialogs final : public Dialogs {
public:
    MsgAnswer Message(QWidget* parent, MsgIcon icon, MsgButtons buttons, const QString& text,
                      const QString& title) override {
        QMessageBox box(parent);
        box.setWindowTitle(title);
        box.setText(text);
        switch (icon) {
        case MsgIcon::Critical:
            box.setIcon(QMessageBox::Critical);
            break;
        case MsgIcon::Warning:
            box.setIcon(QMessageBox::Warning);
            break;
        case MsgIcon::Information:
            box.setIcon(QMessageBox::Information);
            break;
        case MsgIcon::Question:
            box.setIcon(QMessageBox::Question);
            break;
        }
        if (buttons == MsgButtons::YesNo) {
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            // Enter presses the default button, so it answers Yes here and Ok below.
            box.setDefaultButton(QMessageBox::Yes);
        } else if (buttons == MsgButtons::OkCancel) {
            box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            box.setDefaultButton(QMessageBox::Ok);
        } else {
            box.setStandardButtons(QMessageBox::Ok);
        }
        OpenAndWait(box);
        const int pressed = box.standardButton(box.clickedButton());
        if (buttons == MsgButtons::YesNo) {
            // Whatever isn't Yes counts as No, also when the box is closed without pressing a
            // button; the Ok and Cancel pair below works alike.
            return pressed == QMessageBox::Yes ? MsgAnswer::Yes : MsgAnswer::No;
        }
        if (buttons == MsgButtons::OkCancel) {
            return pressed == QMessageBox::Ok ? MsgAnswer::Ok : MsgAnswer::Cancel;
        }
        return MsgAnswer::Ok;
    }

    std::optional<QString> OpenFile(QWidget* parent, const FileDialogRequest& request) override {
        QFileDialog dialog(parent, request.title, request.initialDirectory,
                           QtFilterFromPipeFilter(request.filter));
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        if (request.showHidden) {
            // Adds hidden entries to the dialog's present filter instead of replacing it, so files
            // and folders stay listed.
            dialog.setFilter(dialog.filter() | QDir::Hidden);
        }
        return run(dialog, request);
    }

    std::optional<QStringList> OpenFiles(QWidget* parent,
                                         const FileDialogRequest& request) override {
        // Takes the title, start folder and filter from the request, and doesn't go through run().
        // A list that is returned holds at least one file.
        QFileDialog dialog(parent, request.title, request.initialDirectory,
                           QtFilterFromPipeFilter(request.filter));
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFiles);
        if (OpenAndWait(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
            return std::nullopt;
        }
        return dialog.selectedFiles();
    }
    std::optional<QString> SaveFile(QWidget* parent, const FileDialogRequest& request) override {
        QFileDialog dialog(parent, request.title, request.initialDirectory,
                           QtFilterFromPipeFilter(request.filter));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // The option is a negative one, so the flag is inverted: with offerReplace false, the
        // dialog accepts an existing name without asking and the caller has to deal with it.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.offerReplace);
        return run(dialog, request);
    }

    std::optional<QString> PickFolder(QWidget* parent, const QString& title) override {
        // Qt reports a cancelled choice as an empty string, which becomes the empty optional used
        // by the other calls.
        const QString folder = QFileDialog::getExistingDirectory(parent, title);
        if (folder.isEmpty()) {
            return std::nullopt;
        }
        return folder;
    }

    std::optional<QString> InputText(QWidget* parent, const QString& prompt, const QString& title,
                                     const QString& initialText) override {
        bool ok = false;
        const QString text =
            QInputDialog::getText(parent, title, prompt, QLineEdit::Normal, initialText, &ok);
        // ok tells a cancelled prompt from an accepted empty one, so the text returned may be
        // empty.
        if (!ok) {
            return std::nullopt;
        }
        return text;
    }

private:
    static std::optional<QString> run(QFileDialog& dialog, const FileDialogRequest& request) {
        QString suffix = request.defaultExtension;
        // Reduces "*.iso" or ".iso" to "iso", the form the suffix is set in. "*." has to go first:
        // removing the dot alone would leave "*iso". Qt appends the suffix to a name typed without
        // one.
        suffix.remove(QLatin1String("*."));
        suffix.remove(QLatin1Char('.'));
        dialog.setDefaultSuffix(suffix);
        if (!request.proposedName.isEmpty()) {
            dialog.selectFile(request.proposedName);
        }
        if (OpenAndWait(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
            return std::nullopt;
        }
        return dialog.selectedFiles().constFirst();
    }
};

// Returns a reference to the pointer itself, so SetDialogs can assign through it. Null stands for
// Qt's own dialogs.
Dialogs*& replacementDialogs() {
    static Dialogs* replacement = nullptr;
    return replacement;
}
} // namespace

Dialogs& dialogs() {
    static QtDialogs qtDialogs;
    return replacementDialogs() ? *replacementDialogs() : qtDialogs;
}

// The replacement isn't owned: it must outlive its use here, and nullptr brings Qt's dialogs back.
void SetDialogs(Dialogs* replacement) { replacementDialogs() = replacement; }

QString ProgramTitle() { return QStringLiteral("PS2 Deck"); }

MsgAnswer ShowMessage(QWidget* parent, MsgIcon icon, const QString& text, MsgButtons buttons) {
    return dialogs().Message(parent, icon, buttons, text, ProgramTitle());
}

// Asks again until the name is free or the user cancels. The request is a copy, so the changes
// made to it between rounds don't reach the caller.
std::optional<QString> ChooseNewFile(QWidget* parent, FileDialogRequest request) {
    // The dialog's own overwrite question is switched off, since a yes to it would be refused by
    // the check below anyway.
    request.offerReplace = false;
    for (;;) {
        std::optional<QString> chosen = dialogs().SaveFile(parent, request);
        if (!chosen || chosen->isEmpty()) {
            return chosen;
        }
        const QFileInfo info(*chosen);
        // A dangling link counts too: the tool's exclusive create fails on it as well.
        if (!info.exists() && !info.isSymLink()) {
            return chosen;
        }
        ShowMessage(parent, MsgIcon::Warning,
                    info.fileName() + QStringLiteral(" already exists. hdl_dump does not "
                                                     "overwrite files: choose another name."));
        // The next round opens in the folder the user had gone to, not in the one first asked for.
        request.initialDirectory = info.absolutePath();
    }
}

// Turns description and pattern pairs parted by "|" into Qt's form: "Images
// (*.iso;*.bin)|*.iso;*.bin|All files|*.*" becomes "Images (*.iso *.bin);;All files (*.*)". Empty
// parts are skipped before pairing, so neither half of a pair may be left empty.
QString QtFilterFromPipeFilter(const QString& pipeFilter) {
    const QStringList parts = pipeFilter.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    QStringList filters;
    // The bound i + 1 leaves out a last description that has no pattern after it.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts.at(i + 1);
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // The description usually repeats the pattern; Qt reads the pattern from the brackets.
        filters << parts.at(i).section(QLatin1Char('('), 0, 0).trimmed() + QStringLiteral(" (") +
                       patterns + QLatin1Char(')');
    }
    return filters.join(QStringLiteral(";;"));
}
