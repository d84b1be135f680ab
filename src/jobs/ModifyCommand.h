// The one "modify" command that changes an installed game in place, in the form the tool's
// generation reads.
#pragma once

#include "tool/ToolCapabilities.h"

#include <QString>
#include <QStringList>

// What the edit dialog shows of a game. flags holds one bit per compatibility mode (bit n-1 is
// mode n); dma is the tool's argument ("*u4"), "" where the generation has none.
struct GameSettings {
    QString name;
    int flags = 0;
    QString dma;
    bool hidden = false;
};

struct ModifyPlan {
    QString refusal;      // why the change is not sent to the tool; "" when it may be
    QStringList argv;     // "modify", target, game, then the changed values; empty: nothing to do
    bool nothingChanged() const { return refusal.isEmpty() && argv.isEmpty(); }
};

// The change from before to after as one modify of the game addressed by game (its listed title,
// or its partition id where two listed games share the title) on target. otherNames are the titles
// of the other listed games. Refused, with the user's message: an empty name, one over 64 bytes,
// one that another game has, one that the tool would read as flags, DMA or a switch, and a change
// of capitals only. Values a generation lacks (DMA on old builds, hide before current ones) are
// never sent: older builds would take them as the new name.
ModifyPlan PlanModify(ToolBuild generation, const QString& target, const QString& game,
                      const GameSettings& before, const GameSettings& after,
                      const QStringList& otherNames);

// "+1+3" for modes 1 and 3, "+0" for none: the form every generation reads as flags.
QString ModifyFlagsArgument(int flags);
