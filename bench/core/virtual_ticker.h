#pragma once
// The virtual-call ceiling: its body lives in another translation unit, as a component's
// per-frame step does, so the compiler cannot turn the calls into direct ones.

#include <memory>

struct VirtualBase {
    virtual ~VirtualBase() = default;
    virtual void Tick() = 0;
};

std::unique_ptr<VirtualBase> MakeVirtualTicker();
