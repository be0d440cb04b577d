/*
 * Reads a file's bytes unformatted through stream buffer iterators, so whitespace and line ends
 * survive.
 */
#include "export_test_support.h"

#include <iterator>

namespace Orvale::ExportTest {

std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace Orvale::ExportTest
