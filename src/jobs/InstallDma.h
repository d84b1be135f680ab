#pragma once
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

// One entry of the install panel's DMA choice: its caption and the argument it gives the tool
// ("" for "Tool default", which passes none unless the tool needs one).
struct DmaChoice {
    const char* caption;
    const char* argument;
};

// "Tool default", "UDMA 0" ... "UDMA 4", "MDMA 0" ... "MDMA 2", in that order.
const std::array<DmaChoice, 9>& DmaChoices();

// True for a DMA mode the tool knows: *u0 to *u4, *m0 to *m2.
bool IsValidDma(const QString& argument);

// The value of a key in a file that hdl_dump reads (its own hdl_dump.conf or its disc database),
// read the way the tool reads it: leading blanks skipped, a quoted key or value ends at its next
// unescaped quote (escapes \\ \" \n \r \t), an unquoted key at "=" and an unquoted value at the
// end of the line, both trimmed; keys compared exactly; the last line of a key wins.
std::optional<QString> ReadToolConfValue(const QString& text, const QString& key);

// The DMA argument an install passes when the tool needs one and the job chose "Tool default":
// default_dma of the tool's hdl_dump.conf when it holds a valid mode, else *u4.
QString DefaultDmaFromConf(const QString& confText);
