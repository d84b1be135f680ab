// Feeds arbitrary texts to the command-line split, alone and as words quoted for it, and checks
// that every quoted word comes back exactly as it went in.
#include "FuzzCheck.h"

#include "tool/QuoteIfSpaced.h"
#include "tool/CommandLine.h"

#include <QStringList>

namespace {

bool IsSeparator(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// Without quotes and backslashes a command line is just words between blanks and tabs.
QStringList PlainWords(const QString& text) {
    QStringList words;
    QString word;
    for (const QChar c : text) {
        if (IsSeparator(c)) {
            if (!word.isEmpty()) {
                words.append(word);
            }
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.isEmpty()) {
        words.append(word);
    }
    return words;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = FuzzText(data, size);
    const QStringList split = SplitCommandLine(text);
    if (!text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\\'))) {
        FUZZ_CHECK(split == PlainWords(text));
    }

    // One argument, whatever it holds.
    if (!text.isEmpty()) {
        FUZZ_CHECK(SplitCommandLine(QuoteIfSpaced(text)) == QStringList{text});
    } else {
        FUZZ_CHECK(QuoteIfSpaced(text).isEmpty());
    }
    FUZZ_CHECK(SplitCommandLine(QuoteAlways(text)) == QStringList{text});

    // Several arguments: the input's lines are the words of one command line, as the job
    // builders join them. An empty word can only travel quoted.
    const QStringList words = text.split(QLatin1Char('\n'));
    QString commandLine;
    QString tabbed;
    for (const QString& word : words) {
        const QString quoted = word.isEmpty() ? QuoteAlways(word) : QuoteIfSpaced(word);
        commandLine += (commandLine.isEmpty() ? QString() : QStringLiteral(" ")) + quoted;
        tabbed += QStringLiteral(" \t ") + QuoteAlways(word);
    }
    FUZZ_CHECK(SplitCommandLine(commandLine) == words);
    FUZZ_CHECK(SplitCommandLine(tabbed) == words);
    return 0;
}
