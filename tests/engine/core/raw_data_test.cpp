// Raw data assets: any file's bytes, unchanged, loaded once per path and shared; a missing file
// or a path out of the asset folder gives no asset and says why.

#include "engine/core/raw_data.h"
#include "engine/core/resources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace Engine;

namespace {

class RawDataTest : public ::testing::Test {
public:
    RawDataTest() {
        // The test's name is part of the path, so the two tests here never share a folder even
        // when they run at the same time.
        root = std::filesystem::temp_directory_path() /
               ("orvale-raw-data-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Leftovers of a run that ended early would otherwise count as assets.
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "data");
        // The asset root is shared by the whole process, so the old one is kept and put back in
        // the destructor.
        previousRoot = Resources::assetRoot();
        Resources::SetAssetRoot(root);
    }
    ~RawDataTest() override {
        Resources::SetAssetRoot(previousRoot);
        std::filesystem::remove_all(root);
    }
    void Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        // Binary mode stops platforms with text translation from turning 0x0A into 0x0D 0x0A. The
        // stream creates no folders, so the parent of name must exist.
        std::ofstream out(root / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    std::filesystem::path root;
    std::filesystem::path previousRoot;
};

TEST_F(RawDataTest, GivesEveryByteUnchangedAndSharesOneCopyPerPath) {
    // Zero bytes, a CR LF pair and high bytes must all come through as they are.
    const std::vector<uint8_t> bytes{0xFF, 0xD8, 0x00, 0x0D, 0x0A, 0x1A, 0x80, 0x00};
    Write("data/header.bytes", bytes);
    auto first = Resources::Load<RawData>("data/header.bytes");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(first->bytes().begin(), first->bytes().end()), bytes);
    EXPECT_EQ(first->size(), bytes.size());
    // Equality here means the same object, not merely equal bytes.
    EXPECT_EQ(Resources::Load<RawData>("data/header.bytes"), first);

    // Writing no bytes still creates the file: an empty file is an asset of size 0, unlike a
    // missing one, which is null.
    Write("data/empty.bin", {});
    auto empty = Resources::Load<RawData>("data/empty.bin");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->size(), 0u);
}

TEST_F(RawDataTest, MissingFilesAndPathsOutOfTheFolderGiveNoAsset) {
    Write("secret.bin", {1, 2, 3});
    struct Case {
        const char* path;
        const char* why;
    };
    // All three cases give null, so only the reason text tells them apart. The last one names the
    // folder made by the fixture's constructor.
    for (const Case& c : {Case{"data/missing.bytes", "no file"}, Case{"../secret.bin", "leaves the asset folder"},
                          Case{"data", "it is a folder, not a file"}}) {
        SCOPED_TRACE(c.path);
        std::string error;
        EXPECT_EQ(Resources::LoadAsset(typeid(RawData), c.path, error), nullptr);
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
    }
}

} // namespace
