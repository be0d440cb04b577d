/*
 * Every clock query and the time-scale setter is forwarded to the current Runtime; nothing is
 * stored here, so a Runtime must be current when any of these is called.
 */
#include "engine/core/time.h"

#include "engine/core/runtime.h"

namespace Engine {

double Time::time() {
    return Runtime::Current().gameTime();
}
float Time::deltaTime() {
    return Runtime::Current().gameDelta();
}
double Time::unscaledTime() {
    return Runtime::Current().realTime();
}
float Time::unscaledDeltaTime() {
    return Runtime::Current().realDelta();
}
float Time::timeScale() {
    return Runtime::Current().timeScale();
}
void Time::SetTimeScale(float scale) {
    Runtime::Current().SetTimeScale(scale);
}
uint64_t Time::frameCount() {
    return Runtime::Current().frameCount();
}

} // namespace Engine
