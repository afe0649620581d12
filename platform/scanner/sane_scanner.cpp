// The scanner through SANE. The library is initialised while the object lives; every scan
// opens its device, asks for colour, runs the frames of one picture and closes the device
// again, so nothing is left open between commands.

#include "platform/image_io/image_io.h"
#include "platform/scanner/scan_frames.h"
#include "platform/scanner/scanner.h"

#include <array>
#include <cstring>
#include <sane/sane.h>
#include <sane/saneopts.h>

namespace borderlux {

// Joins the parts that are known: vendor "V", model "M" and name "dev:0" give "V M (dev:0)". With
// no vendor the result is "M (dev:0)". With neither, it is only "dev:0", without brackets.
std::string ScannerDevice::Caption() const
{
    std::string caption = vendor;
    if (!model.empty())
        caption += (caption.empty() ? "" : " ") + model;
    if (caption.empty())
        return name;
    return caption + " (" + name + ")";
}

namespace {

std::string statusText(SANE_Status status)
{
    // A null text from sane_strstatus falls back to a fixed text, so the result can always be
    // joined into a message.
    const char* text = sane_strstatus(status);
    return text ? text : "unknown error";
}

// Device fields from SANE may be null. They become empty strings, so Caption and the callers can
// test them with empty().
std::string safe(const char* s)
{
    return s ? s : "";
}

// Sets the scan mode to colour when the device offers it; a device without a choice scans as
// it can, and the picture is made colour afterwards.
void selectColourMode(SANE_Handle handle)
{
    // Under the SANE standard, option 0 holds the number of options. If it cannot be read, no
    // other option can be looked at, and the mode stays as it is.
    SANE_Int count = 0;
    if (sane_control_option(handle, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD)
        return;
    for (SANE_Int i = 1; i < count; ++i) {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(handle, i);
        if (!d || !d->name || std::strcmp(d->name, SANE_NAME_SCAN_MODE) != 0)
            continue;
        // The mode is set only as a string picked from the device's own list. Any other kind of
        // scan-mode option is left alone, and the search ends, since only the first option of that
        // name is considered.
        if (d->type != SANE_TYPE_STRING || !SANE_OPTION_IS_SETTABLE(d->cap)
            || d->constraint_type != SANE_CONSTRAINT_STRING_LIST || d->size < 1)
            return;
        for (const SANE_String_Const* s = d->constraint.string_list; s && *s; ++s) {
            if (std::strcmp(*s, SANE_VALUE_SCAN_MODE_COLOR) != 0)
                continue;
            // The buffer is the option's full size and zero-filled, and at most size - 1 bytes of
            // the name are copied, so the string stays terminated. For a size of 32 and a 5-letter
            // name, bytes 5 to 31 stay zero.
            std::string value(size_t(d->size), '\0');
            std::memcpy(value.data(), *s, std::min(value.size() - 1, std::strlen(*s)));
            SANE_Int info = 0;
            // The returned status and the info flags are not looked at. A device that refuses
            // colour scans in whatever mode it is in.
            sane_control_option(handle, i, SANE_ACTION_SET_VALUE, value.data(), &info);
            return;
        }
        // A mode list without a colour entry leaves the mode as it is.
        return;
    }
}

// The band is written only after the frame kind is recognised. Any other kind returns false before
// f is touched, and the caller then gives up on the scan.
bool toFormat(const SANE_Parameters& p, ScanFrameFormat& f)
{
    switch (p.format) {
    case SANE_FRAME_GRAY:
        f.band = ScanFrameFormat::Band::Gray;
        break;
    case SANE_FRAME_RGB:
        f.band = ScanFrameFormat::Band::RGB;
        break;
    case SANE_FRAME_RED:
        f.band = ScanFrameFormat::Band::Red;
        break;
    case SANE_FRAME_GREEN:
        f.band = ScanFrameFormat::Band::Green;
        break;
    case SANE_FRAME_BLUE:
        f.band = ScanFrameFormat::Band::Blue;
        break;
    default:
        return false;
    }
    f.depth = p.depth;
    f.bytesPerLine = p.bytes_per_line;
    f.pixelsPerLine = p.pixels_per_line;
    f.lines = p.lines;
    return true;
}

// Opens a device for one scan and closes it on every way out.
class OpenDevice {
public:
    explicit OpenDevice(const std::string& name)
    {
        // On failure the handle is cleared, so Handle() tells callers the device is not open while
        // Status() keeps SANE's reason.
        m_status = sane_open(name.c_str(), &m_handle);
        if (m_status != SANE_STATUS_GOOD)
            m_handle = nullptr;
    }
    ~OpenDevice()
    {
        if (m_handle) {
            // sane_cancel ends any scan still running, for example after a read error or a cancel
            // from the progress callback, before the handle is closed.
            sane_cancel(m_handle);
            sane_close(m_handle);
        }
    }
    // Copying is removed, so only one object closes a given handle.
    OpenDevice(const OpenDevice&) = delete;
    OpenDevice& operator=(const OpenDevice&) = delete;
    SANE_Handle Handle() const { return m_handle; }
    SANE_Status Status() const { return m_status; }

private:
    SANE_Handle m_handle = nullptr;
    SANE_Status m_status = SANE_STATUS_GOOD;
};

class SaneScanner final : public Scanner {
public:
    // m_ready records whether the library started, and sane_exit is called only when it did.
    SaneScanner() { m_ready = sane_init(nullptr, nullptr) == SANE_STATUS_GOOD; }
    ~SaneScanner() override
    {
        if (m_ready)
            sane_exit();
    }

    std::vector<ScannerDevice> Devices(std::string* error) override
    {
        std::vector<ScannerDevice> devices;
        if (!m_ready) {
            if (error)
                *error = "the scanner library could not be started";
            return devices;
        }
        const SANE_Device** list = nullptr;
        // SANE_FALSE asks for network devices too, not only local ones. Each entry's strings are
        // copied, so the returned list does not depend on SANE's list.
        const SANE_Status status = sane_get_devices(&list, SANE_FALSE);
        if (status != SANE_STATUS_GOOD) {
            if (error)
                *error = statusText(status);
            return devices;
        }
        for (const SANE_Device** d = list; d && *d; ++d)
            devices.push_back(
                { safe((*d)->name), safe((*d)->vendor), safe((*d)->model), safe((*d)->type) });
        return devices;
    }

    ScanResult Scan(const std::string& device, const ScanProgress& progress) override
    {
        ScanResult result;
        std::string name = device;
        // An empty name scans from the first device found. An empty list with an error text counts
        // as a failure; an empty list without one counts as no scanner.
        if (name.empty()) {
            std::string error;
            const std::vector<ScannerDevice> devices = Devices(&error);
            if (devices.empty()) {
                result.status
                    = error.empty() ? ScanResult::Status::NoDevice : ScanResult::Status::Failed;
                result.message = error.empty() ? "No scanner was found." : error;
                return result;
            }
            name = devices.front().name;
        }
        OpenDevice open(name);
        if (!open.Handle()) {
            // SANE_STATUS_INVAL from opening is taken to mean the named device is not there. Every
            // other status is reported as a failure.
            const bool missing = open.Status() == SANE_STATUS_INVAL;
            result.status = missing ? ScanResult::Status::NoDevice : ScanResult::Status::Failed;
            result.message = "The scanner " + name
                + " could not be opened: " + statusText(open.Status()) + ".";
            return result;
        }
        // Colour is asked for before the first sane_start, because the frame parameters are read
        // only after starting.
        selectColourMode(open.Handle());
        // OpenDevice leaves scope when runFrames returns, so the device is cancelled and closed
        // whatever the outcome.
        return runFrames(open.Handle(), progress);
    }

private:
    ScanResult runFrames(SANE_Handle handle, const ScanProgress& progress)
    {
        ScanResult result;
        // A default ReadOptions supplies the pixel limit. The 64 KiB buffer is reused for every
        // read of every frame.
        ScanAssembler assembler(ReadOptions {}.maxPixels);
        std::array<SANE_Byte, 64 * 1024> buffer;
        // Both helpers fill result and move it out, so each early return carries exactly one
        // message. A cancel from the progress callback also goes through fail, with
        // SANE_STATUS_CANCELLED.
        auto fail = [&](SANE_Status status) {
            result.status = status == SANE_STATUS_CANCELLED ? ScanResult::Status::Cancelled
                                                            : ScanResult::Status::Failed;
            result.message = status == SANE_STATUS_CANCELLED
                ? "The scan was cancelled."
                : "The scanner reported: " + statusText(status) + ".";
            return std::move(result);
        };
        auto failWith = [&](const std::string& text) {
            result.status = ScanResult::Status::Failed;
            result.message = "The scan could not be used: " + text + ".";
            return std::move(result);
        };
        // A three-pass scanner sends its picture as three frames; the frame index only serves
        // the progress shown.
        for (int frame = 0;; ++frame) {
            SANE_Status status = sane_start(handle);
            if (status != SANE_STATUS_GOOD)
                return fail(status);
            SANE_Parameters p {};
            status = sane_get_parameters(handle, &p);
            if (status != SANE_STATUS_GOOD)
                return fail(status);
            ScanFrameFormat format;
            if (!toFormat(p, format))
                return failWith("the scanner sends a kind of picture that cannot be read");
            std::string error;
            if (!assembler.BeginFrame(format, error))
                return failWith(error);
            // Red, green or blue frames mean a three-pass scan, and progress is split into thirds.
            // Frame 1 read halfway gives (1 + 0.5) / 3 = 0.5.
            const bool threePass = p.format != SANE_FRAME_GRAY && p.format != SANE_FRAME_RGB;
            for (;;) {
                if (progress) {
                    const int64_t expected = assembler.FrameBytesExpected();
                    // -1 is reported while the frame's length is unknown, matching ScanProgress's
                    // negative value.
                    double done = -1;
                    if (expected > 0) {
                        done = std::min(1.0, double(assembler.FrameBytesReceived()) / expected);
                        if (threePass)
                            done = (std::min(frame, 2) + done) / 3;
                    }
                    if (!progress(done))
                        return fail(SANE_STATUS_CANCELLED);
                }
                SANE_Int length = 0;
                // A GOOD read of zero bytes just loops again. SANE_STATUS_EOF ends this frame, not
                // the whole scan.
                status = sane_read(handle, buffer.data(), SANE_Int(buffer.size()), &length);
                if (status == SANE_STATUS_EOF)
                    break;
                if (status != SANE_STATUS_GOOD)
                    return fail(status);
                if (length > 0 && !assembler.Feed(buffer.data(), size_t(length), error))
                    return failWith(error);
            }
            assembler.EndFrame();
            // last_frame is the device's own mark. A grey or RGB scan that sets it stops after its
            // single frame.
            if (p.last_frame)
                break;
            // A device that never ends its frames would scan for ever.
            if (frame >= 2)
                return failWith("the scanner sent more frames than a colour picture has");
        }
        // An empty picture means that no complete line arrived in any frame.
        result.picture = assembler.TakePicture();
        if (result.picture.IsEmpty())
            return failWith("the scanner sent no picture");
        result.status = ScanResult::Status::Scanned;
        return result;
    }

    bool m_ready = false;
};

} // namespace

std::unique_ptr<Scanner> CreateSaneScanner()
{
    return std::make_unique<SaneScanner>();
}

} // namespace borderlux
