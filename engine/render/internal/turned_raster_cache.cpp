/*
 * Holds surfaces in an unsorted vector that is searched from end to end, with one mutex guarding
 * all state of a cache. A drawing calls Find first, asks MissedBefore when nothing was found, and
 * calls MakeRoomFor before it hands a new surface to Keep. The clock orders entries by last use,
 * while the frame number decides which of them may be dropped to make room. bytes_ stays the sum
 * of the sizes of the entries held.
 */
#include "engine/render/internal/turned_raster_cache.h"

#include <cairo.h>

#include <algorithm>
#include <atomic>

namespace Engine::Detail {

TurnedRasterCache& TurnedRasterCache::Shared() {
    static TurnedRasterCache* cache = new TurnedRasterCache(); // lives to the end, past static destructors
    return *cache;
}

uint64_t TurnedRasterCache::NewOwner() {
    // Starts at 1 because 0 stands for no owner. It is atomic as no lock is held here.
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1);
}

void TurnedRasterCache::BeginFrame() {
    std::lock_guard lock(mutex_);
    // An entry last used in frame 5 is protected while frame_ is 5 or 6, and may go from 7 on.
    ++frame_;
}

TurnedRasterCache::Found TurnedRasterCache::Find(uint64_t owner, const TurnedRasterKey& key) {
    std::lock_guard lock(mutex_);
    for (Entry& e : entries_) {
        if (e.owner == owner && e.key == key) {
            e.lastUse = ++clock_;
            e.frame = frame_;
            // The reference is taken under the lock, so the surface outlives a later Drop until
            // the caller releases it.
            return {cairo_surface_reference(e.surface), e.x, e.y};
        }
    }
    return {};
}

bool TurnedRasterCache::MissedBefore(uint64_t owner, const TurnedRasterKey& key) {
    std::lock_guard lock(mutex_);
    if (budget_ == 0)
        return false;
    for (const Miss& m : misses_)
        if (m.owner == owner && m.key == key)
            return true;
    if (misses_.size() < kRecentMisses) {
        misses_.push_back({owner, key});
    } else {
        // Once the list is full, the oldest miss is overwritten: the 129th goes into slot 0.
        misses_[nextMiss_] = {owner, key};
        nextMiss_ = (nextMiss_ + 1) % kRecentMisses;
    }
    return false;
}

bool TurnedRasterCache::MakeRoomFor(uint64_t owner, size_t bytes) {
    std::lock_guard lock(mutex_);
    if (bytes > budget_)
        return false;
    // What would go: this owner's oldest past its few placements, then the least recently used
    // overall; only rasters not used lately may go.
    std::vector<size_t> going;
    // Gives the least recently used entry that may go and is not yet chosen, or entries_.size()
    // when there is none.
    auto oldestOf = [&](bool mineOnly) {
        size_t best = entries_.size();
        for (size_t i = 0; i < entries_.size(); ++i) {
            const Entry& e = entries_[i];
            if ((mineOnly && e.owner != owner) || Lately(e) ||
                std::find(going.begin(), going.end(), i) != going.end())
                continue;
            if (best == entries_.size() || e.lastUse < entries_[best].lastUse)
                best = i;
        }
        return best;
    };
    const size_t mine = static_cast<size_t>(
        std::count_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.owner == owner; }));
    size_t freed = 0;
    if (mine >= kMaxPerOwner) {
        const size_t i = oldestOf(true);
        if (i == entries_.size())
            return false;
        going.push_back(i);
        freed += entries_[i].bytes;
    }
    // Each index is chosen once, so freed never exceeds bytes_ and the subtraction cannot wrap.
    while (bytes_ - freed + bytes > budget_) {
        const size_t i = oldestOf(false);
        if (i == entries_.size())
            return false;
        going.push_back(i);
        freed += entries_[i].bytes;
    }
    // Drop moves the last entry into the gap. Going from the highest index down, that entry is
    // never one still waiting to be dropped.
    std::sort(going.rbegin(), going.rend()); // drop from the back, so indices stay valid
    for (size_t i : going)
        Drop(i);
    return true;
}

void TurnedRasterCache::Keep(uint64_t owner, const TurnedRasterKey& key, cairo_surface_t* surface, int x, int y) {
    std::lock_guard lock(mutex_);
    const size_t size = static_cast<size_t>(cairo_image_surface_get_stride(surface)) *
                        static_cast<size_t>(cairo_image_surface_get_height(surface));
    entries_.push_back({owner, key, surface, x, y, size, ++clock_, frame_});
    bytes_ += size;
    ++made_;
}

void TurnedRasterCache::Forget(uint64_t owner) {
    std::lock_guard lock(mutex_);
    // Runs backwards because Drop fills slot i with the last entry, which was already checked.
    for (size_t i = entries_.size(); i-- > 0;)
        if (entries_[i].owner == owner)
            Drop(i);
    for (Miss& m : misses_)
        if (m.owner == owner)
            m.owner = 0;
}

size_t TurnedRasterCache::bytes() const {
    std::lock_guard lock(mutex_);
    return bytes_;
}

uint64_t TurnedRasterCache::made() const {
    std::lock_guard lock(mutex_);
    return made_;
}

size_t TurnedRasterCache::count() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

void TurnedRasterCache::SetBudget(size_t bytes) {
    std::lock_guard lock(mutex_);
    budget_ = bytes;
    // Goes by last use alone, so entries used in the current frame can be dropped here too.
    while (bytes_ > budget_ && !entries_.empty()) {
        size_t oldest = 0;
        for (size_t i = 1; i < entries_.size(); ++i)
            if (entries_[i].lastUse < entries_[oldest].lastUse)
                oldest = i;
        Drop(oldest);
    }
}

size_t TurnedRasterCache::budget() const {
    std::lock_guard lock(mutex_);
    return budget_;
}

// The caller must hold mutex_. The order of entries changes, so indices taken earlier may no
// longer fit.
void TurnedRasterCache::Drop(size_t index) {
    bytes_ -= entries_[index].bytes;
    cairo_surface_destroy(entries_[index].surface);
    entries_[index] = entries_.back();
    entries_.pop_back();
}

} // namespace Engine::Detail
