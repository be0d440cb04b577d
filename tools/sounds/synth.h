#pragma once
// The app's sounds, synthesised from a few soft building blocks (sine partials under smooth
// envelopes, Hann-windowed sparkle grains), so that running the generator again gives the same
// files. Everything is mono at 48 kHz, as float in -1..1.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Sounds {

inline constexpr int SampleRate = 48000;

/// The level of each DTMF tone of a signal: -10 dBFS peak.
inline constexpr double SignalToneAmplitude = 0.31622776601683794;
/// Tone and pause lengths of a signal, in seconds.
inline constexpr double SignalToneSeconds = 0.080;
inline constexpr double SignalPauseSeconds = 0.040;
/// Number of level signals made (level01 … level12).
inline constexpr int SignalLevels = 30;

/// How a sound is stored.
enum class Container { Wav16, OggVorbis };

/// One generated sound: its file name below the sounds folder and its samples.
struct Sound {
    std::string file;
    Container container = Container::Wav16;
    std::vector<float> samples;
};

/// The low and high frequency (Hz) of a DTMF key ("0"…"9", "*", "#", "A"…"D"); false for others.
bool DtmfFrequencies(char key, double& low, double& high);

/// The keys a level's signal sends: "*", the level number from 1 as two digits, "#".
std::string LevelSignalKeys(int level);

/// A DTMF signal of `keys`: each tone SignalToneSeconds long with 4 ms raised-cosine edges,
/// SignalPauseSeconds of silence between two tones, no silence before or after.
std::vector<float> DtmfSignal(std::string_view keys);

/// The interface sounds: tap, alert, snap, level complete and its companion, the send companion,
/// the main theme, the wrong-drop nudge and the locked wobble.
std::vector<Sound> InterfaceSounds();

/// The level signals, "signals/level01.wav" … "signals/level12.wav".
std::vector<Sound> LevelSignals();

/// Interface sounds and level signals together, in that order.
std::vector<Sound> AllSounds();

/// A sample as it is stored in a 16-bit file: round(x × 32767), clamped.
int16_t ToPcm16(float sample);

} // namespace Sounds
