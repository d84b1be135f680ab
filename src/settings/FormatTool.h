#pragma once
#include <QObject>
#include <QString>

class ConnectionState;
class Interpreter;
class frmSettings;
class ToolSession;

// The "Tools" tab: lists the local disks that hdl_dump reports and initializes one of them.
class FormatTool : public QObject {
    Q_OBJECT
public:
    FormatTool(ToolSession& tool, Interpreter& interpreter, ConnectionState& link,
               frmSettings& settings);

    // "Refresh Drives": lists every local disk with its format state, then enables
    // "Format this Drive" only when a disk is listed. Returns once the listing is in.
    void cmdRefresh_Click();
    // "Format this Drive": after one confirmation runs "initialize" on the selected disk,
    // lists the disks again and selects the same place in the list.
    void cmdFormat_Click();

    // The confirmation's text for a list entry.
    static QString ConfirmationText(const QString& entry);
    // The confirmation's title.
    static QString ConfirmationTitle();

private:
    ToolSession& tool;
    Interpreter& interpreter;
    ConnectionState& link;
    frmSettings& s;
};
