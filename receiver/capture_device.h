#pragma once
// Where orvale-receive listens: a capture device behind a small interface, so the listening loop
// can be tested with a double. The real one is SDL audio capture (sdl_capture_device.cpp).

#include <memory>
#include <span>
#include <string>

namespace Receiver {

/// The outcome of opening a capture device: ok, or a message saying what went wrong.
struct CaptureOpenResult {
    bool ok = false;
    std::string error;
};

/// A source of 48 kHz mono float samples.
class CaptureDevice {
public:
    virtual ~CaptureDevice() = default;

    /// Opens the device and starts capturing. Returns at once, never waits for a busy device.
    virtual CaptureOpenResult Open() = 0;
    /// Copies up to out.size() captured samples into `out` and returns how many; when none are
    /// there it waits a little (at most about 20 ms) first, so a loop around it does not spin.
    /// Returns -1 when the device has stopped (unplugged, taken away).
    virtual long Read(std::span<float> out) = 0;
    /// Stops capturing and closes the device; also done by the destructor.
    virtual void Close() = 0;
};

/// The default SDL capture device, 48 kHz mono float (SDL converts from the device's own rate
/// and channel count).
std::unique_ptr<CaptureDevice> MakeSdlCaptureDevice();

} // namespace Receiver
