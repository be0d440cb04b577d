#pragma once
// Private to the audio module (and its tests): whether libsndfile has been opened, without its
// header.

#include <string>
#include <vector>

namespace Engine::AudioInternal {

/// True once libsndfile has been opened in this process.
bool SoundFileLibraryIsOpen();
/// Tests: the sonames tried at the next opening (the installed one by default); an opening that
/// failed is forgotten so the next use tries again. A library already open stays open.
void SetSoundFileLibraryNamesForTesting(std::vector<std::string> names);

} // namespace Engine::AudioInternal
