// Every caption of the main, settings, status and edit windows fits its control in the font the
// program uses, and no control's caption runs under a neighbour.
#include "jobs/frmStatus.h"
#include "panels/ConnectionPanel.h"
#include "panels/frmEditGame.h"
#include "settings/frmSettings.h"
#include "shell/Twips.h"
#include "shell/frmMain.h"
#include "support/AppFixture.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>

#include "shell/Controls.h"

namespace {

// The caption as it is drawn.
QString drawn(const QString& text) {
    return ShownCaption(text);
}

// The width is measured in the control's own font, since a window may give single controls a
// different one, and on the drawn text, so that characters which are not painted take no room.
int textWidth(const QWidget* w, const QString& text) {
    return QFontMetrics(w->font()).horizontalAdvance(drawn(text));
}

// The widget goes along with the request because a style may answer differently for each control.
// There is no style option, so the answer does not depend on a control's state.
int metric(const QWidget* w, QStyle::PixelMetric pm) { return w->style()->pixelMetric(pm, nullptr, w); }

// The room a control's caption takes, from the control's left edge, and its height.
QSize captionExtent(const QWidget* w) {
    // This is the height of one line, so a caption is measured as a single line of text.
    const int textHeight = QFontMetrics(w->font()).height();
    if (const auto* box = qobject_cast<const QCheckBox*>(w)) {
        // Indicator, gap and text lie side by side, so their widths add up while the taller of the
        // two sets the height. An indicator of 13, a gap of 6 and a text of 80 pixels need 99.
        return {metric(w, QStyle::PM_IndicatorWidth) + metric(w, QStyle::PM_CheckBoxLabelSpacing) +
                    textWidth(w, box->text()),
                qMax(textHeight, metric(w, QStyle::PM_IndicatorHeight))};
    }
    if (const auto* option = qobject_cast<const QRadioButton*>(w)) {
        return {metric(w, QStyle::PM_ExclusiveIndicatorWidth) +
                    metric(w, QStyle::PM_RadioButtonLabelSpacing) + textWidth(w, option->text()),
                qMax(textHeight, metric(w, QStyle::PM_ExclusiveIndicatorHeight))};
    }
    if (const auto* button = qobject_cast<const QPushButton*>(w)) {
        // The frame counts twice, for the left and right edges, while the style's margin is added
        // once. The height adds only the frame.
        const int chrome = metric(w, QStyle::PM_ButtonMargin) + 2 * metric(w, QStyle::PM_DefaultFrameWidth);
        return {textWidth(w, button->text()) + chrome, textHeight + 2 * metric(w, QStyle::PM_DefaultFrameWidth)};
    }
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
        const int frame = 2 * (label->frameWidth() + label->margin());
        return {textWidth(w, label->text()) + frame, textHeight + frame};
    }
    if (const auto* frame = qobject_cast<const QGroupBox*>(w)) {
        // The title sits indented from the frame's left edge and needs as much room at its end.
        return {textWidth(w, frame->title()) + 4 * metric(w, QStyle::PM_DefaultFrameWidth) + 16, textHeight};
    }
    // A default QSize is -1 by -1, so problems() never reports a control of another kind as too
    // small.
    return {};
}

// An empty result stands for "no caption": problems() then skips the size check and drawnRect()
// keeps the whole rectangle.
QString captionOf(const QWidget* w) {
    if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
        return button->text();
    }
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
        return label->text();
    }
    if (const auto* frame = qobject_cast<const QGroupBox*>(w)) {
        return frame->title();
    }
    return {};
}

// Where a control draws: a left-aligned caption takes only its own room; everything else its
// whole rectangle.
QRect drawnRect(const QWidget* w) {
    // The mask drops the vertical flags, which a label's alignment also carries and which would
    // defeat the comparison with AlignLeft. A framed label is left out because its border is
    // painted around the full rectangle.
    const bool leftCaption =
        qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w) ||
        (qobject_cast<const QLabel*>(w) &&
         (static_cast<const QLabel*>(w)->alignment() & Qt::AlignHorizontal_Mask) == Qt::AlignLeft &&
         static_cast<const QLabel*>(w)->frameShape() == QFrame::NoFrame);
    if (leftCaption && !captionOf(w).isEmpty()) {
        // The width is not limited to the control's own. A label 200 pixels wide with a 60 pixel
        // caption yields 60 and leaves the rest to a neighbour, while a caption of 230 yields 230
        // and can hit the control beside it.
        return QRect(w->geometry().topLeft(), QSize(captionExtent(w).width(), w->height()));
    }
    return w->geometry();
}

QString name(const QWidget* w) { return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName(); }

// Plain container widgets do not count, but problems() still compares the controls inside them.
// QFrame also brings in separator lines, and inherits() tests by class name, which needs no header
// for those classes.
bool isControl(const QWidget* w) {
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLabel*>(w) ||
           qobject_cast<const QGroupBox*>(w) || qobject_cast<const QFrame*>(w) ||
           qobject_cast<const QTabBar*>(w) || w->inherits("QLineEdit") ||
           w->inherits("QComboBox") || w->inherits("QProgressBar") ||
           w->inherits("QAbstractItemView");
}

// Pairs that lie on one another by design: the double separator line and a tab strip on its
// page's border.
bool meantToTouch(const QWidget* a, const QWidget* b) {
    const QStringList pair{a->objectName(), b->objectName()};
    const QList<QStringList> allowed{{QStringLiteral("lineInstall1"), QStringLiteral("lineInstall2")},
                                     {QStringLiteral("TabStrip2"), QStringLiteral("fmPage")}};
    for (const QStringList& p : allowed) {
        // Both names must be present, in either order, so the caller need not sort the pair and
        // one listed name alone excuses nothing.
        if (pair.contains(p[0]) && pair.contains(p[1])) {
            return true;
        }
    }
    return false;
}

// What does not fit in one window as it is shown now.
QStringList problems(QWidget* window) {
    // Each misfit becomes one message, so an empty list means that everything fits and a failed
    // comparison prints all of them at once. Captions are checked against their own controls
    // first, then siblings against each other.
    QStringList found;
    const QList<QWidget*> all = window->findChildren<QWidget*>();
    for (QWidget* w : all) {
        // Visibility is asked relative to the window, so controls in a hidden frame or tab page
        // are skipped. A view must therefore be switched to before it can be checked.
        if (!w->isVisibleTo(window) || captionOf(w).isEmpty()) {
            continue;
        }
        const QSize need = captionExtent(w);
        if (need.width() > w->width() || need.height() > w->height()) {
            found << QStringLiteral("%1 \"%2\" needs %3x%4, has %5x%6")
                         .arg(name(w), drawn(captionOf(w)))
                         .arg(need.width()).arg(need.height()).arg(w->width()).arg(w->height());
        }
    }
    // findChildren() returns only descendants, so the window itself is added as a parent. Only
    // siblings are compared because geometry() is relative to the parent.
    for (QWidget* parent : QList<QWidget*>{window} + all) {
        QList<QWidget*> children;
        for (QObject* o : parent->children()) {
            auto* w = qobject_cast<QWidget*>(o);
            // A child that is a window of its own has its geometry in screen coordinates, which
            // cannot be compared with its siblings'.
            if (w && !w->isWindow() && w->isVisibleTo(window) && isControl(w)) {
                children << w;
            }
        }
        for (qsizetype i = 0; i < children.size(); ++i) {
            // Starting after i takes each pair once and never a control with itself: three
            // children give 0-1, 0-2 and 1-2.
            for (qsizetype j = i + 1; j < children.size(); ++j) {
                QWidget* a = children[i];
                QWidget* b = children[j];
                if (meantToTouch(a, b)) {
                    continue;
                }
                // A bordered box may hold controls; only its own caption must stay clear.
                auto holds = [](QWidget* outer, QWidget* inner) {
                    // QLabel derives from QFrame and has to be excluded by name, or a label lying
                    // over a whole control would pass as its container. A control that sticks out
                    // of its box is not held and is still compared.
                    return outer->geometry().contains(inner->geometry()) &&
                           (qobject_cast<QFrame*>(outer) || qobject_cast<QGroupBox*>(outer)) &&
                           !qobject_cast<QLabel*>(outer);
                };
                if (holds(a, b) || holds(b, a)) {
                    continue;
                }
                QRect ra = drawnRect(a);
                QRect rb = drawnRect(b);
                auto captionRect = [](QWidget* w) {
                    auto* label = qobject_cast<QLabel*>(w);
                    if (!label || label->text().isEmpty() ||
                        (label->alignment() & Qt::AlignHorizontal_Mask) != Qt::AlignLeft) {
                        return w->geometry();
                    }
                    return QRect(w->geometry().topLeft(), QSize(captionExtent(w).width(), w->height()));
                };
                // This matters for a framed label, which drawnRect() leaves at full size. If it is
                // 300 pixels wide with a caption of 80, a button inside it at 200 is clear of the
                // text and is not reported. A centred or empty label keeps its full rectangle and
                // is.
                if (ra.contains(rb) && qobject_cast<QLabel*>(a)) {
                    ra = captionRect(a);
                } else if (rb.contains(ra) && qobject_cast<QLabel*>(b)) {
                    rb = captionRect(b);
                }
                // Controls that merely adjoin do not intersect: one at 0 with width 50 ends at
                // pixel 49, so a neighbour may start at 50.
                if (ra.intersects(rb)) {
                    found << QStringLiteral("%1 runs into %2").arg(name(a), name(b));
                }
            }
        }
    }
    return found;
}

class CaptionFitTest : public AppFixture {
protected:
    // Both files are in place before StartMain(), and the empty hdl_dump.conf lies at the path
    // that the configuration names.
    frmMain* StartQuiet() {
        WriteConfig({QStringLiteral("IP=127.0.0.1"), QStringLiteral("StayOnTop=0"),
                     QStringLiteral("hdl_config=") + Path(QStringLiteral("hdl_dump.conf"))});
        WriteFile(QStringLiteral("hdl_dump.conf"), QByteArray());
        return StartMain();
    }
};

TEST_F(CaptionFitTest, MainWindowInEveryView) {
    frmMain* w = StartQuiet();
    // The activity pane is opened first and stays open, so the checks of all three views include
    // it.
    Click(w, "chkOutput");
    EXPECT_EQ(problems(w), QStringList()) << "Install view";
    Click(w, "optBrowse");
    EXPECT_EQ(problems(w), QStringList()) << "Browse view";
    Click(w, "optJobQueue");
    EXPECT_EQ(problems(w), QStringList()) << "Job Queue view";
    // Local mode's caption and width of the refresh button.
    w->cmdAttach->setText(QStringLiteral("Refresh HDD"));
    // Only the text is changed here, so the caption is held against the fixed width and not
    // against the button's present one.
    EXPECT_LE(captionExtent(w->cmdAttach).width(), TwipsToPixels(2175));
}

TEST_F(CaptionFitTest, MainWindowInLocalMode) {
    WriteSimState("disk {dev}/sda size_mb=1000\n");
    frmMain* w = StartQuiet();
    Click(w, "optLocal");
    // Hidden controls are skipped by problems(), so without these two checks the test could pass
    // with the local mode's controls unmeasured.
    ASSERT_TRUE(w->cmbHD->isVisible());
    EXPECT_TRUE(w->cmdOpenImage->isVisible());
    EXPECT_EQ(problems(w), QStringList());
}

TEST_F(CaptionFitTest, SettingsWindowOnEveryTab) {
    frmMain* w = StartQuiet();
    Click(w, "cmdSettings");
    frmSettings* s = LoadedSettings(w);
    ASSERT_NE(s, nullptr);
    // Only the controls of the current tab are visible to the check, so every tab is selected in
    // turn and its title is added to a failure.
    for (int tab = 0; tab < s->TabStrip2->count(); ++tab) {
        s->TabStrip2->setCurrentIndex(tab);
        EXPECT_EQ(problems(s), QStringList()) << s->TabStrip2->tabText(tab).toStdString();
    }
}

TEST_F(CaptionFitTest, StatusWindow) {
    frmMain* w = StartQuiet();
    // As a local object the window is destroyed when the test body ends, before the fixture is
    // torn down, so the tool it refers to is still in use only until then.
    frmStatus status(*PartsOf(*w).tool);
    status.show();
    EXPECT_EQ(problems(&status), QStringList());
}

TEST_F(CaptionFitTest, EditGameWindowWithEveryControl) {
    frmMain* w = StartQuiet();
    interpret::TocGame game;
    game.title = QStringLiteral("Grand Theft Auto");
    game.dma = QStringLiteral("*u4");
    ProgramParts& parts = PartsOf(*w);
    auto* edit = new frmEditGame(*w, *parts.tool, *parts.connection, {game}, 0,
                                 QStringLiteral("127.0.0.1"), ToolBuild::Current);
    edit->show();
    // A failed EXPECT lets the test go on, so the window is closed even when something does not
    // fit.
    EXPECT_EQ(problems(edit), QStringList());
    edit->close();
}

} // namespace
