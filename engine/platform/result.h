#pragma once
// What the platform services return when the device, the file system or outside input lets them
// down: the engine's Result and Status.

#include "engine/core/result.h"

namespace Engine {

using PlatformError = Error;
template <class T>
using PlatformResult = Result<T>;
using PlatformStatus = Status;

} // namespace Engine
