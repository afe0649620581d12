#pragma once

// The scanner: a small interface between the window's "Select Scanner" and "Acquire" commands
// and the platform's scanner access (SANE on this platform), so that the commands can be tested
// with a scanner of the test's own.
//
// A scan is one colour picture at the device's default resolution. Everything runs on the
// calling thread; a scan reports its progress through a callback that can cancel it.

#include "document/ie_bitmap.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace borderlux {

struct ScannerDevice {
    std::string name; ///< the name the scanner access opens it by, e.g. "test:0"
    std::string vendor;
    std::string model;
    std::string type; ///< "flatbed scanner", "virtual device", ...

    /// What a list shows: "vendor model (name)", parts left out when unknown.
    std::string Caption() const;
};

struct ScanResult {
    enum class Status {
        Scanned, ///< picture holds the scan (ie24RGB, no alpha plane)
        NoDevice, ///< no scanner was found, or the named one is not there
        Cancelled, ///< the progress callback or the device cancelled the scan
        Failed, ///< the device reported an error; message says which
    };
    Status status = Status::Failed;
    TIEBitmap picture;
    std::string message; ///< for the user; empty when Scanned
};

/// Progress of a scan: fraction done, 0..1, or a negative value when the device does not say
/// how long the picture is. Returning false cancels the scan.
using ScanProgress = std::function<bool(double fraction)>;

class Scanner {
public:
    virtual ~Scanner() = default;
    /// The scanners present now, in the order the platform reports them. An error of the
    /// platform gives an empty list and, when error is given, its text.
    virtual std::vector<ScannerDevice> Devices(std::string* error = nullptr) = 0;
    /// Scans one colour picture from the device named `device` (empty: the first device) at
    /// the device's default resolution. progress may be empty.
    virtual ScanResult Scan(const std::string& device, const ScanProgress& progress) = 0;
};

/// The scanner access of this platform (SANE). Its configuration folder follows SANE's own
/// rules (SANE_CONFIG_DIR). One object at a time: it holds the SANE library open while it lives.
std::unique_ptr<Scanner> CreateSaneScanner();

} // namespace borderlux
