#include "jobs/ModifyCommand.h"

#include "jobs/InstallChecks.h"

namespace {

QString nameRefusal(const GameSettings& before, const QString& name,
                    const QStringList& otherNames) {
    if (name.isEmpty()) {
        return QStringLiteral("Please enter a name for the game.");
    }
    // The same limit, counted the same way, as for a name given at install time.
    if (const QString tooLong = GameNameLengthProblem(name); !tooLong.isEmpty()) {
        return tooLong;
    }
    // The current build tells its options apart by their first characters, whatever their place.
    for (const char* start : {"+", "*", "-", "0x"}) {
        if (name.startsWith(QLatin1String(start))) {
            return QStringLiteral("A name may not begin with +, *, - or 0x.");
        }
    }
    if (name != before.name && name.compare(before.name, Qt::CaseInsensitive) == 0) {
        // The current build refuses it; older ones report success and leave the name as it was.
        return QStringLiteral("hdl_dump cannot change only the capitals of a name: rename it to "
                              "something else first.");
    }
    for (const QString& other : otherNames) {
        if (name.compare(other, Qt::CaseInsensitive) == 0) {
            return QStringLiteral("Another game on this disk is already called %1.").arg(name);
        }
    }
    return {};
}

} // namespace

QString ModifyFlagsArgument(int flags) {
    QString text;
    for (int mode = 1; mode <= 8; ++mode) {
        if (flags & (1 << (mode - 1))) {
            text += QLatin1Char('+') + QString::number(mode);
        }
    }
    return text.isEmpty() ? QStringLiteral("+0") : text;
}

ModifyPlan PlanModify(ToolBuild generation, const QString& target, const QString& game,
                      const GameSettings& before, const GameSettings& after,
                      const QStringList& otherNames) {
    ModifyPlan plan;
    const bool renamed = after.name != before.name;
    if (renamed) {
        plan.refusal = nameRefusal(before, after.name, otherNames);
        if (!plan.refusal.isEmpty()) {
            return plan;
        }
    }
    const bool hasDma = generation != ToolBuild::Old;
    const bool hasHide = generation == ToolBuild::Current || generation == ToolBuild::NotFound;

    // Name, flags, DMA is the order the 2013-2020 builds need; the current one reads any order
    // and old builds read name then flags.
    QStringList values;
    if (renamed) {
        values << after.name;
    }
    if ((after.flags & 0xff) != (before.flags & 0xff)) {
        values << ModifyFlagsArgument(after.flags & 0xff);
    }
    if (hasDma && !after.dma.isEmpty() && after.dma != before.dma) {
        values << after.dma;
    }
    if (hasHide && after.hidden != before.hidden) {
        values << (after.hidden ? QStringLiteral("-hide") : QStringLiteral("-unhide"));
    }
    if (values.isEmpty()) {
        return plan;
    }
    plan.argv << QStringLiteral("modify") << target << game << values;
    return plan;
}
