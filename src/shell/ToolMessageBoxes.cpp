/*
 * Shows interpreter messages as boxes; every icon but Critical becomes Warning.
 */
#include "shell/ToolMessageBoxes.h"

#include "shell/Dialogs.h"

void ToolMessageBoxes::ShowToolMessage(Icon icon, const QString& text) {
    ShowMessage(&window, icon == Icon::Critical ? MsgIcon::Critical : MsgIcon::Warning, text);
}
