/*
 * Models a rope's swing as one angle that follows a sine, with an amplitude that can build up from
 * a smaller start. Init or Start chooses the side, by a phase of 0 or Pi, and the ramp. Update
 * then advances the phase and keeps the last two positions, which GetSpeed and SyncPhase read. The
 * period must not be zero, since Update divides by it.
 */
#include "Rope2D.h"

#include <algorithm>
#include <cmath>

#include "PCApp.h"

namespace
{
constexpr float Pi = 3.14159265f;
}

void Rope2D::Clear()
{
    m_fAmplitudeFactor = 1.0f;
    m_fAccelarationTime = 1.0f;
    m_fPhase = 0.0f;
    m_fPosition = m_fPrevPosition = 0.0f;
    m_bTurned = 0;
    m_bStarted = 0;
}

void Rope2D::Init(int32_t direction, float accelTime, float startFactor, float period)
{
    m_fPeriod = period;
    if (accelTime > 0.0f)
    {
        m_fAccelarationTime = accelTime;
        m_fAmplitudeFactor = startFactor;
    }
    else
    {
        m_fAccelarationTime = 0.0f;
        m_fAmplitudeFactor = 1.0f;
    }
    m_fPhase = direction < 0 ? Pi : 0.0f;
}

void Rope2D::Start(int32_t direction, float accelTime)
{
    if (m_bStarted)
        return;
    m_bStarted = 1;
    if (accelTime > 0.0f)
    {
        m_fAccelarationTime = accelTime;
        m_fAmplitudeFactor = 0.0f;
    }
    else
    {
        // A factor of 1 means no ramp, so Update never divides by this zero time.
        m_fAccelarationTime = 0.0f;
        m_fAmplitudeFactor = 1.0f;
    }
    m_fPhase = direction < 0 ? Pi : 0.0f;
}

float Rope2D::GetSpeed(float dt) const
{
    return dt != 0.0f ? (m_fPosition - m_fPrevPosition) / dt : 0.0f;
}

void Rope2D::Update(float dt)
{
    m_fPhase += dt / m_fPeriod;
    float next;
    if (m_fAmplitudeFactor < 1.0f)
    {
        if (m_fAccelarationTime == 0.0f)
            PCApp_Assert(0, "Libraries/ENGine/Sources/MoDiFier/Rope2D", 61, "m_fAccelarationTime != 0.0f",
                         "m_fAccelarationTime != 0.0f", "", 1);
        m_fAmplitudeFactor += dt / m_fAccelarationTime;
        next = std::sin(m_fPhase) * m_fAmplitude * m_fAmplitudeFactor;
    }
    else
        next = std::sin(m_fPhase) * m_fAmplitude;
    const float moved = m_fPosition - m_fPrevPosition;
    const float moving = next - m_fPosition;
    // A step of zero on either side is not a turn, so the first move from rest leaves this at 0.
    m_bTurned = (moved < 0.0f && moving > 0.0f) || (moved > 0.0f && moving < 0.0f) ? 1u : 0u;
    m_fPrevPosition = m_fPosition;
    m_fPosition = next;
}

void Rope2D::SyncPhase()
{
    m_bTurned = 0;
    if (m_fPosition == 0.0f && m_fPrevPosition == 0.0f)
    {
        m_fPhase = 0.0f;
        return;
    }
    const float reach = m_fAmplitudeFactor < 1.0f ? m_fAmplitude * m_fAmplitudeFactor : m_fAmplitude;
    // A swing of no amplitude has no phase to find: it starts again at 0.
    const float r = reach != 0.0f ? std::clamp(m_fPosition / reach, -1.0f, 1.0f) : 0.0f;
    // asin finds only the rising half of the sine. Pi minus it is the same position on the falling
    // half: at half reach, Pi/6 becomes 5Pi/6.
    m_fPhase = std::asin(r);
    if (m_fPrevPosition <= m_fPosition)
        m_fPhase = Pi - m_fPhase;
    else if (m_fPhase < 0.0f)
        m_fPhase += 2.0f * Pi;
}

void Rope2D::Reverse()
{
    // Equal positions make the speed 0 until the next update, which then reports no turn.
    m_fPrevPosition = m_fPosition;
    m_fPhase = std::ceil(m_fPhase / (Pi / 2.0f)) * Pi - m_fPhase;
}
