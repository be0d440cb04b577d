/*
 * Resolves a destination from two fields and hands the incoming bytes to the file system's replace
 * call, logging what fails.
 */
#include "drawing/file_writer.h"

#include "engine/core/log.h"
#include "engine/platform/file_system.h"
#include "engine/platform/platform.h"

using Orvale::Utilities::FileWriter;

ORVALE_REGISTER_TYPE(FileWriter, "Orvale.Utilities.FileWriter") {
    type.Field("fileName", &FileWriter::fileName)
        .Field("usePersistentDataPath", &FileWriter::usePersistentDataPath)
        .Operation("Write", &FileWriter::Write);
}

namespace Orvale::Utilities {

std::filesystem::path FileWriter::Path() const {
    // With the path operator, an absolute fileName replaces the folder instead of being appended
    // to it.
    if (usePersistentDataPath)
        return Engine::Platform::AppInfo().GetPersistentDataPath() / fileName;
    return fileName;
}

void FileWriter::Write(std::vector<uint8_t> fileData) {
    // An unset name is skipped without a log entry, even when the data is empty too.
    if (fileName.empty())
        return;
    if (fileData.empty()) {
        // An empty array is what a wrongly wired event delivers; it must not wipe a good file.
        Engine::Log::Error("[FileWriter] nothing to write to \"" + fileName + "\"", &sceneObject());
        return;
    }
    // Worked out at each write, so a changed fileName counts from the next call.
    const std::filesystem::path path = Path();
    if (auto written = Engine::FileSystem::CreateOrReplaceFile(path, fileData); !written)
        Engine::Log::Error("[FileWriter] " + written.error(), &sceneObject());
}

} // namespace Orvale::Utilities
