#include "shell/Main.h"

#include "interpret/TextRules.h"
#include "chd/UnpackedImages.h"
#include "jobs/ChdImages.h"
#include "jobs/JobList.h"
#include "shell/GuiSettings.h"
#include "shell/Twips.h"
#include "shell/frmMain.h"
#include "tool/ToolGeneration.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QTreeWidget>
#include <array>

namespace {
constexpr std::array<int, 5> kGameColumns{1265, 1070, 720, 540, 690};
constexpr std::array<int, 8> kJobColumns{1000, 1125, 1100, 1375, 1700, 1200, 900, 1000};

// A stored coordinate that is not a plain number leaves the platform's place.
bool readCoordinate(const QString& text, int& twips) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (ok) {
        twips = value;
    }
    return ok;
}
} // namespace

frmMain* Main() {
    auto* main = new frmMain();
    main->LoadSettingsWindow();
    main->SetHeightTwips(frmMain::kHeightCompact);
    main->fmJob->move(TwipsToPixels(120), 0);

    const QString xpos = ReadSetting(QStringLiteral("xpos"));
    if (!xpos.isEmpty()) {
        int left = 0;
        int top = 0;
        if (readCoordinate(xpos, left) && readCoordinate(ReadSetting(QStringLiteral("ypos")), top)) {
            main->MoveToTwips(left, top);
        }
    }

    const QString ip = ReadSetting(QStringLiteral("IP"));
    main->txtIP->setText(ip.isEmpty() ? QStringLiteral("192.168.1.10") : ip);

    const qint64 viewOutput =
        interpret::RoundHalfEven(interpret::NumericValue(ReadSetting(QStringLiteral("ViewOutput"))));
    main->chkOutput->setChecked(viewOutput == 1);

    // The size the user gave the window; the smallest form where none was kept.
    int width = 0;
    int height = 0;
    if (readCoordinate(ReadSetting(QStringLiteral("width")), width) &&
        readCoordinate(ReadSetting(QStringLiteral("height")), height)) {
        main->ResizeTwips(width, height);
    }

    for (std::size_t i = 0; i < kGameColumns.size(); ++i) {
        main->lstHD->setColumnWidth(static_cast<int>(i), TwipsToPixels(kGameColumns[i]));
    }
    for (std::size_t i = 0; i < kJobColumns.size(); ++i) {
        main->lstJob->setColumnWidth(static_cast<int>(i), TwipsToPixels(kJobColumns[i]));
    }
    main->show();
    main->Jobs->LoadSavedQueue();
    // What a run that did not end normally left of its unpacked CHDs.
    chd::RemoveOldUnpacked(ChdUnpackFolder());
    // After the window is up, so the start does not wait for the tool.
    toolGeneration().StartIfChanged();
    return main;
}
