#pragma once
#include <QString>

// The text unchanged unless it holds a blank, a tab or a double quote; then the text quoted so
// that SplitCommandLine gives it back as exactly one word. Empty text stays empty.
QString QuoteIfSpaced(const QString& text);
// The text always quoted the same way as QuoteIfSpaced quotes it (empty text gives "").
QString QuoteAlways(const QString& text);
