#pragma once

// The Rotate command's page of the preview dialog (platform/ui/previews.h) and the command's
// dialog step: the current layer gets an alpha plane, "Lock Preview" is ticked, and the preview
// dialog runs with this page alone; on OK it writes the turned layer back itself.
//
// The page: "&Rotate:" with the edit EditRotate (the angle in degrees) and the slider
// TrackBarRotate (hundredths of a degree, -18000..18000, a tick every 500), "Flip:" with
// "Horizontally" and "Vertically". Typing in the edit moves the slider to the typed angle
// times 100, cut toward zero (as the typed decimal reads: 0.29 gives 29) and limited to the
// slider's range; when the typing ends the edit shows the slider's angle, so 200 becomes 180
// and 12.345 becomes 12.34. Text that is no number counts as 0. The page applies Flip
// horizontal, Flip vertical, then Rotate (RotateAndFlip, adjust/rotate.h).

#include "platform/ui/previews.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QSlider;

namespace borderlux {

class TRotatePage : public TPreviewsPage {
    Q_OBJECT
public:
    explicit TRotatePage(QWidget* parent = nullptr);

    QString Caption() const override;
    void Reset() override;
    void Apply(TIEBitmap& bitmap, uint32_t background) override;
    /// A turn shows the same at any scale.
    bool PreviewOnReducedCopy() const override { return true; }

    /// The angle in degrees: the slider's position / 100.
    double Angle() const;
    bool FlipHorizontally() const;
    bool FlipVertically() const;

private:
    void editRotateChange(const QString& text);
    void showAngle();

    QLabel* LabelRotate = nullptr;
    QLineEdit* EditRotate = nullptr;
    QSlider* TrackBarRotate = nullptr;
    QLabel* Label46 = nullptr;
    QCheckBox* CheckBox3 = nullptr;
    QCheckBox* CheckBox4 = nullptr;
    bool m_typing = false;
};

} // namespace borderlux
