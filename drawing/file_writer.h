#pragma once
// FileWriter ("Orvale.Utilities.FileWriter"): the last link of the screenshot chain; writes each
// byte array it is given to one file, atomically (a temporary file in the same folder, flushed and
// renamed), so a failed write never replaces a good file and a longer old file leaves nothing behind.

#include "engine/core/component.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace Orvale::Utilities {

class FileWriter : public Engine::Component {
public:
    /// The file's name or path.
    std::string fileName;
    /// Whether fileName is relative to the app's persistent data folder.
    bool usePersistentDataPath = false;

    const std::string& FileName() const { return fileName; }
    bool UsePersistentDataPath() const { return usePersistentDataPath; }

    /// Where Write writes: fileName under the persistent data folder, or fileName as it is.
    std::filesystem::path Path() const;
    /// Creates or replaces the file with all of `fileData`; does nothing with an empty fileName or
    /// an empty array (logged), and logs a failed write, leaving any earlier file as it was.
    void Write(std::vector<uint8_t> fileData);
};

} // namespace Orvale::Utilities
