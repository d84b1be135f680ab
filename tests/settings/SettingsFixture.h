#pragma once
#include "settings/frmSettings.h"
#include "shell/frmMain.h"
#include "support/AppFixture.h"

#include <QStringList>
#include <QTabBar>
#include <QTest>

// A started program whose settings window is opened through "Settings & Tools".
class SettingsFixture : public AppFixture {
protected:
    // The hdl_dump.conf the quiet configuration names.
    QString ConfPath() const { return Path(QStringLiteral("hdl_dump.conf")); }

    // A config.cfg that keeps the windows in the normal order and names ConfPath(), plus extra
    // "key=value" lines; an empty hdl_dump.conf is put there so the load finds it.
    void WriteQuietSetup(const QStringList& extra = {}) {
        WriteConfig(
            QStringList{QStringLiteral("StayOnTop=0"), QStringLiteral("hdl_config=") + ConfPath()} +
            extra);
        WriteFile(QStringLiteral("hdl_dump.conf"), QByteArray());
    }

    // Starts the program and opens the settings window with the main window's button.
    frmSettings* StartAndOpen() {
        main = StartMain();
        return Open();
    }

    frmSettings* Open() {
        Click(main, "cmdSettings");
        frmSettings* settings = LoadedSettings(main);
        EXPECT_NE(settings, nullptr);
        if (settings) {
            EXPECT_TRUE(settings->isVisible());
        }
        return settings;
    }

    // Clicks the tab with this caption.
    static void SelectTab(frmSettings* settings, const QString& caption) {
        QTabBar* tabs = settings->TabStrip2;
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->tabText(i) == caption) {
                QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(i).center());
                ASSERT_EQ(tabs->currentIndex(), i);
                return;
            }
        }
        FAIL() << "no tab " << caption.toStdString();
    }

    // Replaces a text box's text by typing.
    static void Type(QWidget* box, const QString& text) {
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, text);
    }

    // "Save and Exit"; the window is gone from the main window afterwards.
    void SaveAndExit(frmSettings* settings) {
        Click(settings, "cmdExit");
        EXPECT_EQ(LoadedSettings(main), nullptr);
    }

    frmMain* main = nullptr;
};
