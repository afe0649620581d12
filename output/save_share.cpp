/*
 * Turns a view into a written file. SaveRenderedView renders the flat picture and hands it to
 * WriteFlatPicture, which calls WriteImage with OutputWriteOptions and maps the outcome onto an
 * OutputResult. SharePicture goes the same way, with a target from ShareFilePath and the
 * metadata's ForSharing form. ProposeSaveAs only splits a path for the dialog.
 */
#include "output/save_share.h"

#include "document/layer_view.h"

#include <QDir>
#include <QFile>

namespace borderlux {

std::string OutputResult::Message() const
{
    if (!Failed())
        return {};
    return "Could not save the picture to \"" + path + "\": " + reason;
}

WriteOptions OutputWriteOptions()
{
    WriteOptions options;
    options.jpegQuality = 80;
    return options;
}

SaveAsProposal ProposeSaveAs(const std::string& photoPath)
{
    // Example: "/home/u/a.b.jpg" gives folder "/home/u/", name "a.b.jpg" and extension ".jpg", so
    // the proposal is "framed-a.b.jpg" with filter "*.jpg"; a path without '/' keeps all of it as
    // the name.
    const size_t slash = photoPath.find_last_of('/');
    const std::string folder
        = slash == std::string::npos ? std::string() : photoPath.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? photoPath : photoPath.substr(slash + 1);
    // The extension runs from the name's last dot, as the dialog's filter expects it.
    const size_t dot = name.find_last_of('.');
    const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
    return { folder, "framed-" + name, "*" + extension };
}

OutputResult WriteFlatPicture(
    const FlatPicture& picture, const std::string& path, const PhotoMetadata& metadata)
{
    OutputResult result;
    result.path = path;
    // An empty path leaves the status at its default, Skipped, and the writer is never called.
    if (path.empty())
        return result;
    const ImageIOResult written
        = WriteImage(path, picture.Bitmap(), OutputWriteOptions(), metadata);
    result.status = written ? OutputResult::Status::Written : OutputResult::Status::Failed;
    result.reason = written.reason;
    // A failure the writer gives no reason for still gets text, so Message never ends in an empty
    // reason.
    if (result.Failed() && result.reason.empty())
        result.reason = "the file could not be written";
    return result;
}

OutputResult SaveRenderedView(
    TIELayerView& view, const std::string& path, const PhotoMetadata& metadata)
{
    if (path.empty())
        return {};
    return WriteFlatPicture(RenderFlatPicture(view), path, metadata);
}

std::string ShareFilePath(const std::string& homeFolder)
{
    std::string folder = homeFolder;
    // Trailing slashes are trimmed, so "/home/u/" and "/home/u" give the same file; the root "/"
    // becomes empty, which gives "/borderluxshare.jpg" rather than "//borderluxshare.jpg".
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (folder == "/")
        folder.clear();
    return folder + "/borderluxshare.jpg";
}

std::string ShareFilePath()
{
    return ShareFilePath(QFile::encodeName(QDir::homePath()).toStdString());
}

OutputResult SharePicture(
    TIELayerView& view, const std::string& homeFolder, const PhotoMetadata& metadata)
{
    return SaveRenderedView(view, ShareFilePath(homeFolder), metadata.ForSharing());
}

OutputResult SharePicture(TIELayerView& view, const PhotoMetadata& metadata)
{
    return SaveRenderedView(view, ShareFilePath(), metadata.ForSharing());
}

} // namespace borderlux
