#pragma once

class QWidget;

// Twips are the layout unit of the windows: 15 per pixel at 96 dpi, scaled by the screen's
// logical dpi so the windows keep their proportions on larger settings.
int TwipsToPixels(int twips);
int PixelsToTwips(int pixels);
// Places a widget by left, top, width and height in twips (relative to its parent).
void PlaceTwips(QWidget* widget, int left, int top, int width, int height);
