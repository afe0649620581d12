#pragma once

// TfPreviews ("Previews"): the image processor's preview dialog, and DoPreviews, its launcher.
//
// The dialog shows the processor's picture in a source view and what the active page's
// operation makes of it in a result view. Its pages are chosen by the caller: each is a
// TPreviewsPage with its own controls and operation. The buttons: "Lock Preview" (while it is
// ticked every change on a page recomputes the result, and "&Preview" is hidden), "&Preview",
// "Reset" (the active page's values back to those it opened with), "OK" and "Cancel".
//
// DoPreviews, for one use:
// 1. nothing unless the processor has a raster at least 2 pixels wide or 2 pixels high;
// 2. the window: 536 x 421 pixels times the screen's dots per inch / 96 (cut toward zero),
//    centred on the screen, sizeable, with a maximise button; both views on the main view's
//    background colour;
// 3. the source view gets a 24-bit copy of the raster (its alpha plane too), or of the
//    selection's bounding rectangle when the view has a selection;
// 4. "Lock Preview" starts as the processor remembers it (TImgProc::PreviewsMemory);
// 5. on OK the active page's operation runs once on the processor's own raster, at full size,
//    inside the processing frame: the raster becomes 24-bit and, with a selection, only the
//    selected pixels take the result (a result of another size is not written back);
//    "Lock Preview" and what the pages shown during this use remember are stored with the
//    processor. No undo snapshot is taken where AutoUndo is off (the main view);
// 6. on Cancel nothing changes.
//
// Adding a page is one class:
//
//     class TContrastPage : public TPreviewsPage {
//     public:
//         TContrastPage() {
//             setObjectName("Contrast");              // the tab's caption by default
//             m_slider = new QSlider(Qt::Horizontal, this);  // the page's controls
//             connect(m_slider, &QSlider::valueChanged, this, &TPreviewsPage::Changed);
//         }
//         void Start(const TPreviewsMemory& memory, const TIEBitmap& source) override {
//             m_start = memory.values.contains("Contrast.c") ? memory.values.at("Contrast.c") : 0;
//             m_slider->setValue(m_start);             // first showing in this use
//         }
//         void Reset() override { m_slider->setValue(m_start); }
//         void Apply(TIEBitmap& bitmap, uint32_t background) override {
//             ContrastBitmap(bitmap, m_slider->value());  // the algorithm, in place
//         }
//         void Remember(TPreviewsMemory& memory) const override {
//             memory.values["Contrast.c"] = m_slider->value();
//         }
//     };
//
// and the command passes its pages, in order, to DoPreviews.

#include "document/img_proc.h"
#include "document/layer_view.h"

#include <QDialog>
#include <QString>
#include <QWidget>

#include <span>
#include <vector>

class QCheckBox;
class QPushButton;
class QTabWidget;

namespace borderlux {

class TImgVect;

/// One page of the preview dialog: its controls (children of the page) and its operation.
class TPreviewsPage : public QWidget {
    Q_OBJECT
public:
    explicit TPreviewsPage(QWidget* parent = nullptr);

    /// The tab's caption; the page's object name unless overridden.
    virtual QString Caption() const;
    /// The name the processing frame runs the page's operation under on OK (the caption of
    /// its undo snapshot where the processor takes one); the caption unless overridden.
    virtual QString OperationName() const { return Caption(); }
    /// The page is shown for the first time in this use: `memory` holds what earlier uses
    /// stored on OK, `source` is the source view's picture (24-bit, full size). Sets the
    /// controls to the values the page opens with. Default: nothing.
    virtual void Start(const TPreviewsMemory& memory, const TIEBitmap& source);
    /// The controls back to the values Start set.
    virtual void Reset() = 0;
    /// The page's operation with its current values on `bitmap` (24-bit, with or without an
    /// alpha plane), in place; it may change the size. `background` (0x00BBGGRR) is the main
    /// view's background colour.
    virtual void Apply(TIEBitmap& bitmap, uint32_t background) = 0;
    /// On OK, for a page started in this use: what to remember for the next use. Default:
    /// nothing.
    virtual void Remember(TPreviewsMemory& memory) const;
    /// Whether the preview may be computed on a reduced copy of the source because the result
    /// shows the same at any scale (a turn, a colour table); otherwise it runs at full size.
    virtual bool PreviewOnReducedCopy() const { return false; }

signals:
    /// A value of the page changed.
    void Changed();
    /// The page asks for the result view to be computed now, whether "Lock Preview" is ticked
    /// or not (a button of its own).
    void PreviewRequested();
};

class TfPreviews : public QDialog {
    Q_OBJECT
public:
    /// The dialog over `proc`'s picture with `pages` (not owned; they become children of the
    /// dialog's tabs and must outlive it, or be deleted with it).
    TfPreviews(TImgProc& proc, std::span<TPreviewsPage* const> pages, QWidget* parent = nullptr);
    ~TfPreviews() override;

    /// The page of the active tab.
    TPreviewsPage* ActivePage() const;
    /// The source view's model: its layer 0 holds the source picture.
    TIELayerView& SourceView() { return m_source; }
    /// The result view's model: the last preview computed.
    TIELayerView& ResultView() { return m_result; }
    /// Recomputes the result view from the source with the active page.
    void ShowPreview();
    /// Stores "Lock Preview" and the started pages' values with the processor.
    void RememberSettings();

private:
    void startPage(int index);
    void pageChanged();
    void updatePreviewButton();

    TImgProc& m_proc;
    std::vector<TPreviewsPage*> m_pages;
    std::vector<bool> m_started;
    TIELayerView m_source;
    TIELayerView m_result;
    TIEBitmap m_reduced; ///< the source reduced for pages that allow it, made on first need
    TImgVect* m_sourceWidget = nullptr;
    TImgVect* m_resultWidget = nullptr;
    QTabWidget* m_tabs = nullptr;
    QCheckBox* m_lock = nullptr;
    QPushButton* m_preview = nullptr;
};

/// Runs the preview dialog on `proc` with `pages` (steps 1 to 6 above). Returns true when it
/// ended with OK and the result was written back.
bool DoPreviews(TImgProc& proc, std::span<TPreviewsPage* const> pages, QWidget* parent = nullptr);

} // namespace borderlux
