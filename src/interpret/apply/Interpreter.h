#pragma once
#include <QString>

class frmMain;
namespace interpret {
struct QueryResult;
}

// Reads every chunk of tool output into the windows according to the awaiting flags, in the
// fixed order of the branches. Listings ("query", "hdl_toc") are read once, from the whole
// output, when their command has ended: a listing longer than one chunk is then read whole.
class Interpreter {
public:
    explicit Interpreter(frmMain& main);

    // One chunk as it arrives: connection lost, job progress, disc info.
    void InterpretToolOutput(const QString& chunk);
    // The whole output of a command that has ended: drive lists, format list, TOC.
    void CommandEnded(const QString& wholeOutput);

private:
    frmMain& f;
};

// The branches, each a pure parse (interpret/) followed by writing the result into widgets.
// Each returns true when it ends the interpretation of its text.
bool ApplyDriveQuery(frmMain& f, const QString& wholeOutput);
void ApplyFormatQuery(frmMain& f, const QString& wholeOutput);
// The same two branches fed with the lists of discovered devices (Linux has no "query").
bool ApplyDriveQuery(frmMain& f, const interpret::QueryResult& result);
void ApplyFormatQuery(frmMain& f, const interpret::QueryResult& result);
void ApplyToc(frmMain& f, const QString& wholeOutput);
bool ApplyJobProgress(frmMain& f, const QString& chunk);
bool ApplyDiscInfo(frmMain& f, const QString& chunk);
