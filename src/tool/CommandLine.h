#pragma once
#include <QString>
#include <QStringList>

// Splits one command-line text into argv by the Windows (MSVCRT) rules that QuoteIfSpaced
// targets; the first word (the program) follows the same rules as the others.
QStringList SplitCommandLine(const QString& commandLine);
