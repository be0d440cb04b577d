/*
 * Registers the sample types under their data names and builds the small world each test runs in.
 * The fixture's constructor puts its own runtime and asset root in the shared slots, and its
 * destructor puts the earlier ones back, so tests can follow one another in one process. The
 * journal outlives a fixture, which is why it is emptied during setup.
 */
#include "data_test_support.h"

#include <atomic>
#include <fstream>
#include <unistd.h>

namespace Engine::Testing {

std::vector<std::string>& DataJournal() {
    static std::vector<std::string> journal;
    return journal;
}

ORVALE_REGISTER_TYPE(Waypoint, "Tests.Data.Waypoint") {
    type.Field("point", &Waypoint::point).Field("wait", &Waypoint::wait).Field("label", &Waypoint::label);
}

ORVALE_REGISTER_TYPE(Route, "Tests.Data.Route") {
    type.Field("title", &Route::title).Field("start", &Route::start).Field("weights", &Route::weights);
}

ORVALE_REGISTER_TYPE(Target, "Tests.Data.Target") {
    type.Operation("Hit", &Target::Hit)
        .Operation("SetValue", &Target::SetValue)
        .Operation("Say", &Target::Say)
        .Operation("Keep", &Target::Keep);
}

ORVALE_REGISTER_TYPE(SpecialTarget, "Tests.Data.SpecialTarget") {
    // Declares the base, so an object's SpecialTarget also counts among its Targets: in the scene
    // tests Target:1 finds one.
    type.Base<Target>().Field("level", &SpecialTarget::level);
}

ORVALE_REGISTER_TYPE(Kitchen, "Tests.Data.Kitchen") {
    type.Field("count", &Kitchen::count)
        .Field("speed", &Kitchen::speed)
        .Field("loud", &Kitchen::loud)
        .Field("title", &Kitchen::title)
        .Field("mood", &Kitchen::mood)
        .Field("offset", &Kitchen::offset)
        .Field("spot", &Kitchen::spot)
        .Field("tint", &Kitchen::tint)
        .Field("numbers", &Kitchen::numbers)
        .Field("path", &Kitchen::path)
        .Field("route", &Kitchen::route)
        .Field("buddy", &Kitchen::buddy)
        .Field("target", &Kitchen::target)
        .Field("clicked", &Kitchen::clicked)
        .Field("scored", &Kitchen::scored)
        .Field("spawn", &Kitchen::spawn)
        .Field("picture", &Kitchen::picture);
}

// The pure virtual Use() rules out construction, so loading must refuse this type by name.
ORVALE_REGISTER_TYPE(AbstractTool, "Tests.Data.AbstractTool") {}

namespace {

// The process id keeps parallel test programs apart and the counter keeps fixtures of one program
// apart.
std::filesystem::path FreshFolder() {
    static std::atomic<int> counter{0};
    auto dir = std::filesystem::temp_directory_path() /
               ("orvale-data-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // Process ids come round again, so a folder left by an ended run could otherwise lend its
    // files to this test.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "scenes");
    std::filesystem::create_directories(dir / "Resources" / "Prefabs");
    return dir;
}

} // namespace

DataTest::DataTest() : root(FreshFolder()) {
    m_previousRuntime = Runtime::CurrentOrNull();
    m_previousRoot = Resources::assetRoot();
    // Cleared first, so the new Runtime is not built while an earlier one is current.
    Runtime::SetCurrent(nullptr);
    runtime = std::make_unique<Runtime>();
    Runtime::SetCurrent(runtime.get());
    Resources::SetAssetRoot(root);
    Data::Install(*runtime);
    Resources::RegisterAssetLoader<Picture>([](const std::filesystem::path& file, std::string& error) {
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            error = "no picture at " + file.filename().string();
            return std::shared_ptr<Picture>();
        }
        auto p = std::make_shared<Picture>();
        p->bytes.assign(std::istreambuf_iterator<char>(in), {});
        return p;
    });
    Log::SetEchoToStderr(false);
    Log::ClearCapture();
    DataJournal().clear();
}

DataTest::~DataTest() {
    // The runtime goes first, while it is still current and its asset root still exists.
    runtime.reset();
    Runtime::SetCurrent(m_previousRuntime);
    Resources::SetAssetRoot(m_previousRoot);
    std::error_code ec;
    // The error_code form reports failure without throwing, as a destructor must not throw.
    std::filesystem::remove_all(root, ec);
}

void DataTest::Write(const std::string& relativePath, const std::string& text) const {
    auto file = root / relativePath;
    std::filesystem::create_directories(file.parent_path());
    // The temporary stream closes at the end of this statement, so the text can be loaded at once.
    std::ofstream(file, std::ios::binary) << text;
}

} // namespace Engine::Testing
