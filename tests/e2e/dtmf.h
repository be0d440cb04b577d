#pragma once
// DTMF keys heard in a recording of the app, found with Goertzel filters, as a receiving device
// would pick up a level's signal from the mix of everything that plays.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace E2E {

// Power of one frequency over a block of mono samples (Goertzel).
inline double Goertzel(const float* x, int n, double frequency, double rate) {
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
// Blocks are 40 ms long, 10 ms apart: at 20 ms a tone on 697 Hz leaks into the filter of 770 Hz,
// 73 Hz away, only 13 dB down, right at the rule's edge, so anything else that plays near 770 Hz
// (the music) would hide the key; at 40 ms the leak is some 29 dB down.
inline std::string DecodeDtmf(const std::vector<float>& mono, double rate) {
    static const double rows[] = {697, 770, 852, 941};
    static const double cols[] = {1209, 1336, 1477, 1633};
    static const char keys[4][5] = {"123A", "456B", "789C", "*0#D"};
    const int block = static_cast<int>(rate * 0.04);
    std::string out;
    char last = 0;
    int gap = 0;
    for (size_t at = 0; at + block <= mono.size(); at += block / 4) {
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
        // A block counts only while a tone fills 60 % of it, so a pause of 40 ms between two tones
        // spans four blocks or more and an 80 ms tone five whole ones: a key is new when it differs
        // from the last one or follows a pause; a block lost at a tone's edge is not.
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

} // namespace E2E
