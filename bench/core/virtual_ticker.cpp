/*
 * Counts Tick calls in a file-local type, handed out only as VirtualBase.
 */
#include "bench/core/virtual_ticker.h"

namespace {
struct VirtualTicker : VirtualBase {
    int ticks = 0;
    void Tick() override { ++ticks; }
};
} // namespace

std::unique_ptr<VirtualBase> MakeVirtualTicker() {
    return std::make_unique<VirtualTicker>();
}
