#pragma once
// How the process's allocator treats picture-sized blocks.

namespace Engine {

/// Makes the allocator keep freed blocks of up to 32 MB (a picture, a render texture, a decoded
/// bitmap) in the process for the next one, instead of returning them to the system at once and
/// touching fresh pages every time: a 1280 × 720 export frees and takes about 10 MB, and first
/// touches of fresh pages cost more than the export's own work. At most 64 MB of freed memory is
/// kept at the top of the heap. The host calls it at start-up; calling it again changes nothing.
void KeepPictureMemoryForReuse();

} // namespace Engine
