#pragma once
// What the host sets up around its runtime besides scenes and settings: input (run in the input
// phase of every frame), the platform services, audio, the bridge between platform focus events
// and the runtime, permission answers, and, by mode:
//
// - headless: the platform test doubles (unless a test installed its own), the display sized to
//   --size, the null audio device (recording the mix to --record-audio FILE when given), exported
//   pictures as files under --gallery-dir DIR/<product>/ when given (else kept in memory), and the
//   script named by --script FILE, read and checked before anything runs;
// - desktop: the window's pointer, touch, key and wheel events fed to input (DesktopInput), and
//   its size reported to the desktop display.

#include <memory>
#include <string>

namespace Engine {

class DesktopInput;
class DesktopWindow;
class Host;
class TestPlatform;
struct Script;

class HostServices {
public:
    /// Sets up the services for `host`, whose runtime and options are ready; null with `error`
    /// set when the script cannot be read or checked.
    static std::unique_ptr<HostServices> Start(Host& host, std::string& error);
    /// Puts back the platform services that were current before (after the runtime is gone).
    ~HostServices();
    HostServices(const HostServices&) = delete;
    HostServices& operator=(const HostServices&) = delete;

    /// True when a headless script is to drive the run.
    bool hasScript() const { return m_script != nullptr; }
    /// Runs the script on the host's simulated clock, honouring --frames as a limit; returns the
    /// exit code: 0, or 1 when a command failed.
    int RunScript();
    /// Desktop: feeds the window's events to input and its size to the display, until the window
    /// goes away.
    void AttachWindow(DesktopWindow& window);
    /// The doubles the host installed for a headless run, or null (desktop, or a test's own).
    TestPlatform* testPlatform() const { return m_testPlatform.get(); }

private:
    explicit HostServices(Host& host);

    Host& m_host;
    std::unique_ptr<TestPlatform> m_testPlatform;
    std::unique_ptr<Script> m_script;
    std::unique_ptr<DesktopInput> m_desktopInput;
    struct Bridges;
    std::unique_ptr<Bridges> m_bridges;
};

} // namespace Engine
