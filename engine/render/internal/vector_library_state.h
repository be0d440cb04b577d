#pragma once
// Private to the render module (and its tests): whether the SVG library has been opened, without
// its headers.

#include <string>
#include <vector>

namespace Engine::Detail {

/// True once the SVG library has been opened in this process.
bool VectorLibraryIsOpen();
/// Tests: the sonames tried at the next opening (the installed one by default); an opening that
/// failed is forgotten so the next use tries again. A library already open stays open.
void SetVectorLibraryNamesForTesting(std::vector<std::string> names);

} // namespace Engine::Detail
