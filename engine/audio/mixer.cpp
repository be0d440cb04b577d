#include "engine/audio/mixer.h"

#include "engine/audio/audio_clip.h"
#include "engine/audio/voice.h"
#include "engine/core/log.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <deque>
#include <utility>
#include <vector>

namespace Engine {

namespace {

// A published position packs the start's serial (low 24 bits) over the frame position (40 bits, over
// 250 days at 48 kHz), so one atomic load tells whether the position belongs to the current start.
constexpr int positionBits = 40;
constexpr uint64_t positionMask = (uint64_t{1} << positionBits) - 1;
constexpr uint32_t serialMask = 0xFFFFFF;

uint64_t PackPosition(uint32_t serial, int64_t frames) {
    return (uint64_t{serial & serialMask} << positionBits) | (static_cast<uint64_t>(frames) & positionMask);
}

struct Command {
    enum class Kind : uint8_t { Attach, Detach, Play, Stop };
    Kind kind = Kind::Stop;
    uint32_t slot = 0;
    uint32_t generation = 0;
    uint32_t serial = 0;
    const AudioClip* clip = nullptr; // kept alive by the main side until the audio side acknowledges
    int64_t delayFrames = 0;
    uint64_t seq = 0;
};

// Single-producer (main thread) single-consumer (audio thread) ring of commands.
class CommandRing {
public:
    explicit CommandRing(int capacity)
        : mask(std::bit_ceil(static_cast<size_t>(std::max(capacity, 2))) - 1),
          buffer(std::make_unique<Command[]>(mask + 1)) {}

    bool TryPush(const Command& command) {
        const uint64_t h = head.load(std::memory_order_relaxed);
        if (h - tail.load(std::memory_order_acquire) > mask)
            return false;
        buffer[h & mask] = command;
        head.store(h + 1, std::memory_order_release);
        return true;
    }

    bool TryPop(Command& command) {
        const uint64_t t = tail.load(std::memory_order_relaxed);
        if (t == head.load(std::memory_order_acquire))
            return false;
        command = buffer[t & mask];
        tail.store(t + 1, std::memory_order_release);
        return true;
    }

private:
    size_t mask;
    std::unique_ptr<Command[]> buffer;
    alignas(64) std::atomic<uint64_t> head{0};
    alignas(64) std::atomic<uint64_t> tail{0};
};

// Written by one side, read by the other.
struct SharedSlot {
    std::atomic<float> volume{1.0f};                   // main → audio
    std::atomic<int> priority{Voice::DefaultPriority}; // main → audio
    std::atomic<bool> loop{false};                     // main → audio
    std::atomic<uint64_t> position{0};                 // audio → main, PackPosition
    std::atomic<uint32_t> endedSerial{0};              // audio → main: the start whose clip ended
};

// The audio thread's own view of a slot.
struct AudioSlot {
    bool attached = false;
    bool playing = false;  // started and not ended (waiting counts)
    bool sounding = false; // the delay is over
    uint32_t generation = 0;
    uint32_t serial = 0;
    const AudioClip* clip = nullptr;
    int64_t position = 0;
    int64_t delay = 0;
    int64_t startFrame = 0; // mixed frame at which it began sounding
    uint64_t startSeq = 0;  // orders starts on the same frame
};

// The main thread's view of a slot.
struct MainSlot {
    Voice* voice = nullptr;
    uint32_t generation = 0;
    std::shared_ptr<const AudioClip> clipInUse; // what the audio side may be reading
};

struct Candidate {
    uint32_t slot;
    int offset; // first frame of the block at which the voice sounds
    int priority;
};

} // namespace

struct Mixer::Impl {
    explicit Impl(const MixerSettings& s)
        : capacity(std::max(s.maxVoices, 1)), shared(std::make_unique<SharedSlot[]>(capacity)),
          audio(std::make_unique<AudioSlot[]>(capacity)), candidates(std::make_unique<Candidate[]>(capacity)),
          main(capacity), ring(s.commandCapacity), voiceLimit(std::max(s.voiceLimit, 0)) {
        freeSlots.reserve(capacity);
        for (int i = capacity - 1; i >= 0; --i)
            freeSlots.push_back(static_cast<uint32_t>(i));
    }

    // Main thread.
    uint64_t Submit(Command command) {
        command.seq = nextSeq++;
        FlushOverflow();
        if (!overflow.empty() || !ring.TryPush(command))
            overflow.push_back(command);
        return command.seq;
    }

    void FlushOverflow() {
        while (!overflow.empty() && ring.TryPush(overflow.front()))
            overflow.pop_front();
    }

    // Releases what the audio side has acknowledged letting go of and sends queued commands.
    void Reclaim() {
        FlushOverflow();
        const uint64_t ack = appliedSeq.load(std::memory_order_acquire);
        std::erase_if(retired, [ack](const auto& r) { return r.first <= ack; });
        std::erase_if(pendingFree, [this, ack](const auto& p) {
            if (p.first > ack)
                return false;
            freeSlots.push_back(p.second);
            return true;
        });
    }

    void Retire(uint32_t slot, uint64_t seq) {
        if (main[slot].clipInUse)
            retired.emplace_back(seq, std::move(main[slot].clipInUse));
        main[slot].clipInUse.reset();
    }

    bool Owns(VoiceHandle h) const {
        return h.valid() && h.index < static_cast<uint32_t>(capacity) &&
               main[h.index].generation == h.generation && main[h.index].voice != nullptr;
    }

    // Audio thread.
    void Apply(const Command& c) {
        AudioSlot& a = audio[c.slot];
        if (c.kind == Command::Kind::Attach) {
            a = AudioSlot{};
            a.attached = true;
            a.generation = c.generation;
            highWater = std::max(highWater, c.slot + 1);
            return;
        }
        if (!a.attached || a.generation != c.generation)
            return;
        switch (c.kind) {
        case Command::Kind::Detach:
            a = AudioSlot{};
            break;
        case Command::Kind::Play:
            a.playing = true;
            a.sounding = false;
            a.clip = c.clip;
            a.position = 0;
            a.delay = c.delayFrames;
            a.serial = c.serial;
            a.startSeq = c.seq;
            shared[c.slot].position.store(PackPosition(c.serial, 0), std::memory_order_relaxed);
            break;
        case Command::Kind::Stop:
            a.playing = false;
            a.sounding = false;
            a.clip = nullptr;
            break;
        case Command::Kind::Attach:
            break;
        }
    }

    void End(uint32_t slot) {
        AudioSlot& a = audio[slot];
        shared[slot].position.store(PackPosition(a.serial, a.clip ? a.clip->MixFrames() : 0),
                                    std::memory_order_relaxed);
        a.playing = false;
        a.sounding = false;
        a.clip = nullptr;
        a.position = 0;
        shared[slot].endedSerial.store(a.serial, std::memory_order_release);
    }

    // Advances one voice by the block from `offset` on, adding it to `out` when audible.
    void Render(uint32_t slot, int offset, int frames, bool audible, float* out) {
        AudioSlot& a = audio[slot];
        const float volume = shared[slot].volume.load(std::memory_order_relaxed);
        const bool loop = shared[slot].loop.load(std::memory_order_relaxed);
        const int64_t clipFrames = a.clip->MixFrames();
        const int64_t ready = a.clip->ReadyFrames();
        const float* src = a.clip->MixData();
        int64_t remaining = frames - offset;
        float* dst = out + static_cast<int64_t>(offset) * Channels;
        while (remaining > 0) {
            if (a.position >= clipFrames) {
                if (!loop || clipFrames == 0) {
                    End(slot);
                    return;
                }
                a.position = 0;
            }
            // A clip decoded as it plays that the decoder has not reached yet (the main thread
            // stalled for longer than the lead): the voice waits where it is, so nothing is skipped.
            if (a.position >= ready)
                break;
            const int64_t n = std::min({remaining, clipFrames - a.position, ready - a.position});
            if (audible) {
                const float* s = src + a.position * Channels;
                const int64_t count = n * Channels;
                for (int64_t i = 0; i < count; ++i)
                    dst[i] += s[i] * volume;
            }
            a.position += n;
            dst += n * Channels;
            remaining -= n;
        }
        // A clip that ends exactly at the block's end is over now, not one block later.
        if (a.position >= clipFrames && (!loop || clipFrames == 0)) {
            End(slot);
            return;
        }
        shared[slot].position.store(PackPosition(a.serial, a.position), std::memory_order_relaxed);
    }

    const int capacity;
    std::unique_ptr<SharedSlot[]> shared;

    // Audio thread only.
    std::unique_ptr<AudioSlot[]> audio;
    std::unique_ptr<Candidate[]> candidates;
    uint32_t highWater = 0;

    // Main thread only.
    std::vector<MainSlot> main;
    std::vector<uint32_t> freeSlots;
    std::vector<std::pair<uint64_t, uint32_t>> pendingFree;                     // (seq, slot)
    std::vector<std::pair<uint64_t, std::shared_ptr<const AudioClip>>> retired; // (seq, clip)
    std::deque<Command> overflow;
    uint64_t nextSeq = 1;
    uint32_t nextGeneration = 1;
    uint32_t nextSerial = 1;
    int registered = 0;

    CommandRing ring;
    std::atomic<uint64_t> appliedSeq{0};
    std::atomic<int> voiceLimit;
    std::atomic<int64_t> mixed{0};
};

Mixer::Mixer(MixerSettings settings) : impl(std::make_unique<Impl>(settings)) {}

Mixer::~Mixer() {
    for (auto& slot : impl->main)
        if (slot.voice)
            slot.voice->Orphan();
}

void Mixer::Mix(float* outInterleavedStereo, int frames) noexcept {
    if (!outInterleavedStereo || frames <= 0)
        return;
    Impl& m = *impl;
    std::fill(outInterleavedStereo, outInterleavedStereo + static_cast<int64_t>(frames) * Channels, 0.0f);

    Command command;
    uint64_t applied = 0;
    while (m.ring.TryPop(command)) {
        m.Apply(command);
        applied = command.seq;
    }
    if (applied != 0)
        m.appliedSeq.store(applied, std::memory_order_release);

    // Collect the voices that sound during this block; delays are counted down in mixed frames.
    const int64_t blockStart = m.mixed.load(std::memory_order_relaxed);
    int count = 0;
    for (uint32_t i = 0; i < m.highWater; ++i) {
        AudioSlot& a = m.audio[i];
        if (!a.playing)
            continue;
        if (a.delay >= frames) {
            a.delay -= frames;
            continue;
        }
        const int offset = static_cast<int>(a.delay);
        a.delay = 0;
        if (!a.sounding) {
            a.sounding = true;
            a.startFrame = blockStart + offset;
        }
        m.candidates[count++] = Candidate{i, offset, m.shared[i].priority.load(std::memory_order_relaxed)};
    }

    const int limit = m.voiceLimit.load(std::memory_order_relaxed);
    if (count > limit) {
        // Most important first: lower priority number, then the earlier start.
        std::sort(m.candidates.get(), m.candidates.get() + count,
                  [&m](const Candidate& x, const Candidate& y) {
                      if (x.priority != y.priority)
                          return x.priority < y.priority;
                      const AudioSlot& ax = m.audio[x.slot];
                      const AudioSlot& ay = m.audio[y.slot];
                      if (ax.startFrame != ay.startFrame)
                          return ax.startFrame < ay.startFrame;
                      return ax.startSeq < ay.startSeq;
                  });
    }
    for (int c = 0; c < count; ++c)
        m.Render(m.candidates[c].slot, m.candidates[c].offset, frames, c < limit, outInterleavedStereo);

    m.mixed.store(blockStart + frames, std::memory_order_release);
}

void Mixer::Update() {
    Impl& m = *impl;
    m.Reclaim();
    constexpr int64_t ahead = static_cast<int64_t>(AudioClip::kDecodeAheadSeconds * AudioClip::SampleRate);
    for (uint32_t i = 0; i < static_cast<uint32_t>(m.capacity); ++i) {
        // Clips decoded as they play stay decoded well ahead of where their voice is.
        if (const AudioClip* clip = m.main[i].clipInUse.get(); clip && !clip->isDecoded()) {
            const auto at = static_cast<int64_t>(m.shared[i].position.load(std::memory_order_relaxed) & positionMask);
            clip->DecodeAhead(at + ahead);
        }
        Voice* voice = m.main[i].voice;
        if (voice && voice->playing &&
            m.shared[i].endedSerial.load(std::memory_order_acquire) == voice->serial)
            voice->playing = false;
    }
}

void Mixer::SetVoiceLimit(int limit) {
    impl->voiceLimit.store(std::max(limit, 0), std::memory_order_relaxed);
}

int Mixer::voiceLimit() const {
    return impl->voiceLimit.load(std::memory_order_relaxed);
}

int Mixer::registeredVoiceCount() const {
    return impl->registered;
}

int64_t Mixer::mixedFrames() const {
    return impl->mixed.load(std::memory_order_acquire);
}

VoiceHandle Mixer::Attach(Voice& voice) {
    Impl& m = *impl;
    if (m.freeSlots.empty())
        m.Reclaim(); // slots the audio side has let go of since the last frame
    if (m.freeSlots.empty()) {
        Log::Error("Mixer: no free voice slot (" + std::to_string(m.capacity) +
                   " voices registered or leaving)");
        return {};
    }
    const uint32_t slot = m.freeSlots.back();
    m.freeSlots.pop_back();
    uint32_t generation = m.nextGeneration++;
    if (generation == 0)
        generation = m.nextGeneration++;
    m.main[slot] = MainSlot{&voice, generation, nullptr};
    ++m.registered;
    m.Submit(Command{Command::Kind::Attach, slot, generation});
    return VoiceHandle{slot, generation};
}

void Mixer::Detach(VoiceHandle handle) {
    Impl& m = *impl;
    if (!m.Owns(handle))
        return;
    const uint64_t seq = m.Submit(Command{Command::Kind::Detach, handle.index, handle.generation});
    m.Retire(handle.index, seq);
    m.main[handle.index].voice = nullptr;
    m.main[handle.index].generation = 0;
    m.pendingFree.emplace_back(seq, handle.index);
    --m.registered;
}

void Mixer::PublishParameters(VoiceHandle handle, float volume, int priority, bool loop) {
    Impl& m = *impl;
    if (!m.Owns(handle))
        return;
    SharedSlot& s = m.shared[handle.index];
    s.volume.store(volume, std::memory_order_relaxed);
    s.priority.store(priority, std::memory_order_relaxed);
    s.loop.store(loop, std::memory_order_relaxed);
}

uint32_t Mixer::Start(VoiceHandle handle, std::shared_ptr<const AudioClip> clip, int64_t delayFrames) {
    Impl& m = *impl;
    if (!m.Owns(handle) || !clip)
        return 0;
    uint32_t serial = m.nextSerial++;
    if (serial == 0)
        serial = m.nextSerial++;
    // Opens a deferred clip and decodes its start before the audio side can see it.
    clip->PrepareForPlay();
    const uint64_t seq = m.Submit(Command{Command::Kind::Play, handle.index, handle.generation, serial,
                                          clip.get(), std::max<int64_t>(delayFrames, 0)});
    m.Retire(handle.index, seq);
    m.main[handle.index].clipInUse = std::move(clip);
    return serial;
}

void Mixer::Halt(VoiceHandle handle) {
    Impl& m = *impl;
    if (!m.Owns(handle))
        return;
    const uint64_t seq = m.Submit(Command{Command::Kind::Stop, handle.index, handle.generation});
    m.Retire(handle.index, seq);
}

double Mixer::PositionSeconds(VoiceHandle handle, uint32_t serial) const {
    const Impl& m = *impl;
    if (!m.Owns(handle))
        return 0.0;
    const uint64_t packed = m.shared[handle.index].position.load(std::memory_order_relaxed);
    if ((packed >> positionBits) != (serial & serialMask))
        return 0.0;
    return static_cast<double>(packed & positionMask) / SampleRate;
}

} // namespace Engine
