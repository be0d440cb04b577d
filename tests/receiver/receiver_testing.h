#pragma once
// What the receiver's tests share: dial-tone sequences of any timing, silence, and the app's sounds
// loaded once.

#include "receiver/dtmf_analyzer.h"
#include "tools/channel/channel.h"

#include <cmath>
#include <numbers>
#include <string_view>
#include <vector>

namespace ReceiverTesting {

/// How a made-up sequence of keys is played.
struct Tones {
    double toneSeconds = 0.080;
    double pauseSeconds = 0.040;
    double amplitude = 0.316; // each tone, as the app's signals (-10 dBFS)
    double twistDb = 0.0;     // the row tone this much louder than the column tone
};

/// `keys` as dial tones (4 ms raised-cosine edges), no silence before or after.
inline std::vector<float> Dtmf(std::string_view keys, Tones t = {}) {
    const int rate = Receiver::InputRate;
    const size_t tone = static_cast<size_t>(std::lround(t.toneSeconds * rate));
    const size_t pause = static_cast<size_t>(std::lround(t.pauseSeconds * rate));
    const double edge = 0.004 * rate;
    const double rowGain = std::pow(10.0, t.twistDb / 40), columnGain = 1 / rowGain;
    std::vector<float> out;
    for (size_t k = 0; k < keys.size(); ++k) {
        if (k > 0)
            out.insert(out.end(), pause, 0.0f);
        int row = 0, column = 0;
        Receiver::KeyPosition(keys[k], row, column);
        const double low = Receiver::RowFrequencies[static_cast<size_t>(row)];
        const double high = Receiver::ColumnFrequencies[static_cast<size_t>(column)];
        for (size_t i = 0; i < tone; ++i) {
            const double x = static_cast<double>(std::min(i, tone - 1 - i));
            const double envelope = x >= edge ? 1.0 : 0.5 - 0.5 * std::cos(std::numbers::pi * x / edge);
            const double s = static_cast<double>(i) / rate;
            const double v = rowGain * std::sin(2 * std::numbers::pi * low * s) +
                             columnGain * std::sin(2 * std::numbers::pi * high * s);
            out.push_back(static_cast<float>(t.amplitude * envelope * v));
        }
    }
    return out;
}

inline std::vector<float> Silence(double seconds) {
    return std::vector<float>(static_cast<size_t>(std::lround(seconds * Receiver::InputRate)), 0.0f);
}

/// The pieces one after the other.
inline std::vector<float> Join(std::initializer_list<std::vector<float>> parts) {
    std::vector<float> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

/// The app's sounds from the asset folder, loaded once for all tests.
inline const Channel::AppSounds& AppSounds() {
    static const Channel::AppSounds sounds = Channel::LoadAppSounds(ORVALE_ASSET_DIR);
    return sounds;
}

} // namespace ReceiverTesting
