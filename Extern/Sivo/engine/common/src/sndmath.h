// Sound math: 16.16 fixed point, vectors, roll-off, doppler, pan and surround,
// fade curves, dB/linear conversion, the microphones and the conversion of a
// play's public parameters into the private ones the voices use.
#pragma once

#include <cstdint>

// 16.16 fixed point: value x 65536. Volumes are attenuations in dB.
typedef int32_t SndReal;
#define SND_C_RealOne static_cast<SndReal>(0x10000)
#define SND_C_VolumeFloor static_cast<SndReal>(-0x600000) // -96 dB
#define SND_C_UnknownTime static_cast<SndReal>(-0x10000)  // -1.0
// Two 8.8 values, the first in the high half.
typedef uint32_t SndRealTwin;

struct SndVector
{
    SndReal x, y, z;
};

// Distances, in this order; -1 switches a field off, -2 in a call takes the
// default's field.
struct SndRollOff
{
    SndReal rSatDist;   // full volume below it
    SndReal rClampDist; // farther distances count as this one
    SndReal rFadeStart; // linear fade zone to silence
    SndReal rFadeEnd;
};

// What a microphone is told: where it is, how it moves, where it looks.
struct SndMicrophoneParams
{
    SndVector stPosition;
    SndVector stVelocity;
    SndVector stFront;
    SndVector stRight;
};

struct SndMicrophone
{
    SndMicrophoneParams stParams;
    uint32_t ulInactive; // 1 while created without parameters
    SndMicrophone* pNext;
    SndMicrophone* pPrevious;
    void* pOwner;
};

enum : uint32_t
{
    SND_C_ParFlag2D = 1,        // no position: the pan applies
    SND_C_ParFlagNoDoppler = 2, //
    SND_C_ParFlagOwnRollOff = 4,
};

struct SndParMicrophone
{
    SndMicrophone* pMicrophone;
    uint32_t ulEnabled;
};

// The public parameters of a play.
struct SndPar
{
    SndReal rPitch;
    SndReal rVolume;
    uint8_t ucPan; // 0 left, 64 centre, 128 right
    SndVector stPosition;
    SndVector stVelocity;
    uint32_t ulFlags;
    uint32_t ulMicrophoneCount;
    SndParMicrophone astMicrophones[2];
    SndRollOff stRollOff;
    uint32_t aulVoiceWords[3];
};

enum : uint32_t
{
    SND_C_PrivModePan = 0,
    SND_C_PrivModePanDolby = 1,
    SND_C_PrivModeAngle = 2,
};

// The private parameters handed to voices and buffers.
struct PrivSndPar
{
    SndReal rPitch;
    SndReal rVolume;
    uint32_t ulMode;
    union
    {
        struct
        {
            uint8_t ucPan;
            uint8_t ucDolby;
        } stPan;
        int32_t lAngle; // degrees
    } uPlace;
};

// What the parameter conversion needs to know of the played resource.
struct SndResourceShape
{
    uint32_t ulType;     // resource type (1 sample)
    uint32_t ulChannels; //
    uint32_t ulFoldPan;  // 0: a multichannel resource is not panned
};

// Fixed point
SndReal SND_fn_rMulRealRealSnd(SndReal a, SndReal b);
SndReal SND_fn_rMulRealRealQuickSnd(SndReal a, SndReal b);
SndReal SND_fn_rDivRealRealSnd(SndReal a, SndReal b);
// b with |b| < 256 would divide by 0 in its last two forms: those use the
// exact division.
SndReal SND_fn_rDivRealRealQuickSnd(SndReal a, SndReal b);
SndReal SND_fn_rAbsRealSnd(SndReal a);
SndReal SND_fn_rPseudoNormeRealSnd(SndReal x, SndReal y, SndReal z);
SndRealTwin SND_fn_rtSndRealToSndRealTwin(SndReal a, SndReal b);
void SND_fn_vSndRealTwinToSndReal(SndRealTwin twin, SndReal* a, SndReal* b);

// Vectors
SndReal SND_fn_rNormeVectorSnd(const SndVector* v);
SndReal SND_fn_rPseudoNormeVectorSnd(const SndVector* v);
SndReal SND_fn_rScalaireVectorSnd(const SndVector* a, const SndVector* b);
SndReal SND_fn_rPseudoScalaireNormeVectorSnd(const SndVector* a, const SndVector* b);
void SND_fn_vProduitVectorSnd(const SndVector* a, const SndVector* b, SndVector* out);

// Roll-off and doppler
void SND_fn_vSetDefaultRollOff(const SndRollOff* rollOff);
void SND_fn_vGetDefaultRollOff(SndRollOff* out);
SndReal SND_fn_rDistanceToVolume(SndReal distance);
SndReal SND_fn_rDistanceToVolumeEx(SndReal distance, const SndRollOff* rollOff);
void SND_fn_vSetDopplerFactor(SndReal factor);
SndReal SND_fn_rGetDopplerFactor();
SndReal SND_fn_rDopplerPitch(const SndVector* sourcePosition, const SndVector* sourceVelocity,
                             const SndVector* microphonePosition, const SndVector* microphoneVelocity);

// Pan and surround
uint8_t SND_fn_ucPositionToPan(const SndVector* source, const SndVector* microphone, const SndVector* unused,
                               const SndVector* rightAxis);
uint8_t SND_fn_ucPositionToDolby(const SndVector* source, const SndVector* microphone, const SndVector* frontAxis);
void SND_fn_vVolPanToVolLR(SndReal volume, uint8_t pan, uint32_t unused, SndReal* left, SndReal* right);
// Hundredths of a dB for SetPan of a 2D buffer, by private pan 0..128.
int32_t SND_fn_lPanToDirectSoundPan(uint8_t pan);
float SND_fn_fGetDolbyLtCoef(int32_t angle);
float SND_fn_fGetDolbyRtCoef(int32_t angle);
int32_t SND_fn_lSoundAngleToDolbyAngle(int32_t dolbyAngle, int32_t soundAngle);

void CopySndPar(SndPar* destination, const SndPar* source);

// Microphones
int32_t ResetMicrophones();
SndMicrophone* AddMicrophone(const SndMicrophoneParams* params);
void ModifyMicrophone(SndMicrophone* microphone, const SndMicrophoneParams* params);
void DeleteMicrophone(SndMicrophone* microphone);
uint32_t GetMicrophoneCount();

// Parameters
void SND_fn_vSndParToPrivSndPar(const SndPar* par, PrivSndPar* priv, uint32_t mode);
void SND_fn_vBestConvertionForSndParToPrivSndPar(const SndPar* par, PrivSndPar* priv, uint32_t mode,
                                                 const SndResourceShape* resource);
SndReal SND_fn_rGetNormeSxd(const SndPar* par);

// Fade curves (x a 16.16 position 0..1, shapes 0..11) and dB/linear.
SndReal GetFadeCurveValue(SndReal x, uint32_t shape);
SndReal FadeLevel(SndReal x, uint32_t shape, SndReal from, SndReal to);
SndReal DbToLinear(SndReal db);
SndReal LinearToDb(SndReal linear);
