#pragma once
#include "tool/ToolSession.h"

#include <QObject>
#include <QString>

class frmMain;
class Interpreter;

// Shows the tool session's runs in the "HDL_Dump Activity" pane and hands every chunk to the
// interpreter. The pane is written only while it is open, once per burst of chunks; a hidden
// pane keeps the last chunk and shows it when it opens.
class ActivityPane : public QObject {
    Q_OBJECT
public:
    ActivityPane(frmMain& main, ToolSession& session, Interpreter& interpreter);

    // Writes the kept chunk into the pane when it is open and something new arrived.
    void Refresh();

private:
    void commandStarted(const QString& text);
    void chunk(const QString& text);
    void ended(const ToolResult& result);
    void notice(ToolSession::Notice icon, const QString& text);
    bool paneOpen() const;

    frmMain& f;
    Interpreter& interpret;
    QString lastChunk;
    bool stale = false;
    bool refreshQueued = false;
};
