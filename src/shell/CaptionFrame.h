#pragma once
#include <QGroupBox>

// A frame of the windows: an etched border with its caption set into the top edge. It paints
// itself with a few lines and one text instead of through the style's group-box frame, which
// scales an image over the whole frame on every paint: a window of frames would otherwise pay
// for that at start and a status window on every progress record.
class CaptionFrame : public QGroupBox {
    Q_OBJECT
public:
    explicit CaptionFrame(const QString& caption, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
