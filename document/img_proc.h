#pragma once

// TImgProc: the image processor of an image view. It always acts on the view's current raster
// (the current layer's Bitmap), keeps the undo history of that view and runs image operations
// inside the processing frame (Process), which restricts them to the view's selection. The
// processor names no operation: what runs in the frame is handed to it as a function (see
// document/operation.h for the operations and their descriptions).
//
// Undo history: a bounded list of snapshots, oldest first. A snapshot is an Assign copy of the
// current raster (alpha plane included) plus the index of the layer that was current. Snapshot
// rasters are stored in a temporary file of their own (threshold 0, written with pwrite and
// never mapped, so they do not count towards resident memory); the file disappears when the
// snapshot is freed. When no file can be had the snapshot stays in memory.
//
// Everything runs on the calling (GUI) thread.

#include "document/ie_bitmap.h"
#include "document/resample.h"

#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace borderlux {

class TIELayerView;

/// Kinds of undo entries. Only ieuImage is recorded; the others are accepted and ignored.
enum TIEUndoSource : int {
    ieuUnknown,
    ieuImage,
    ieuSelection,
    ieuObject,
    ieuLayer,
    ieuFullLayer,
};

/// What the preview dialog of a processor (DoPreviews, platform/ui/previews.h) keeps from one
/// use to the next: whether "Lock Preview" is ticked, and the values its pages remember, by
/// name (numbers, and bytes for what is no number, such as marks drawn on a picture). Kept for
/// the processor's life; the dialog stores into it on OK only.
struct TPreviewsMemory {
    bool lockPreview = false;
    std::map<std::string, double> values;
    std::map<std::string, std::vector<uint8_t>> data;
};

class TImgProc {
public:
    explicit TImgProc(TIELayerView& view);
    ~TImgProc();
    TImgProc(const TImgProc&) = delete;
    TImgProc& operator=(const TImgProc&) = delete;

    TIELayerView& View() { return m_view; }
    /// The current raster of the view, or null when it is empty (0 x 0): "no raster".
    TIEBitmap* Bitmap();

    // --- Settings -------------------------------------------------------------------------

    /// When on, processing-frame operations and Resample take a captioned snapshot first.
    /// On by default (the main view turns it off).
    bool AutoUndo() const { return m_autoUndo; }
    void SetAutoUndo(bool on) { m_autoUndo = on; }
    /// Maximum number of undo entries; 1 by default; 0 disables the history. Setting it does
    /// not trim existing entries; the next push does.
    int UndoLimit() const { return m_undoLimit; }
    void SetUndoLimit(int limit) { m_undoLimit = limit; }

    /// The preview dialog's memory (see TPreviewsMemory); "Lock Preview" starts unticked.
    TPreviewsMemory& PreviewsMemory() { return m_previews; }

    // --- Undo history ---------------------------------------------------------------------

    /// Pushes a snapshot of the current raster (only ieuImage does anything). Nothing happens
    /// when UndoLimit is 0, there is no raster, or it is narrower or lower than 2 pixels.
    /// Oldest entries are freed until fewer than UndoLimit remain, then the entry is appended.
    void SaveSnapshot(TIEUndoSource source = ieuImage);
    /// As SaveSnapshot, with a caption; only when the raster is at least 2 x 2.
    void SaveCaptionedSnapshot(const std::string& caption, TIEUndoSource source = ieuImage);
    bool HasSnapshots() const { return !m_undo.empty(); }
    int SnapshotCount() const { return int(m_undo.size()); }
    /// Caption of the entry `position` places below the newest ("" when out of range).
    std::string SnapshotCaption(int position) const;
    /// Restores the entry `position` places below the newest (0 = newest) without removing it:
    /// the raster of layer min(recorded index, LayerCount - 1) is Assigned from it (alpha plane
    /// included, or the target's plane dropped when the snapshot had none). With alsoRedo a
    /// snapshot of the current raster is pushed on the redo list first. Nothing when there is
    /// no raster or position is out of range. The view is notified.
    void RestoreSnapshot(int position, bool alsoRedo = false);
    /// Frees the newest undo entry; nothing when the list is empty.
    void DiscardLatestSnapshot();
    /// Frees the entry `position` places below the newest; nothing when out of range.
    void DiscardSnapshotAt(int position);
    void DiscardAllSnapshots();
    int RedoCount() const { return int(m_redo.size()); }
    void DiscardAllRedo();

    // --- Processing frame -----------------------------------------------------------------

    /// The operation a frame runs: the operation bitmap, changed in place (its size may
    /// change only when it is the raster itself, i.e. without a selection copy).
    using FrameOperation = std::function<void(TIEBitmap& bitmap)>;

    /// Runs `operation` inside the processing frame and reports whether it ran (false: the
    /// processor has no raster, and nothing happened). In order:
    /// 1. with AutoUndo on and a raster of at least 2 x 2, a snapshot captioned `caption`;
    /// 2. a raster whose format is not in `accepted` (empty = all) is converted to ie24RGB;
    /// 3. with honourSelection and a non-empty selection, the operation gets a copy of the
    ///    selection's bounding rectangle (its edges acting as the image edges, its alpha plane
    ///    coming along), otherwise the raster itself;
    /// 4. afterwards every pixel of the rectangle that the mask marks takes the copy's pixel,
    ///    and when the copy's plane is not FullyOpaque its alpha too (creating the raster's
    ///    plane if needed); then the view is notified.
    /// The frame always ends: when the operation throws, the copy is dropped unwritten, the
    /// view is notified and the exception goes on.
    bool Process(const std::string& caption, std::span<const TIEPixelFormat> accepted,
        bool honourSelection, const FrameOperation& operation);

    // --- Operations -----------------------------------------------------------------------

    /// Alpha `alpha` for every pixel in min..max (see SetTransparentColorsBitmap), in the frame
    /// under the caption "SetTransparentColors".
    void SetTransparentColors(TRGB min, TRGB max, uint8_t alpha);
    /// Resamples the whole current raster (not in the frame) with ResampleTo's size rules.
    /// With AutoUndo a snapshot "Resample W,H" is taken first. Nothing on an empty raster.
    void Resample(int newWidth, int newHeight, TResampleFilter filter);

private:
    struct Entry;
    void push(std::vector<std::unique_ptr<Entry>>& list, const std::string& caption);

    TIELayerView& m_view;
    bool m_autoUndo = true;
    int m_undoLimit = 1;
    std::vector<std::unique_ptr<Entry>> m_undo;
    std::vector<std::unique_ptr<Entry>> m_redo;
    TPreviewsMemory m_previews;
};

} // namespace borderlux
