#pragma once
#include <QString>

// The disk list of the format tool as the interpreter fills it; the settings window shows it.
class FormatDiskList {
public:
    // Adds one disk entry and selects the first entry of the list.
    virtual void AddFormatDisk(const QString& entry) = 0;

protected:
    ~FormatDiskList() = default;
};
