#pragma once

// What exiv2 itself finds in a written file, for checks independent of our reader.

#include <cstdint>
#include <exiv2/exiv2.hpp>
#include <string>
#include <vector>

namespace borderlux::test {

struct FileMetadata {
    Exiv2::ExifData exif;
    Exiv2::IptcData iptc;
    Exiv2::XmpData xmp;
    std::vector<uint8_t> icc;

    /// The entry's value as text; "" when the file has none.
    std::string value(const std::string& key) const
    {
        if (key.starts_with("Exif.")) {
            const auto it = exif.findKey(Exiv2::ExifKey(key));
            return it == exif.end() ? std::string() : it->toString();
        }
        if (key.starts_with("Iptc.")) {
            const auto it = iptc.findKey(Exiv2::IptcKey(key));
            return it == iptc.end() ? std::string() : it->toString();
        }
        const auto it = xmp.findKey(Exiv2::XmpKey(key));
        return it == xmp.end() ? std::string() : it->toString();
    }
};

inline FileMetadata ReadFileMetadata(const std::string& path)
{
    auto image = Exiv2::ImageFactory::open(path);
    image->readMetadata();
    FileMetadata m { image->exifData(), image->iptcData(), image->xmpData(), {} };
    const Exiv2::DataBuf* icc = image->iccProfile();
    if (icc && icc->size_ > 0)
        m.icc.assign(icc->pData_, icc->pData_ + icc->size_);
    return m;
}

} // namespace borderlux::test
