// The swing oscillator of a rope: one angle swinging as a sine whose
// amplitude ramps up while the swing builds.
#pragma once

#include <cstdint>

class Rope2D
{
public:
    void Clear();
    void Init(int32_t direction, float accelTime, float startFactor, float period);
    // Only when not started yet.
    void Start(int32_t direction, float accelTime);
    void Reset() { m_bStarted = 0; }
    float GetSpeed(float dt) const;
    void Update(float dt);
    // The phase from the two last positions.
    void SyncPhase();
    void Reverse();

    float m_fPosition = 0.0f; // radians
    float m_fPrevPosition = 0.0f;
    uint32_t m_bTurned = 0; // the last update reversed the motion
    float m_fAmplitudeFactor = 0.0f;
    float m_fAmplitude = 0.7853982f;
    float m_fPeriod = 0.75f; // seconds per radian of phase
    float m_fAccelarationTime = 0.0f;
    uint32_t m_bStarted = 0;
    float m_fPhase = 0.0f;
};
