#pragma once
// The channel simulator: what a room does to a send on its way from the tablet's loudspeaker to a
// receiving device's microphone. Deterministic from a seed, so a failing case can be played again.
//
// A send is the mix the app plays: the level's signal, the send screen's companion (`hfMask`,
// started in the same frame) and, when the music is on, the main theme looping under it (each at
// its channel's volume, 1). The chain then applies, in order: the sender's clock running off (the
// whole send resampled), a small loudspeaker's band (4th-order high-pass at 300 Hz and low-pass
// at 7 kHz), a room (a synthetic impulse response: direct sound, early reflections, a diffuse tail)
// and background noise at a signal-to-noise ratio.

#include <complex>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace Channel {

inline constexpr int SampleRate = 48000;

/// The app's sounds as the simulator uses them: mono, 48 kHz, decoded by the engine's clip loader.
struct AppSounds {
    /// signals[level - 1]: "signals/levelNN.wav", for every level that ships one.
    std::vector<std::vector<float>> signals;
    std::vector<float> sendMask;  // "send_mask.wav", the send screen's `hfMask`
    std::vector<float> mainTheme; // "main_theme.ogg", looped by the app
    /// Taps, snaps, alerts, the finished level and its companion: the app's other sounds.
    std::vector<std::vector<float>> effects;
};

/// Loads the app's sounds from an asset folder (with "sounds/" under it); empty vectors for files
/// that cannot be read (the error is logged by the loader).
AppSounds LoadAppSounds(const std::string& assetDir);

/// The kinds of room the simulator builds impulse responses for.
enum class Room {
    None,       // straight into the microphone
    Small,      // a small room close to the device: reverberation 0.25 s, direct sound 8 dB above the rest
    LivingRoom, // 0.4 s, direct 4 dB above
    Classroom,  // 0.6 s, direct 2 dB above
};

/// Background noise.
enum class Noise {
    None,
    White,  // Gaussian
    Babble, // six synthetic talkers: voiced pulses through moving formants, syllable by syllable
    Music,  // a synthetic piece on the chromatic scale (notes of harmonic partials, chords)
};

/// One send through one room.
struct SendSettings {
    uint64_t seed = 1;
    int level = 1;
    /// Seconds of the send before the signal starts and after it ends.
    double leadSeconds = 0.5, tailSeconds = 0.5;
    bool hfMask = true;
    bool mainTheme = true;
    /// The sender's clock error: +0.01 plays the send 1 % fast (shorter, higher).
    double clockError = 0.0;
    bool loudspeaker = true;
    Room room = Room::None;
    Noise noise = Noise::None;
    /// Signal-to-noise ratio: the signal's mean square over its tones (as it reaches the
    /// microphone) against the noise's mean square.
    double snrDb = 20.0;
};

/// What the microphone hears.
struct Heard {
    std::vector<float> samples;
    /// Where the signal's first tone begins in `samples`, in seconds.
    double signalTime = 0.0;
};

/// The send the app plays (signal, companion, theme) as the loudspeaker is fed, before the room.
std::vector<float> MixSend(const AppSounds& sounds, const SendSettings& send);

/// A whole simulated send: MixSend, then the channel.
Heard SimulateSend(const AppSounds& sounds, const SendSettings& send);

/// The channel alone applied to `input` (for example the app's own recording). The SNR refers to
/// `reference` (the signal alone, as it was mixed into `input`) when given, else to the loudest
/// parts of `input` (its 20 ms stretches within 10 dB of the loudest).
std::vector<float> ApplyChannel(std::span<const float> input, const SendSettings& send,
                                std::span<const float> reference = {});

/// A room's impulse response of the kind, drawn from `seed`; {1} for Room::None.
std::vector<float> RoomResponse(Room room, uint64_t seed);

/// `seconds` of background noise of the kind, unscaled (about -20 dBFS), drawn from `seed`.
std::vector<float> MakeNoise(Noise noise, double seconds, uint64_t seed);

/// `seconds` of what a room with the app in it sounds like when no signal is sent: the theme
/// looping, the app's other sounds and the send companion at random moments, background music and
/// talk at random levels, through the loudspeaker and a room. For counting false signals.
std::vector<float> NonSignalMix(const AppSounds& sounds, double seconds, uint64_t seed);

/// Display names for tables.
/// In-place radix-2 FFT of `x`, whose length must be a power of two; the inverse is scaled by 1/n.
void Fft(std::vector<std::complex<double>>& x, bool inverse);

const char* RoomName(Room room);
const char* NoiseName(Noise noise);

} // namespace Channel
