#pragma once

// What a photo file says about the photo beside its pixels: EXIF (date taken, camera, lens,
// exposure, GPS position), IPTC and XMP (captions, keywords, copyright) and the ICC colour
// profile its pixels are meant in. ReadImage can fill one while it reads a photo; WriteImage
// writes it into a picture whose format can carry it (JPEG, PNG, TIFF, WebP), so that a framed
// photo keeps what the camera recorded and looks the same in every other viewer.
//
// The pixels are not part of it: whoever holds the photo's raster (the Photo document, the
// command line's state) keeps its PhotoMetadata beside it. It is read once, immutable
// afterwards and cheap to copy (the parsed data is shared).
//
// Written pictures are upright and of their own size, whatever the photo was, so the writer
// adjusts what would be wrong for them: the orientation is set to 1 (top-left), the pixel
// dimension tags to the written size, and the EXIF preview thumbnail is removed (it would show
// the photo without its frame). Frames and stamps are sRGB like a photo without a profile, and
// a photo without a profile is written without one.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace borderlux {

class PhotoMetadata {
public:
    PhotoMetadata() = default;

    /// True when there is nothing to write: no EXIF, IPTC, XMP nor colour profile.
    bool IsEmpty() const;
    bool HasExif() const;
    bool HasIptc() const;
    bool HasXmp() const;
    /// The ICC profile's bytes exactly as the photo carried them; empty when it had none.
    const std::vector<uint8_t>& IccProfile() const;

    /// The value of one EXIF, IPTC or XMP entry as text, by its key ("Exif.Image.Model",
    /// "Exif.GPSInfo.GPSLatitude", "Xmp.dc.creator"); empty when the photo has no such entry.
    std::string Value(const std::string& key) const;

    /// The same metadata without what tells where the user was or whose camera it was: the
    /// GPS position (EXIF and XMP), the camera body and lens serial numbers, the camera owner's
    /// name and the maker notes (where makers keep serial numbers of their own). The date
    /// taken, camera model, exposure, copyright, captions and colour profile stay.
    PhotoMetadata ForSharing() const;

    /// Metadata from raw blocks as containers other than the file formats exiv2 reads give
    /// them: exif is TIFF-structured EXIF data (it starts with "II*\0" or "MM\0*"; a leading
    /// "Exif\0\0" is skipped), xmp an XMP packet, icc an ICC profile. Empty blocks are absent.
    /// A block that cannot be parsed is left out and named in warning (appended, "; "-joined).
    static PhotoMetadata FromBlocks(const std::vector<uint8_t>& exif, const std::string& xmp,
        const std::vector<uint8_t>& icc, std::string& warning);

    struct Data; ///< exiv2's containers; defined where metadata is read and written

    /// For the reader and writer only.
    const Data* data() const { return m_data.get(); }
    explicit PhotoMetadata(std::shared_ptr<const Data> data)
        : m_data(std::move(data))
    {
    }

private:
    std::shared_ptr<const Data> m_data;
};

} // namespace borderlux
