#include "engine/audio/audio_clip.h"

#include "engine/audio/internal/sound_file_library.h"
#include "engine/audio/resampler.h"
#include "engine/core/file_reader.h"
#include "engine/core/log.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

namespace Engine {

namespace {

// What a clip may be. No sound of the app comes near these bounds; they keep the work of decoding
// in proportion to what a clip can be, whatever a file's header claims: the rate range keeps the
// resampler's work per output sample small, and the decoded length is counted while decoding, both
// at the file's own rate (folded to stereo as each chunk is read) and at the mixer's.
constexpr int maxChannels = 64;
constexpr int minSampleRate = 8000;
constexpr int maxSampleRate = 192000;
constexpr int64_t maxDecodedBytes = int64_t{128} * 1024 * 1024;
constexpr sf_count_t readChunkFrames = 4096;

// Bytes in memory seen by libsndfile as a read-only file.
struct MemoryFile {
    const std::byte* data = nullptr;
    sf_count_t size = 0;
    sf_count_t position = 0;
};

sf_count_t MemoryLength(void* user) {
    return static_cast<MemoryFile*>(user)->size;
}

sf_count_t MemorySeek(sf_count_t offset, int whence, void* user) {
    auto* file = static_cast<MemoryFile*>(user);
    sf_count_t base = 0;
    switch (whence) {
    case SEEK_SET:
        base = 0;
        break;
    case SEEK_CUR:
        base = file->position;
        break;
    case SEEK_END:
        base = file->size;
        break;
    default:
        return -1;
    }
    const sf_count_t target = base + offset;
    if (target < 0)
        return -1;
    // Seeking past the end is allowed, as for a file; reads there return nothing.
    file->position = target;
    return target;
}

sf_count_t MemoryRead(void* ptr, sf_count_t count, void* user) {
    auto* file = static_cast<MemoryFile*>(user);
    if (count <= 0 || file->position >= file->size)
        return 0;
    const sf_count_t n = std::min(count, file->size - file->position);
    std::memcpy(ptr, file->data + file->position, static_cast<size_t>(n));
    file->position += n;
    return n;
}

sf_count_t MemoryWrite(const void*, sf_count_t, void*) {
    return 0;
}

sf_count_t MemoryTell(void* user) {
    return static_cast<MemoryFile*>(user)->position;
}

using AudioInternal::SoundFileLibrary;

struct SndfileCloser {
    const SoundFileLibrary* sf = nullptr;
    void operator()(SNDFILE* file) const { sf->close(file); }
};
using SndfilePtr = std::unique_ptr<SNDFILE, SndfileCloser>;

uint32_t ReadLe32(const std::byte* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// libsndfile quietly plays what is left of a WAV whose sample data was cut off; an asset that
// lost its end is damaged, so the data chunk's declared size is checked against what is there.
bool IsTruncatedWav(std::span<const std::byte> bytes) {
    const auto tag = [&](size_t at, const char* id) {
        return at + 4 <= bytes.size() && std::memcmp(bytes.data() + at, id, 4) == 0;
    };
    if (!tag(0, "RIFF") || !tag(8, "WAVE"))
        return false;
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const uint64_t size = ReadLe32(bytes.data() + at + 4);
        if (tag(at, "data")) {
            // 0 and 0xFFFFFFFF mark a length that was unknown when the file was written.
            if (size == 0 || size == 0xFFFFFFFFu)
                return false;
            return size > bytes.size() - (at + 8);
        }
        at += 8 + size + (size & 1);
    }
    return false;
}

// Ogg's page checksum: CRC-32, polynomial 0x04C11DB7, not reflected, over the page with its CRC
// field taken as zero.
uint32_t OggCrc(std::span<const std::byte> page) {
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t r = i << 24;
            for (int b = 0; b < 8; ++b)
                r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
            t[i] = r;
        }
        return t;
    }();
    uint32_t crc = 0;
    for (size_t i = 0; i < page.size(); ++i) {
        const uint32_t byte = (i >= 22 && i < 26) ? 0u : static_cast<uint32_t>(page[i]);
        crc = (crc << 8) ^ table[((crc >> 24) ^ byte) & 0xFF];
    }
    return crc;
}

// An Ogg stream must consist of whole, intact pages and end with the end-of-stream page. Checked
// here because libsndfile leaks its decoder state when it refuses a damaged Ogg file.
bool IsDamagedOgg(std::span<const std::byte> bytes) {
    constexpr size_t headerSize = 27;
    constexpr auto endOfStream = std::byte{0x04};
    if (bytes.size() < 4 || std::memcmp(bytes.data(), "OggS", 4) != 0)
        return false;
    size_t at = 0;
    std::byte flags{};
    while (at < bytes.size()) {
        if (bytes.size() - at < headerSize || std::memcmp(bytes.data() + at, "OggS", 4) != 0)
            return true;
        flags = bytes[at + 5];
        const size_t segments = static_cast<size_t>(bytes[at + 26]);
        if (bytes.size() - at < headerSize + segments)
            return true;
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i)
            body += static_cast<size_t>(bytes[at + headerSize + i]);
        const size_t pageSize = headerSize + segments + body;
        if (bytes.size() - at < pageSize)
            return true;
        const auto page = bytes.subspan(at, pageSize);
        if (OggCrc(page) != ReadLe32(page.data() + 22))
            return true;
        at += pageSize;
    }
    return (flags & endOfStream) != endOfStream;
}

AudioClipResult Fail(const std::string& name, const std::string& fault) {
    AudioClipResult result;
    result.error = "Audio clip '" + name + "': " + fault;
    Log::Error(result.error);
    return result;
}

// Reads an opened file to its end and converts it to the mixer's format.
AudioClipResult DecodeOpened(const SoundFileLibrary& sf, SNDFILE* file, const SF_INFO& info, const std::string& name) {
    if (info.channels <= 0 || info.channels > maxChannels)
        return Fail(name, "unsupported channel count " + std::to_string(info.channels));
    if (info.samplerate < minSampleRate || info.samplerate > maxSampleRate)
        return Fail(name, "unsupported sample rate " + std::to_string(info.samplerate) + " Hz (" +
                              std::to_string(minSampleRate) + " to " + std::to_string(maxSampleRate) +
                              " Hz)");

    const int channels = info.channels;
    constexpr int64_t bytesPerFrame = AudioClip::Channels * sizeof(float);
    // The frames a clip may hold at its own rate and, once resampled, at the mixer's.
    const int64_t frameLimit =
        std::min(maxDecodedBytes, maxDecodedBytes * info.samplerate / AudioClip::SampleRate) / bytesPerFrame;
    std::vector<float> stereo;
    if (info.frames > 0)
        stereo.reserve(static_cast<size_t>(std::min<int64_t>(info.frames, frameLimit) * AudioClip::Channels));
    // Read in chunks rather than trusting the header's frame count, which a damaged file can inflate.
    std::vector<float> chunk(static_cast<size_t>(readChunkFrames * channels));
    int64_t framesRead = 0;
    for (;;) {
        const sf_count_t n = sf.readf_float(file, chunk.data(), readChunkFrames);
        if (n <= 0)
            break;
        if (framesRead + n > frameLimit)
            return Fail(name, "decodes to more than " + std::to_string(maxDecodedBytes / (1024 * 1024)) +
                                  " MiB of sound (" + std::to_string(frameLimit / info.samplerate) +
                                  " seconds at this rate)");
        // Mono goes to both sides; of more channels the first two are kept.
        for (sf_count_t f = 0; f < n; ++f) {
            const float* in = chunk.data() + f * channels;
            stereo.push_back(in[0]);
            stereo.push_back(channels == 1 ? in[0] : in[1]);
        }
        framesRead += n;
    }
    if (sf.error(file) != SF_ERR_NO_ERROR)
        return Fail(name, std::string("decoding failed: ") + sf.strerror(file));
    if (info.frames > 0 && info.frames < frameLimit && framesRead < info.frames)
        return Fail(name, "truncated: " + std::to_string(framesRead) + " of " + std::to_string(info.frames) +
                              " frames present");
    if (info.samplerate != AudioClip::SampleRate)
        stereo = ResampleInterleaved(stereo, AudioClip::Channels, info.samplerate, AudioClip::SampleRate);
    AudioClipResult result;
    result.clip = AudioClip::FromPcm(std::move(stereo), name);
    return result;
}

} // namespace

// The decoder of a clip that is decoded as it plays, with the file's bytes it reads from.
struct AudioClip::Stream {
    const SoundFileLibrary* sf = nullptr;
    std::vector<std::uint8_t> bytes;
    MemoryFile memory;
    SF_VIRTUAL_IO io{&MemoryLength, &MemorySeek, &MemoryRead, &MemoryWrite, &MemoryTell};
    SndfilePtr file;
    int channels = 0;
    std::vector<float> chunk;
};

AudioClip::AudioClip(std::vector<float> interleaved, std::string name) : clipName(std::move(name)) {
    Adopt(std::move(interleaved));
}

AudioClip::AudioClip(std::string path) : m_opened(false), clipName(std::move(path)) {}

AudioClip::~AudioClip() = default;

void AudioClip::Adopt(std::vector<float> interleaved) const {
    pcm = std::move(interleaved);
    m_data = pcm.data();
    m_frames = static_cast<int64_t>(pcm.size()) / Channels;
    m_ready.store(m_frames, std::memory_order_release);
}

std::shared_ptr<AudioClip> AudioClip::FromPcm(std::vector<float> interleavedStereo48k, std::string name) {
    if (interleavedStereo48k.size() % Channels != 0) {
        Log::Error("Audio clip '" + name + "': odd number of samples; the last half frame is dropped");
        interleavedStereo48k.pop_back();
    }
    return std::shared_ptr<AudioClip>(new AudioClip(std::move(interleavedStereo48k), std::move(name)));
}

std::shared_ptr<AudioClip> AudioClip::Deferred(std::string path) {
    return std::shared_ptr<AudioClip>(new AudioClip(std::move(path)));
}

void AudioClip::Open() const {
    if (m_opened)
        return;
    m_opened = true;
    auto bytes = ReadWholeFile(clipName, FileKind::Sound);
    if (!bytes) {
        Fail(clipName, "the file " + bytes.error());
        return;
    }
    const auto view = std::as_bytes(std::span<const std::uint8_t>(*bytes));
    // Checked here as for a clip decoded at once: these are faults libsndfile would not report.
    if (view.empty() || IsTruncatedWav(view) || IsDamagedOgg(view)) {
        TryDecode(view, clipName); // logs the fault
        return;
    }
    std::string why;
    const SoundFileLibrary* sf = SoundFileLibrary::Get(why);
    if (!sf) {
        Fail(clipName, "cannot decode: " + why);
        return;
    }
    auto stream = std::make_unique<Stream>();
    stream->sf = sf;
    stream->bytes = std::move(bytes).value();
    stream->memory = MemoryFile{reinterpret_cast<const std::byte*>(stream->bytes.data()),
                                static_cast<sf_count_t>(stream->bytes.size()), 0};
    SF_INFO info{};
    stream->file = SndfilePtr(sf->open_virtual(&stream->io, SFM_READ, &info, &stream->memory), SndfileCloser{sf});
    constexpr int64_t ahead = static_cast<int64_t>(kDecodeAheadSeconds * SampleRate);
    const bool asItPlays = stream->file && info.samplerate == SampleRate && info.channels >= 1 &&
                           info.channels <= maxChannels && info.frames > 2 * ahead &&
                           info.frames <= maxDecodedBytes / (Channels * static_cast<int64_t>(sizeof(float)));
    if (!asItPlays) {
        // Short, resampled or odd: decoded whole now, with every check of a clip decoded at once.
        stream->file.reset();
        AudioClipResult decoded =
            TryDecode(std::as_bytes(std::span<const std::uint8_t>(stream->bytes)), clipName);
        if (decoded)
            Adopt(std::move(decoded.clip->pcm));
        return;
    }
    stream->channels = info.channels;
    stream->chunk.resize(static_cast<size_t>(readChunkFrames * info.channels));
    // Not zeroed: each frame is written by the decoder before the mixer may read it.
    m_streamed.reset(new float[static_cast<size_t>(info.frames) * Channels]);
    m_data = m_streamed.get();
    m_frames = info.frames;
    m_stream = std::move(stream);
}

void AudioClip::DecodeAhead(int64_t frame) const {
    Open();
    if (!m_stream)
        return;
    Stream& st = *m_stream;
    int64_t ready = m_ready.load(std::memory_order_relaxed);
    const int64_t until = std::min(frame, m_frames);
    while (ready < until) {
        const sf_count_t want = std::min<sf_count_t>(readChunkFrames, m_frames - ready);
        const sf_count_t n = st.sf->readf_float(st.file.get(), st.chunk.data(), want);
        if (n <= 0) {
            // The file held less than its header said: the rest plays as silence.
            Fail(clipName, "truncated: " + std::to_string(ready) + " of " + std::to_string(m_frames) +
                               " frames present" + (st.sf->error(st.file.get()) != SF_ERR_NO_ERROR
                                                         ? std::string(" (") + st.sf->strerror(st.file.get()) + ")"
                                                         : std::string()));
            std::fill(m_streamed.get() + ready * Channels, m_streamed.get() + m_frames * Channels, 0.0f);
            ready = m_frames;
            m_ready.store(ready, std::memory_order_release);
            break;
        }
        float* out = m_streamed.get() + ready * Channels;
        for (sf_count_t f = 0; f < n; ++f) {
            const float* in = st.chunk.data() + f * st.channels;
            out[2 * f] = in[0];
            out[2 * f + 1] = st.channels == 1 ? in[0] : in[1];
        }
        ready += n;
        m_ready.store(ready, std::memory_order_release);
    }
    if (ready >= m_frames)
        m_stream.reset();
}

void AudioClip::PrepareForPlay() const {
    DecodeAhead(static_cast<int64_t>(kDecodeAheadSeconds * SampleRate));
}

int64_t AudioClip::frames() const {
    Open();
    return m_frames;
}

std::span<const float> AudioClip::samples() const {
    Open();
    DecodeAhead(m_frames);
    return {m_data, static_cast<size_t>(m_frames * Channels)};
}

bool AudioClip::isDecoded() const {
    return m_opened && m_ready.load(std::memory_order_acquire) == m_frames;
}

AudioClipResult AudioClip::TryLoadFile(const std::string& path) {
    // Read whole, so files and bytes in memory pass the same checks.
    auto bytes = ReadWholeFile(path, FileKind::Sound);
    if (!bytes)
        return Fail(path, "the file " + bytes.error());
    return TryDecode(std::as_bytes(std::span<const std::uint8_t>(*bytes)), path);
}

AudioClipResult AudioClip::TryDecode(std::span<const std::byte> bytes, std::string name) {
    if (bytes.empty())
        return Fail(name, "no data");
    if (IsTruncatedWav(bytes))
        return Fail(name, "truncated: the sample data ends early");
    if (IsDamagedOgg(bytes))
        return Fail(name, "truncated or damaged Ogg stream");
    std::string why;
    const SoundFileLibrary* sf = SoundFileLibrary::Get(why);
    if (!sf)
        return Fail(name, "cannot decode: " + why);
    MemoryFile memory{bytes.data(), static_cast<sf_count_t>(bytes.size()), 0};
    SF_VIRTUAL_IO io{&MemoryLength, &MemorySeek, &MemoryRead, &MemoryWrite, &MemoryTell};
    SF_INFO info{};
    SndfilePtr file(sf->open_virtual(&io, SFM_READ, &info, &memory), SndfileCloser{sf});
    if (!file)
        return Fail(name, std::string("cannot decode: ") + sf->strerror(nullptr));
    return DecodeOpened(*sf, file.get(), info, name);
}

} // namespace Engine
