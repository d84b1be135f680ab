#pragma once
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <array>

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

// The DMA argument an install passes when the tool needs one and the job chose "Tool default":
// default_dma of the bytes of the tool's hdl_dump.conf when it holds a valid mode, else *u4.
QString DefaultDmaFromConf(QByteArrayView confBytes);
