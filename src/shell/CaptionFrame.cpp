#include "shell/CaptionFrame.h"

#include <QPainter>
#include <QStyle>
#include <qdrawutil.h>

namespace {
// Where the caption starts, and the room kept free of the border on either side of it.
constexpr int kCaptionIndent = 8;
constexpr int kCaptionGap = 2;
} // namespace

CaptionFrame::CaptionFrame(const QString& caption, QWidget* parent) : QGroupBox(caption, parent) {}

void CaptionFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QString caption = title();
    const QFontMetrics metrics = fontMetrics();
    QRect border = rect();
    QRect text;
    if (!caption.isEmpty()) {
        const int width = metrics.horizontalAdvance(caption) + 2 * kCaptionGap;
        text = QRect(kCaptionIndent, 0, width, metrics.height());
        border.setTop(metrics.height() / 2);
    }
    painter.save();
    if (!text.isEmpty()) {
        painter.setClipRegion(QRegion(rect()).subtracted(QRegion(text)));
    }
    // Etched: a dark line with a light one inside it, as a sunken one-pixel frame draws it.
    qDrawShadeRect(&painter, border, palette(), true, 1, 0);
    painter.restore();
    if (!text.isEmpty()) {
        style()->drawItemText(&painter, text.adjusted(kCaptionGap, 0, -kCaptionGap, 0),
                              Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, palette(),
                              isEnabled(), caption, QPalette::WindowText);
    }
}
