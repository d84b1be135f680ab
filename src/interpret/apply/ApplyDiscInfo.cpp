/*
 * Answers false for any text and leaves the form untouched.
 */
#include "interpret/apply/Interpreter.h"

bool ApplyDiscInfo(frmMain&, const QString&) { return false; }
