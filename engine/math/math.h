#pragma once

// Everything in the math module in one include.
#include "engine/math/color.h"
#include "engine/math/keyframe_curve.h"
#include "engine/math/mathf.h"
#include "engine/math/quaternion.h"
#include "engine/math/rect.h"
#include "engine/math/vec.h"
