/*
 * Implements the document's commands over a layer view that it either owns or borrows, plus a
 * second, private view whose layer 0 holds the pristine copy that Cancel restores. OpenPhoto
 * resets the view, copies the file to the work file, reads it into layer 0 and then retakes the
 * pristine copy by rendering the view into it. A pristine source set by the owner fills that copy
 * lazily: Cancel runs it once and drops it, while SetPristine and retakePristine discard any
 * pending source. Text objects are reached only through the optional hooks, each checked before it
 * is called.
 */
#include "app/photo/photo_document.h"

#include "platform/image_io/image_io.h"

#include <filesystem>
#include <system_error>

namespace borderlux {

namespace fs = std::filesystem;

// Owns its view; m_ownView is declared before m_view, so it exists when m_view takes its address.
// Unlike the other constructor, no pristine copy is rendered here.
PhotoDocument::PhotoDocument(std::string userDataFolder)
    : m_userDataFolder(std::move(userDataFolder))
    , m_ownView(std::make_unique<TIELayerView>())
    , m_view(m_ownView.get())
{
}

PhotoDocument::PhotoDocument(TIELayerView& view, std::string userDataFolder)
    : m_userDataFolder(std::move(userDataFolder))
    , m_view(&view)
{
    // Renders the borrowed view's current layers into the pristine copy, so a Cancel before any
    // OpenPhoto returns to the view as it was handed in.
    retakePristine();
}

void PhotoDocument::SetPristine(const TIEBitmap& picture)
{
    // An explicit picture overrides any pending source; otherwise the next Cancel would overwrite
    // it.
    m_pristineSource = nullptr;
    m_pristine.LayerAt(0).Bitmap.Assign(picture);
}

void PhotoDocument::SetPristineSource(std::function<void(TIEBitmap& pristine)> source)
{
    m_pristineSource = std::move(source);
}

void PhotoDocument::StartUpBlankView()
{
    m_view->BlankCurrent();
}

void PhotoDocument::StartUpConfigureProcessor()
{
    Proc().SetAutoUndo(false);
    Proc().SetUndoLimit(10);
}

void PhotoDocument::StartUpLockPhotoLayer()
{
    TIELayer& photo = m_view->LayerAt(0);
    photo.Selectable = false;
    photo.Locked = true;
}

void PhotoDocument::StartUpCreatePristine()
{
    m_pristine.LayerAt(0).Bitmap.Clear();
}

bool PhotoDocument::StartUpOpenCommandLine(const std::vector<std::string>& arguments)
{
    // arguments[0] is the program name, so a missing or empty arguments[1] means there is nothing
    // to open.
    if (arguments.size() < 2 || arguments[1].empty())
        return false;
    std::error_code ec;
    const fs::file_status status = fs::status(arguments[1], ec);
    // The error_code overload keeps a bad path from throwing. Any error, a missing entry or a
    // folder returns false without touching the document.
    if (ec || !fs::exists(status) || fs::is_directory(status))
        return false;
    OpenPhoto(arguments[1]);
    return true;
}

std::string PhotoDocument::WorkFilePath(const std::string& photoPath) const
{
    // The extension is taken from the file name only, so a dot in a folder name is no
    // extension.
    const std::string extension = fs::path(photoPath).filename().extension().string();
    // For example, folder "data/" and photo "pics/a.JPG" give "data/workfile.JPG", and a name
    // without an extension gives "data/workfile".
    return m_userDataFolder + "workfile" + extension;
}

void PhotoDocument::resetDocument()
{
    m_view->ClearCurrent();
    m_view->BlankCurrent();
    call(RemoveAllObjects);
    m_view->DeleteUpperLayers();
}

void PhotoDocument::copyToWorkFile(const std::string& path)
{
    // Every failure here is ignored: the document never depends on the work file.
    std::error_code ec;
    std::string folder = m_userDataFolder;
    // The folder is stored with its final "/", so "data/" becomes "data" before the existence
    // check. create_directory makes only that one level, not its parents.
    while (!folder.empty() && folder.back() == '/')
        folder.pop_back();
    if (!folder.empty() && !fs::exists(folder, ec))
        fs::create_directory(folder, ec);
    const std::string work = WorkFilePath(path);
    // copy_file with copy_options::none fails on an existing target, so the old work file is
    // removed first.
    if (fs::exists(work, ec))
        fs::remove(work, ec);
    fs::copy_file(path, work, fs::copy_options::none, ec);
}

void PhotoDocument::retakePristine()
{
    // The render below becomes the pristine copy, so a pending source must not replace it later.
    m_pristineSource = nullptr;
    m_pristine.BlankCurrent();
    m_pristine.ClearCurrent();
    m_view->RenderLayersTo(m_pristine.LayerAt(0).Bitmap);
}

void PhotoDocument::OpenPhoto(const std::string& path)
{
    // The path is recorded even when empty; an empty path only retakes the pristine copy from the
    // view as it now is.
    m_photoPath = path;
    if (!path.empty()) {
        resetDocument();
        m_view->LayerAt(0).Selectable = false;
        copyToWorkFile(path);
        TIELayer& photo = m_view->LayerAt(0);
        if (ReadImage(path, photo.Bitmap, m_metadata)) {
            m_readFileName = path;
        } else {
            // The reader leaves an empty raster behind; the document stays blank instead.
            m_readFileName.clear();
            m_metadata = PhotoMetadata();
            m_view->BlankCurrent();
        }
        m_view->Changed();
    }
    retakePristine();
}

void PhotoDocument::PrepareForEffect()
{
    m_view->FlattenLayers();
    if (CopyObjectsToBack)
        CopyObjectsToBack(true);
    m_view->DropCurrentAlpha(true);
    SetMouseInteraction(kMouseNone);
    // The snapshot is pushed last, after flattening and dropping alpha, so it holds the state the
    // effect then changes.
    Proc().SaveSnapshot(ieuImage);
}

void PhotoDocument::Cancel()
{
    if (m_pristineSource) {
        // The source is moved out and cleared before it runs, so it runs at most once and later
        // Cancels reuse the bitmap it filled. The explicit reset is needed because a moved-from
        // std::function is left unspecified.
        const auto source = std::move(m_pristineSource);
        m_pristineSource = nullptr;
        m_pristine.BlankCurrent();
        source(m_pristine.LayerAt(0).Bitmap);
    }
    m_view->ClearCurrent();
    m_view->BlankCurrent();
    call(RemoveAllObjects);
    m_view->DeleteUpperLayers();
    TIELayer& photo = m_view->LayerAt(0);
    photo.Bitmap.AssignPixels(m_pristine.LayerAt(0).Bitmap);
    photo.Locked = true;
    m_view->Changed();
}

void PhotoDocument::Undo()
{
    const int n = m_view->LayerCount();
    if (n > 1) {
        // Upper layers are undone newest first. For example, with photo and frame (n == 2),
        // deleting index 1 leaves only the photo, so the layer tools are switched off.
        m_view->DeleteLayer(n - 1);
        if (n == 2) {
            SetMouseInteraction(kMouseNone);
            m_view->LayerAt(0).Selectable = false;
        }
        m_view->Changed();
        return;
    }
    // Only a single-layer document falls back to the processor's snapshots: snapshot 0 is
    // restored, then the latest is discarded.
    if (Proc().HasSnapshots()) {
        Proc().RestoreSnapshot(0);
        Proc().DiscardLatestSnapshot();
    }
}

void PhotoDocument::Merge()
{
    if (m_view->LayerCount() > 1)
        m_view->FlattenLayers();
    call(UnselectAllObjects);
    call(ReleaseTextTool);
    if (CopyObjectsToBack)
        CopyObjectsToBack(true);
    m_view->DropCurrentAlpha(true);
    SetMouseInteraction(kMouseNone);
}

void PhotoDocument::DeleteLayer()
{
    const int current = m_view->CurrentLayer();
    // Layer 0 is the photo and is never deleted here.
    if (current != 0)
        m_view->DeleteLayer(current);
}

void PhotoDocument::SetMouseInteraction(TMouseInteraction interaction)
{
    m_interaction = interaction;
    if (OnMouseInteraction)
        OnMouseInteraction(interaction);
}

bool PhotoDocument::ReadPicture(const std::string& path, TIEBitmap& picture, std::string& error)
{
    const ImageIOResult read = ReadImage(path, picture);
    // The reader's reason follows the quoted path; error is left untouched on success.
    if (!read)
        error = "cannot read '" + path + "': " + read.reason;
    return bool(read);
}

} // namespace borderlux
