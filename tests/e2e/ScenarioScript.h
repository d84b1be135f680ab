#pragma once
#include "support/QuotedText.h"

#include <QList>
#include <QString>
#include <optional>

// One word of a step: a bare word, or a quoted text with its escapes resolved. A quoted word
// never acts as a keyword, so "cancel" in quotes is a path and cancel bare is a cancel.
struct Token {
    QString text;
    bool quoted = false;
};

// One step of a scenario file.
struct Step {
    int line = 0;
    QString keyword;
    QList<Token> args;
    // The line's text after the keyword, as written (for steps that take a raw line).
    QString raw;
    // The whole step line as written, for failure reports.
    QString source;
    // The text of a "<<MARK" block that follows the step line, every line ended by LF.
    std::optional<QString> block;
};

struct ParsedScript {
    QList<Step> steps;
    // Set when the file cannot be read as a scenario; nothing is run then.
    int errorLine = 0;
    QString error;
};

// Splits a scenario text into steps: comments and blank lines dropped, words split, quoted
// texts unescaped, "<<MARK" blocks gathered.
ParsedScript ParseScript(const QString& text);

// Splits one line into words; false with a reason when a quote is not closed or an escape is
// unknown.
bool SplitWords(const QString& line, QList<Token>& words, QString& error);
