// libFuzzer target: any bytes through ByteReader's CSV records, lines and key=value lines.
// Besides the sanitizers' checks, it holds the reader to what its callers rely on: every text it
// gives is well-formed UTF-8, reading always ends, the same bytes give the same records, and the
// block-wise UTF-8 check agrees with the byte-wise one.

#include "engine/core/log.h"
#include "localization/byte_reader.h"
#include "localization/internal/utf8.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Orvale::Utilities::ByteReader;
using Orvale::Utilities::Bytes;

void Check(bool condition) {
    if (!condition)
        std::abort();
}

void CheckText(const std::string& text) {
    Check(Orvale::Utilities::LocalizationInternal::IsWellFormedUtf8(
        reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::vector<std::vector<std::string>> AllRecords(Bytes bytes) {
    ByteReader reader(bytes);
    std::vector<std::vector<std::string>> records;
    // Every record but the last takes at least one byte, so there are never more than size + 1.
    while (const std::vector<std::string>* cells = reader.ReadCSV()) {
        Check(records.size() <= bytes.size());
        records.push_back(*cells);
    }
    Check(!reader.canRead() || records.empty());
    return records;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Engine::Log::SetEchoToStderr(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Bytes bytes(data, size);
    namespace LI = Orvale::Utilities::LocalizationInternal;
    Check(LI::IsWellFormedUtf8(data, size) == LI::IsWellFormedUtf8OneByOne(data, size));

    const auto records = AllRecords(bytes);
    for (const auto& record : records)
        for (const std::string& cell : record)
            CheckText(cell);
    Check(AllRecords(bytes) == records);

    // Lines, alternating between skipping and not, cover every byte once.
    ByteReader lines(bytes);
    std::size_t reads = 0;
    for (bool skip = size % 2 == 0;; skip = !skip) {
        std::optional<std::string> line = lines.ReadLine(skip);
        if (!line)
            break;
        CheckText(*line);
        Check(++reads <= size);
    }
    Check(!lines.canRead());

    ByteReader dictionary(bytes);
    for (const auto& [key, value] : dictionary.ReadDictionary()) {
        CheckText(key);
        CheckText(value);
    }

    if (size >= 2) {
        const auto start = static_cast<std::int32_t>(data[0] % size);
        const auto count = static_cast<std::int32_t>(data[1]);
        CheckText(ByteReader::ReadLine(bytes, start, count));
    }

    Engine::Log::ClearCapture(); // the capture would otherwise grow over the whole run
    return 0;
}
