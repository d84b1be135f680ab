#pragma once
#include "tool/ToolSession.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

class frmMain;
class Interpreter;

// Shows the tool session's runs in the "HDL_Dump Activity" pane and hands every chunk to the
// interpreter. The pane is written only while it is open, once per burst of chunks and at most
// once per pace interval while chunks keep coming; a hidden pane (or one not built yet) keeps the
// last command and chunk and shows them when it opens. When a run ends, the pane shows its last
// chunk at once.
class ActivityPane : public QObject {
    Q_OBJECT
public:
    ActivityPane(frmMain& main, ToolSession& session, Interpreter& interpreter);

    // Writes the kept chunk into the pane when it is open and something new arrived.
    void Refresh();

    // The shortest time between two writes while output streams in: about as often as a screen
    // can usefully change, far less often than a flooding tool delivers reads.
    static constexpr int kPaceMs = 40;

private:
    void commandStarted(const QString& text);
    void chunk(const QString& text);
    void ended(const ToolResult& result);
    void notice(ToolSession::Notice icon, const QString& text);
    bool paneOpen() const;

    frmMain& f;
    Interpreter& interpret;
    QString lastCommand;
    QString lastChunk;
    bool stale = false;
    QTimer paced;
    QElapsedTimer sinceWrite;
};
