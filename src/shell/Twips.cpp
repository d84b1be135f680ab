/*
 * Converts between twips and pixels at the primary screen's logical DPI; at 96 DPI, 15 twips make
 * one pixel.
 */
#include "shell/Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cmath>

namespace {
double pixelsPerTwip() {
    double dpi = 96.0;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        dpi = screen->logicalDotsPerInchX();
    }
    // Written as a negation to catch NaN too; PixelsToTwips divides by the result, so zero must
    // not pass.
    if (!(dpi > 0.0)) {
        dpi = 96.0;
    }
    return dpi / 96.0 / 15.0;
}
} // namespace

int TwipsToPixels(int twips) { return static_cast<int>(std::lround(twips * pixelsPerTwip())); }

int PixelsToTwips(int pixels) { return static_cast<int>(std::lround(pixels / pixelsPerTwip())); }

void PlaceTwips(QWidget* widget, int left, int top, int width, int height) {
    widget->setGeometry(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width),
                        TwipsToPixels(height));
}
