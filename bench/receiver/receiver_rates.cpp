// receiver_rates: how often a send gets through, and how often the receiver hears a signal that was
// never sent. Sends are simulated by the channel simulator, each from its own seed:
//   receiver_rates [--sends N] [--hours H] [--threads T] [--snr DB]
//                  [--gap-drop DB] [--others-below DB] [--min-share S] [--twist DB] [--min-held N]
// prints two Markdown tables. A send counts as decoded when exactly one signal is heard, of the
// level sent, within 20 ms of where it began.

#include "receiver/level_signal_decoder.h"
#include "tools/channel/channel.h"

#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

namespace {

// Runs work(0) to work(count - 1) on the given number of threads and returns once all have
// finished. Calls overlap and finish in no fixed order, so the work passed in must use atomics for
// whatever it shares. Capturing by reference holds because the join below comes before the locals
// go away.
void Parallel(int threads, int count, const std::function<void(int)>& work) {
    std::atomic<int> next{0};
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&] {
            // The atomic increment hands each index to exactly one thread, and a thread with a
            // slow item simply takes fewer of them.
            for (int i = next++; i < count; i = next++)
                work(i);
        });
    for (auto& t : pool)
        t.join();
}

} // namespace

int main(int argc, char** argv) {
    int sends = 1000, threads = 4;
    double hours = 1.0;
    Receiver::DecoderSettings settings;
    std::vector<double> snrs{20.0, 10.0, 5.0, 0.0};
    // Options come in name and value pairs: an unknown name is skipped with its value, and a last
    // name without a value is not read.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--sends"))
            sends = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--hours"))
            hours = std::atof(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--threads"))
            threads = std::max(1, std::atoi(argv[i + 1]));
        // Trying other decoder settings:
        else if (!std::strcmp(argv[i], "--gap-drop"))
            settings.gapDropDb = std::atof(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--others-below"))
            settings.checks.othersBelowDb = std::atof(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--min-share"))
            settings.checks.minShare = std::atof(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--twist"))
            settings.checks.maxTwistDb = std::atof(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--min-held"))
            settings.minHeldFrames = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--snr"))
            snrs = {std::atof(argv[i + 1])};
    }
    const Channel::AppSounds sounds = Channel::LoadAppSounds(ORVALE_ASSET_DIR);
    // The level of each send is taken modulo the number of signals, so an empty set has to stop
    // here.
    if (sounds.signals.empty()) {
        std::fprintf(stderr, "no level signals under %s/sounds/signals\n", ORVALE_ASSET_DIR);
        return 1;
    }
    // The order of both arrays must match the column headings printed below, as the counters are
    // indexed the same way.
    const Channel::Noise kinds[] = {Channel::Noise::White, Channel::Noise::Babble, Channel::Noise::Music};
    const Channel::Room rooms[] = {Channel::Room::Small, Channel::Room::LivingRoom, Channel::Room::Classroom};

    std::printf("Sends decoded (%d per cell; noise white, babble, music in turn; the companion and the main theme "
                "playing; echo + drift: the three rooms in turn, clock ±1 %% in turn)\n\n", sends);
    std::printf("| SNR | no echo, no drift | echo + drift | of which: white | babble | music | small room | living room | classroom |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|\n");
    for (double snr : snrs) {
        std::atomic<int> dry{0}, wet{0};
        std::array<std::atomic<int>, 3> byNoise{}, byRoom{}, noiseSends{}, roomSends{};
        // The first half of the indices are dry sends and the second half echo sends. Both halves
        // use the same n, so each pair shares seed, level and noise. With 1000 sends, i = 1004
        // gives n = 4: babble, living room, clock +1 %.
        Parallel(threads, 2 * sends, [&](int i) {
            const bool echo = i >= sends;
            const int n = echo ? i - sends : i;
            Channel::SendSettings send;
            // The seed depends only on the SNR and n, so the results don't change with the thread
            // count.
            send.seed = static_cast<uint64_t>(1000003 * (snr + 7) + n);
            send.level = 1 + n % static_cast<int>(sounds.signals.size());
            send.noise = kinds[n % 3];
            send.snrDb = snr;
            if (echo) {
                // The room moves on after three sends and the clock sign after nine, so 18 sends
                // in a row cover every mix of noise, room and drift.
                send.room = rooms[(n / 3) % 3];
                send.clockError = (n / 9) % 2 == 0 ? 0.01 : -0.01;
            }
            // Counted before decoding, so that failed sends stay in the divisor. The groups can be
            // uneven: 1000 sends give 334, 333 and 333.
            if (echo) {
                ++roomSends[static_cast<size_t>((n / 3) % 3)];
                ++noiseSends[static_cast<size_t>(n % 3)];
            }
            const Channel::Heard heard = Channel::SimulateSend(sounds, send);
            const auto signals = Receiver::DecodeLevelSignals(heard.samples, settings);
            // The size test comes first, which keeps signals[0] valid; a second signal heard makes
            // the send a failure.
            const bool ok = signals.size() == 1 && signals[0].level == send.level &&
                            std::abs(signals[0].time - heard.signalTime) <= 0.020;
            if (!ok)
                return;
            ++(echo ? wet : dry);
            if (echo) {
                ++byRoom[static_cast<size_t>((n / 3) % 3)];
                ++byNoise[static_cast<size_t>(n % 3)];
            }
        });
        // The floor of 1 avoids dividing by zero when a group got no sends, as two of the rooms do
        // with --sends 1.
        const auto pct = [&](int count, int of) { return 100.0 * count / std::max(1, of); };
        std::printf("| %.0f dB | %.1f %% | %.1f %% | %.1f %% | %.1f %% | %.1f %% | %.1f %% | %.1f %% | %.1f %% |\n", snr,
                    pct(dry, sends), pct(wet, sends), pct(byNoise[0], noiseSends[0]), pct(byNoise[1], noiseSends[1]),
                    pct(byNoise[2], noiseSends[2]), pct(byRoom[0], roomSends[0]), pct(byRoom[1], roomSends[1]),
                    pct(byRoom[2], roomSends[2]));
        // Shows each finished row at once, even through a pipe, while the next SNR is still
        // running.
        std::fflush(stdout);
    }

    // Hours are rounded to whole minutes, each mixed from its own seed and decoded separately: 0.5
    // hours makes 30 runs.
    const int minutes = static_cast<int>(std::lround(hours * 60));
    std::atomic<int> falseSignals{0};
    Parallel(threads, minutes, [&](int m) {
        const std::vector<float> room = Channel::NonSignalMix(sounds, 60, 500 + static_cast<uint64_t>(m));
        falseSignals += static_cast<int>(Receiver::DecodeLevelSignals(room, settings).size());
    });
    // Scaled to an hour, so 3 signals in 120 minutes print as 1.5.
    std::printf("\nFalse signals: %d in %d minutes of the app's other sounds over its theme, music and talk, "
                "through the loudspeaker and a room (%.1f per hour)\n",
                falseSignals.load(), minutes, falseSignals.load() * 60.0 / std::max(1, minutes));
    return 0;
}
