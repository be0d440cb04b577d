// The drawing board end to end: a fresh install opens the menu and the drawing card, draws 12
// points, saves them into the first slot and quits; a second start on the same data folder loads
// the drawing, undoes twice and redoes once. The settings database (read with SQLite itself) and
// the screenshots must tell the same story.

#include "engine/render/image_codec.h"
#include "engine/render/texture.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const std::string kBinary = std::string(ORVALE_BINARY_DIR) + "/orvale-play";
const std::string kScripts = std::string(ORVALE_SOURCE_DIR) + "/tests/e2e/";
// "DrawController.saveSlots" and U+030B COMBINING DOUBLE ACUTE ACCENT.
const std::string kPrefix = "DrawController.saveSlots\xCC\x8B";

struct Move {
    int x, y;
};
// The path of make_drawing_script.py: A1 B2 C1 D2 E1 E3 C3 A3 A5 C4 E5 D4.
const std::vector<Move> kPath = {{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 0}, {4, 2},
                                 {2, 2}, {0, 2}, {0, 4}, {2, 3}, {4, 4}, {3, 3}};

bool RunApp(const std::filesystem::path& dir, const std::string& script) {
    const std::string command = "cd '" + dir.string() + "' && LANG=C LC_ALL= LC_MESSAGES= '" + kBinary +
                                "' --headless --data-dir data --script '" + kScripts + script + "' 2>>log.txt";
    return std::system(command.c_str()) == 0;
}

Engine::Texture Shot(const std::filesystem::path& file) {
    auto bytes = Engine::ReadFileBytes(file.string());
    EXPECT_TRUE(bytes) << file;
    if (!bytes)
        return Engine::Texture(1, 1, Engine::TextureFormat::RGBA32);
    auto picture = Engine::DecodePng(*bytes);
    EXPECT_TRUE(picture) << file;
    return picture ? std::move(*picture) : Engine::Texture(1, 1, Engine::TextureFormat::RGBA32);
}

struct Region {
    const char* name;
    int left, top, right, bottom; // pixels of a 1280 x 800 shot, from the top left
};
const Region kGridCard{"grid card", 215, 70, 875, 760};
const Region kMoveList{"move list", 945, 320, 1245, 666};

// Mean colour difference of two shots over a region (0 = the same, 3 = black against white).
double Difference(const Engine::Texture& a, const Engine::Texture& b, const Region& r) {
    if (a.width() != 1280 || b.width() != 1280)
        return 3;
    double sum = 0;
    int n = 0;
    for (int y = r.top; y < r.bottom; y += 2)
        for (int x = r.left; x < r.right; x += 2) {
            auto p = a.GetPixel(x, y), q = b.GetPixel(x, y);
            sum += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
            ++n;
        }
    return sum / n;
}

// The share of a region's pixels in one colour (0xRRGGBB).
double ColorShare(const Engine::Texture& t, const Region& r, unsigned rgb) {
    const float want[3] = {((rgb >> 16) & 255) / 255.f, ((rgb >> 8) & 255) / 255.f, (rgb & 255) / 255.f};
    int hits = 0, n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x, ++n) {
            auto c = t.GetPixel(x, y);
            hits += std::abs(c.r - want[0]) < 0.08f && std::abs(c.g - want[1]) < 0.08f &&
                    std::abs(c.b - want[2]) < 0.08f;
        }
    return n ? double(hits) / n : 0;
}
constexpr unsigned kLineBlue = 0x118AB2, kAccent = 0xE07A5F;

class StoredInts {
public:
    explicit StoredInts(const std::filesystem::path& file) {
        if (sqlite3_open_v2(file.c_str(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            ADD_FAILURE() << "cannot open " << file;
    }
    ~StoredInts() { sqlite3_close(m_db); }
    /// The integer stored under the byte-exact key, or nothing.
    std::optional<int> Get(const std::string& key) const {
        sqlite3_stmt* st = nullptr;
        std::optional<int> out;
        if (sqlite3_prepare_v2(m_db, "SELECT value FROM settings WHERE key = ?1", -1, &st, nullptr) == SQLITE_OK) {
            sqlite3_bind_blob(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(st) == SQLITE_ROW)
                out = sqlite3_column_int(st, 0);
        }
        sqlite3_finalize(st);
        return out;
    }
    int CountLike(const std::string& prefix) const {
        sqlite3_stmt* st = nullptr;
        int n = -1;
        if (sqlite3_prepare_v2(m_db, "SELECT COUNT(*) FROM settings WHERE substr(key, 1, ?2) = ?1", -1, &st,
                               nullptr) == SQLITE_OK) {
            sqlite3_bind_blob(st, 1, prefix.data(), static_cast<int>(prefix.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int(st, 2, static_cast<int>(prefix.size()));
            if (sqlite3_step(st) == SQLITE_ROW)
                n = sqlite3_column_int(st, 0);
        }
        sqlite3_finalize(st);
        return n;
    }

private:
    sqlite3* m_db = nullptr;
};

TEST(DrawingEndToEnd, ADrawingSavedOnTheFirstStartLoadsOnTheSecondAndUndoRedoFollowIt) {
    if (!std::filesystem::exists(kBinary))
        GTEST_SKIP() << "orvale-play is not built";
    auto dir = std::filesystem::temp_directory_path() / ("orvale-drawing-e2e-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);

    ASSERT_TRUE(RunApp(dir, "drawing_first.script")) << "see " << (dir / "log.txt");
    {
        // The first slot holds the 12 moves: the count, then x and y of each move in drawing order.
        StoredInts store(dir / "data" / "settings.sqlite3");
        EXPECT_EQ(store.Get(kPrefix + "[0]"), 12);
        for (size_t j = 0; j < kPath.size(); ++j) {
            SCOPED_TRACE("move " + std::to_string(j));
            const std::string move = kPrefix + "[0][" + std::to_string(j) + "]";
            EXPECT_EQ(store.Get(move + ".x"), kPath[j].x);
            EXPECT_EQ(store.Get(move + ".y"), kPath[j].y);
        }
        EXPECT_EQ(store.Get(kPrefix + "[0][12].x"), std::nullopt);
        // Every slot was written, the 15 others as empty.
        for (int i = 1; i < 16; ++i)
            EXPECT_EQ(store.Get(kPrefix + "[" + std::to_string(i) + "]"), 0) << "slot " << i;
        EXPECT_EQ(store.CountLike(kPrefix), 16 + 2 * 12);
        // Without the accent nothing is stored.
        EXPECT_EQ(store.CountLike("DrawController.saveSlots["), 0);
    }
    const Engine::Texture empty = Shot(dir / "board-empty.png"), eleven = Shot(dir / "board-11.png"),
                          twelve = Shot(dir / "board-12.png"), saved = Shot(dir / "board-saved.png");
    EXPECT_GT(Difference(empty, twelve, kGridCard), 0.05) << "the path is drawn";
    EXPECT_GT(Difference(eleven, twelve, kMoveList), 0.01) << "the 12th move adds a label";
    EXPECT_LT(Difference(twelve, saved, kGridCard), 0.002) << "the board keeps its moves after a save";
    EXPECT_GT(Difference(twelve, Shot(dir / "popup-home.png"), kGridCard), 0.2) << "home asks first";
    // The save panel chose the first slot (a fresh install has them all empty): the highlight ring
    // is around slot 1 only.
    const Engine::Texture savePanel = Shot(dir / "save-panel.png");
    EXPECT_GT(ColorShare(savePanel, Region{"ring 1", 36, 246, 194, 404}, kAccent), 0.03);
    EXPECT_EQ(ColorShare(savePanel, Region{"ring 2", 200, 246, 340, 404}, kAccent), 0);

    ASSERT_TRUE(RunApp(dir, "drawing_second.script")) << "see " << (dir / "log.txt");
    const Engine::Texture loadPanel = Shot(dir / "load-panel.png"), loaded = Shot(dir / "board-loaded.png"),
                          undoRedo = Shot(dir / "board-undo-redo.png");
    // The load panel's first slot previews the drawing; the second is empty.
    const Region slot1{"slot 1", 53, 263, 177, 387}, slot2{"slot 2", 203, 263, 327, 387};
    EXPECT_GT(ColorShare(loadPanel, slot1, kLineBlue), 0.05);
    EXPECT_EQ(ColorShare(loadPanel, slot2, kLineBlue), 0);
    // The loaded board is the saved one, point for point and label for label.
    EXPECT_LT(Difference(loaded, twelve, kGridCard), 0.002);
    EXPECT_LT(Difference(loaded, twelve, kMoveList), 0.002);
    // Two undos and one redo leave 11 moves: the board as it was before the 12th press.
    EXPECT_LT(Difference(undoRedo, eleven, kGridCard), 0.002);
    EXPECT_LT(Difference(undoRedo, eleven, kMoveList), 0.002);
    EXPECT_GT(Difference(undoRedo, twelve, kGridCard), 0.005);
    // The export question shows the card's picture between its message and its buttons, live: the
    // loaded drawing's path is on it.
    const Region preview{"preview", 560, 410, 720, 500};
    EXPECT_GT(Difference(Shot(dir / "popup-export.png"), Shot(dir / "popup-home.png"), preview), 0.1);
    EXPECT_GT(ColorShare(Shot(dir / "popup-export.png"), preview, kLineBlue), 0.02);
    // The back key closed the export question, and home, once confirmed, opened the main menu.
    EXPECT_LT(Difference(Shot(dir / "board-back.png"), undoRedo, kGridCard), 0.002);
    const Region wholeMenu{"menu", 0, 0, 1280, 800};
    // (The pointer that pressed OK now hovers over the tangram card, which tints it a little.)
    EXPECT_LT(Difference(Shot(dir / "menu-back.png"), Shot(dir / "menu-second.png"), wholeMenu), 0.03);
    EXPECT_GT(Difference(Shot(dir / "menu-back.png"), undoRedo, wholeMenu), 0.1);
    {
        // Loading, undoing and redoing never write the slots.
        StoredInts store(dir / "data" / "settings.sqlite3");
        EXPECT_EQ(store.Get(kPrefix + "[0]"), 12);
        EXPECT_EQ(store.CountLike(kPrefix), 16 + 2 * 12);
    }
    std::filesystem::remove_all(dir);
}

} // namespace
