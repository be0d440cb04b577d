// The app itself, headless: level 1 is played with pointer events (every piece dragged and twisted
// into its niche), the send popup is answered, the disc is flicked, and the recording of the run
// holds level 1's signal, the DTMF keys "*01#", found with Goertzel filters.

#include "engine/audio/audio_clip.h"
#include "engine/render/image_codec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

const std::string kBinary = std::string(ORVALE_BINARY_DIR) + "/orvale-play";
const std::string kScript = std::string(ORVALE_SOURCE_DIR) + "/tests/e2e/tangram_level01.script";

// Power of one frequency over a block of mono samples (Goertzel).
double Goertzel(const float* x, int n, double frequency, double rate) {
    const double w = 2 * M_PI * frequency / rate, c = 2 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (int i = 0; i < n; ++i) {
        const double s = x[i] + c * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    return s1 * s1 + s2 * s2 - c * s1 * s2;
}

// The DTMF keys heard in `mono`, one per tone: a block counts when one row and one column
// frequency each stand well above the others of their group and carry most of the block's energy.
std::string DecodeDtmf(const std::vector<float>& mono, double rate) {
    static const double rows[] = {697, 770, 852, 941};
    static const double cols[] = {1209, 1336, 1477, 1633};
    static const char keys[4][5] = {"123A", "456B", "789C", "*0#D"};
    const int block = static_cast<int>(rate * 0.02);
    std::string out;
    char last = 0;
    int gap = 0;
    for (size_t at = 0; at + block <= mono.size(); at += block / 2) {
        const float* x = mono.data() + at;
        double energy = 0;
        for (int i = 0; i < block; ++i)
            energy += static_cast<double>(x[i]) * x[i];
        char key = 0;
        if (energy > 1e-3 * block) {
            double pr[4], pc[4];
            for (int i = 0; i < 4; ++i) {
                pr[i] = Goertzel(x, block, rows[i], rate);
                pc[i] = Goertzel(x, block, cols[i], rate);
            }
            int r = static_cast<int>(std::max_element(pr, pr + 4) - pr);
            int c = static_cast<int>(std::max_element(pc, pc + 4) - pc);
            bool clear = true;
            for (int i = 0; i < 4; ++i) {
                clear = clear && (i == r || pr[i] * 20 < pr[r]) && (i == c || pc[i] * 20 < pc[c]);
            }
            // A pure tone's Goertzel power is (n/2 · amplitude)², its energy n/2 · amplitude².
            const double toneEnergy = (pr[r] + pc[c]) * 2 / block;
            if (clear && toneEnergy > 0.6 * energy)
                key = keys[r][c];
        }
        // A tone of 80 ms spans several blocks and a pause of 40 ms at least three, so a key is new
        // when it differs from the last one or follows a pause; a block lost at a tone's edge is not.
        if (key) {
            if (key != last || gap >= 3)
                out += key;
            last = key;
            gap = 0;
        } else {
            ++gap;
        }
    }
    return out;
}

TEST(TangramEndToEnd, ALevelPlayedWithPointerEventsIsSentAndItsSignalIsHeard) {
    if (!std::filesystem::exists(kBinary))
        GTEST_SKIP() << "orvale-play is not built";
    auto dir = std::filesystem::temp_directory_path() / ("orvale-tangram-e2e-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string command = "cd '" + dir.string() + "' && LANG=C LC_ALL= '" + kBinary +
                                "' --headless --scene Tangram --data-dir data --script '" + kScript +
                                "' --record-audio run.wav 2>log.txt";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    for (const char* shot : {"play.png", "popup.png", "tutorial.png", "send.png"}) {
        auto bytes = Engine::ReadFileBytes((dir / shot).string());
        ASSERT_TRUE(bytes) << shot;
        auto picture = Engine::DecodePng(*bytes);
        ASSERT_TRUE(picture) << shot;
        EXPECT_EQ(picture->width(), 1280);
        EXPECT_EQ(picture->height(), 800);
    }
    // Mid-play the piece in hand still stands on the right; the send screen shows the disc with
    // the finished square (orange) on it, low in the middle.
    auto send = Engine::DecodePng(*Engine::ReadFileBytes((dir / "send.png").string()));
    auto middle = send->GetPixel(640, 800 - 205);
    EXPECT_GT(middle.r, 0.9f);
    EXPECT_LT(middle.b, 0.45f);

    auto clip = Engine::AudioClip::TryLoadFile((dir / "run.wav").string());
    ASSERT_TRUE(clip) << "no recording";
    std::vector<float> mono;
    auto samples = clip.clip->samples();
    for (size_t i = 0; i + 1 < samples.size(); i += 2)
        mono.push_back(0.5f * (samples[i] + samples[i + 1]));
    const std::string heard = DecodeDtmf(mono, Engine::AudioClip::SampleRate);
    EXPECT_NE(heard.find("*01#"), std::string::npos) << "heard \"" << heard << "\"";
    std::filesystem::remove_all(dir);
}

} // namespace
