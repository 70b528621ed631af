// Scalar helpers that need the host layer.
#include "Math/MATHfloat.h"

#include "Win32.h"

float MTH_RandRange(float a, float b)
{
    const float r = static_cast<float>(host::Rand());
    return a + (b - a) * (r / 32767.0f);
}
