#pragma once
// A raw data asset ("Engine.RawData" in scene data is a field of type std::shared_ptr<RawData>):
// the bytes of any file under the asset folder, unchanged (a reference JPEG, a header block).
// Loaded once per path and shared by reference like every asset.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace Engine {

class RawData {
public:
    RawData() = default;
    explicit RawData(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}

    /// The file's bytes, in order.
    std::span<const uint8_t> bytes() const { return m_bytes; }
    /// How many bytes the file has.
    std::size_t size() const { return m_bytes.size(); }

private:
    std::vector<uint8_t> m_bytes;
};

} // namespace Engine
