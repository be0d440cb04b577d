#pragma once
// What loaders and codecs of the render module return for bad data: the engine's Result.

#include "engine/core/result.h"

namespace Engine {

using RenderError = Error;
template <class T>
using RenderResult = Result<T>;

} // namespace Engine
