/*
 * Returns false whatever the text, without changing the form.
 */
#include "interpret/apply/Interpreter.h"

bool ApplyJobProgress(frmMain&, const QString&) { return false; }
