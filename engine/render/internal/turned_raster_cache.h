#pragma once
// Private to the render module: turned plain pictures kept as rasters at the placement on the
// target they were drawn at, so a picture that stays put (a niche, a piece at rest, a piece fading
// out where it lies) is copied instead of filled and stroked again each frame. A placement is kept
// the second time it is drawn in a short while, so a piece that moves or turns every frame is drawn
// as paths without making rasters it would never use again. Process-wide, within a byte budget; the
// least recently used go first.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

// Cairo's surface type, declared as Cairo declares it, so users of this header need no Cairo headers.
typedef struct _cairo_surface cairo_surface_t;

namespace Engine::Detail {

/// Where and how a picture lands on the target: the linear part of its mapping, the fractional part
/// of its translation (a whole-pixel move keeps the same raster) and the tint's colour.
struct TurnedRasterKey {
    double xx = 0, yx = 0, xy = 0, yy = 0;
    double fx = 0, fy = 0;
    float r = 1, g = 1, b = 1;

    friend bool operator==(const TurnedRasterKey&, const TurnedRasterKey&) = default;
};

class TurnedRasterCache {
public:
    static constexpr size_t kDefaultBudget = size_t{8} << 20; // bytes of pixels
    static constexpr size_t kMaxPerOwner = 8;
    static constexpr size_t kRecentMisses = 128;

    struct Found {
        cairo_surface_t* surface = nullptr; // one reference for the caller; null when none is kept
        int x = 0, y = 0;                  // its top-left, in whole pixels from the placement's origin
    };

    static TurnedRasterCache& Shared();

    /// A new owner id (never 0, never reused).
    static uint64_t NewOwner();

    /// A new frame (a painter starts). Rasters used in this frame or the one before are never dropped
    /// to make room for another, so frames whose pictures need more than the budget keep what they
    /// have and draw the rest as paths instead of replacing rasters they still need.
    void BeginFrame();

    /// The raster kept for `owner` at `key`.
    Found Find(uint64_t owner, const TurnedRasterKey& key);
    /// True when `key` missed for `owner` a short while ago (worth keeping now); remembers it otherwise.
    bool MissedBefore(uint64_t owner, const TurnedRasterKey& key);
    /// Makes room for a raster of `bytes` of `owner` by dropping rasters not used lately (in this frame
    /// or the one before); false when there is no such room, and nothing is dropped then.
    bool MakeRoomFor(uint64_t owner, size_t bytes);
    /// Keeps `surface` (takes the caller's reference), after MakeRoomFor said yes.
    void Keep(uint64_t owner, const TurnedRasterKey& key, cairo_surface_t* surface, int x, int y);
    /// Drops everything kept for `owner`.
    void Forget(uint64_t owner);

    /// Bytes of pixels kept, rasters kept, and rasters made and kept since the start.
    size_t bytes() const;
    size_t count() const;
    uint64_t made() const;
    /// Sets the budget (tests; 0 keeps nothing) and drops what is over it.
    void SetBudget(size_t bytes);
    size_t budget() const;

private:
    struct Entry {
        uint64_t owner = 0;
        TurnedRasterKey key;
        cairo_surface_t* surface = nullptr;
        int x = 0, y = 0;
        size_t bytes = 0;
        uint64_t lastUse = 0;
        uint64_t frame = 0; // the frame it was last used in
    };
    struct Miss {
        uint64_t owner = 0;
        TurnedRasterKey key;
    };

    void Drop(size_t index);
    bool Lately(const Entry& e) const { return e.frame + 1 >= frame_; }

    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
    std::vector<Miss> misses_; // a ring of kRecentMisses
    size_t nextMiss_ = 0;
    size_t bytes_ = 0;
    size_t budget_ = kDefaultBudget;
    uint64_t clock_ = 0;
    uint64_t frame_ = 1;
    uint64_t made_ = 0;
};

} // namespace Engine::Detail
