// The microphones (listeners) and the conversion of a play's public
// parameters into the private ones.
#include <cmath>
#include <cstring>

#include "sndmath.h"
#include "sndwin.h"

namespace
{
// Doubly linked in order of creation. ulDefined counts the listed microphones whose ulInactive is
// 0, and the add, modify and delete functions must keep it in step.
struct MicrophoneList
{
    SndMicrophone* pHead = nullptr;
    SndMicrophone* pTail = nullptr;
    uint32_t ulCount = 0;
    uint32_t ulDefined = 0; // microphones given parameters
};
MicrophoneList g_stMicrophones;
// Stays set once the warning has been shown; ResetMicrophones does not clear it.
bool g_bWarnedNoMicrophone = false;

// Compares addresses without reading through m, so a pointer that has already been deleted can be
// tested.
bool IsListed(const SndMicrophone* m)
{
    for (const SndMicrophone* p = g_stMicrophones.pHead; p; p = p->pNext)
        if (p == m)
            return true;
    return false;
}

// Whether the par listens through this microphone.
bool EnabledIn(const SndPar* par, const SndMicrophone* m)
{
    // The count is capped at 2, the size of astMicrophones.
    const uint32_t n = par->ulMicrophoneCount < 2 ? par->ulMicrophoneCount : 2;
    for (uint32_t i = 0; i < n; ++i)
        if (par->astMicrophones[i].pMicrophone == m && par->astMicrophones[i].ulEnabled)
            return true;
    return false;
}

SndReal Attenuation(const SndPar* par, SndReal distance)
{
    return (par->ulFlags & SND_C_ParFlagOwnRollOff) ? SND_fn_rDistanceToVolumeEx(distance, &par->stRollOff)
                                                    : SND_fn_rDistanceToVolume(distance);
}

SndReal DistanceTo(const SndPar* par, const SndMicrophone* m)
{
    const SndVector v = {par->stPosition.x - m->stParams.stPosition.x, par->stPosition.y - m->stParams.stPosition.y,
                         par->stPosition.z - m->stParams.stPosition.z};
    return SND_fn_rPseudoNormeVectorSnd(&v);
}

// Angle of the source around the microphone in whole degrees: front 0,
// right 90, behind 180, left 270.
int32_t AngleOf(const SndPar* par, const SndMicrophone* m)
{
    const double dx = double(par->stPosition.x - m->stParams.stPosition.x);
    const double dy = double(par->stPosition.y - m->stParams.stPosition.y);
    const double dz = double(par->stPosition.z - m->stParams.stPosition.z);
    const SndVector& r = m->stParams.stRight;
    const SndVector& f = m->stParams.stFront;
    // Projects the offset onto the right and front axes. The fixed-point scale is left in, because
    // the angle depends only on the ratio of the two.
    const double lateral = dx * r.x + dy * r.y + dz * r.z;
    const double forward = dx * f.x + dy * f.y + dz * f.z;
    double turns;
    if (forward == 0.0)
        turns = lateral > 0 ? 0.25 : lateral < 0 ? 0.75 : 0.0;
    else
    {
        // atan2 gives -0.5 to 0.5 turns, and negative ones are moved up by a whole turn: a source
        // ahead and to the left at -0.125 becomes 0.875, or 315 degrees.
        turns = std::atan2(lateral, forward) / (2.0 * M_PI);
        if (turns < 0)
            turns += 1.0;
    }
    return int32_t(turns * 360.0);
}

// Writes only the union member that priv->ulMode selects, so the mode must be set before this is
// called.
void SetPlace(PrivSndPar* priv, uint8_t pan, uint8_t dolby, int32_t angle)
{
    if (priv->ulMode == SND_C_PrivModeAngle)
        priv->uPlace.lAngle = angle;
    else
    {
        priv->uPlace.stPan.ucPan = pan;
        priv->uPlace.stPan.ucDolby = priv->ulMode == SND_C_PrivModePanDolby ? dolby : 0;
    }
}
} // namespace

// Microphones added earlier are no longer listed after this, so ModifyMicrophone and
// DeleteMicrophone ignore them.
int32_t ResetMicrophones()
{
    g_stMicrophones = MicrophoneList{};
    return 1;
}

// A microphone created without parameters is listed and counted but stays inactive until
// ModifyMicrophone gives it some. New ones go to the tail, so the oldest remains the head, the one
// SND_fn_vSndParToPrivSndPar listens through.
SndMicrophone* AddMicrophone(const SndMicrophoneParams* params)
{
    SndMicrophone* m = static_cast<SndMicrophone*>(SND_fn_pvMallocSnd_Real(sizeof(SndMicrophone), 0));
    std::memset(m, 0, sizeof(*m));
    if (params)
    {
        m->stParams = *params;
        ++g_stMicrophones.ulDefined;
    }
    else
        m->ulInactive = 1;
    m->pPrevious = g_stMicrophones.pTail;
    if (g_stMicrophones.pTail)
        g_stMicrophones.pTail->pNext = m;
    else
        g_stMicrophones.pHead = m;
    g_stMicrophones.pTail = m;
    ++g_stMicrophones.ulCount;
    return m;
}

void ModifyMicrophone(SndMicrophone* microphone, const SndMicrophoneParams* params)
{
    if (!microphone || !params || !IsListed(microphone))
        return;
    // Only the first parameters given to an inactive microphone raise the count; later changes
    // must not count it again.
    if (microphone->ulInactive)
        ++g_stMicrophones.ulDefined;
    microphone->ulInactive = 0;
    microphone->stParams = *params;
}

void DeleteMicrophone(SndMicrophone* microphone)
{
    if (!microphone || !IsListed(microphone))
        return;
    (microphone->pPrevious ? microphone->pPrevious->pNext : g_stMicrophones.pHead) = microphone->pNext;
    (microphone->pNext ? microphone->pNext->pPrevious : g_stMicrophones.pTail) = microphone->pPrevious;
    --g_stMicrophones.ulCount;
    // An inactive microphone was never added to ulDefined, so it must not be taken off.
    if (!microphone->ulInactive)
        --g_stMicrophones.ulDefined;
    SND_fn_vFreeSnd(microphone);
}

uint32_t GetMicrophoneCount()
{
    return g_stMicrophones.ulCount;
}

void CopySndPar(SndPar* destination, const SndPar* source)
{
    std::memcpy(destination, source, sizeof(SndPar));
}

void SND_fn_vSndParToPrivSndPar(const SndPar* par, PrivSndPar* priv, uint32_t mode)
{
    // A mode above 2 leaves priv's current mode in force, so in that case the caller must have set
    // ulMode already.
    if (mode <= SND_C_PrivModeAngle)
        priv->ulMode = mode;
    // A 2D play takes its pitch, volume and pan straight from the par, with no microphone and no
    // clamping.
    if (par->ulFlags & SND_C_ParFlag2D)
    {
        priv->rPitch = par->rPitch;
        priv->rVolume = par->rVolume;
        SetPlace(priv, par->ucPan, 0, 0);
        return;
    }
    // With no defined microphone, a 3D sound plays at pitch 1.0, 0 dB and centre; the par's own
    // pitch and volume are not used.
    if (g_stMicrophones.ulDefined == 0)
    {
        if (!g_bWarnedNoMicrophone)
        {
            g_bWarnedNoMicrophone = true;
            SND_fn_vDisplayError(8, "You should define a microphone to play a 3D Sound");
        }
        priv->rPitch = SND_C_RealOne;
        priv->rVolume = 0;
        SetPlace(priv, 64, 0, 0);
        return;
    }
    // Only the head of the list is consulted here, while SND_fn_rGetNormeSxd looks at every
    // microphone.
    const SndMicrophone* m = g_stMicrophones.pHead;
    // These neutral values remain when the head is inactive or not enabled in the par: the sound
    // then plays centred with its own pitch and volume.
    SndReal attenuation = 0, doppler = SND_C_RealOne;
    if (m && !m->ulInactive && EnabledIn(par, m))
    {
        attenuation = Attenuation(par, DistanceTo(par, m));
        const uint8_t pan = SND_fn_ucPositionToPan(&par->stPosition, &m->stParams.stPosition, nullptr,
                                                   &m->stParams.stRight);
        const uint8_t dolby = priv->ulMode == SND_C_PrivModePanDolby
                                  ? SND_fn_ucPositionToDolby(&par->stPosition, &m->stParams.stPosition,
                                                             &m->stParams.stFront)
                                  : 0;
        SetPlace(priv, pan, dolby, priv->ulMode == SND_C_PrivModeAngle ? AngleOf(par, m) : 0);
        if (!(par->ulFlags & SND_C_ParFlagNoDoppler))
            doppler = SND_fn_rDopplerPitch(&par->stPosition, &par->stVelocity, &m->stParams.stPosition,
                                           &m->stParams.stVelocity);
    }
    else
        SetPlace(priv, 64, 0, 0);
    priv->rPitch = SND_fn_rMulRealRealSnd(doppler, par->rPitch);
    // The sum is made in 64 bits so that it cannot wrap before the clamp: -60 dB of attenuation
    // and a volume of -50 dB give -110, held at -96.
    const int64_t volume = int64_t(attenuation) + par->rVolume;
    priv->rVolume = SndReal(volume < SND_C_VolumeFloor ? SND_C_VolumeFloor : volume > INT32_MAX ? INT32_MAX : volume);
}

void SND_fn_vBestConvertionForSndParToPrivSndPar(const SndPar* par, PrivSndPar* priv, uint32_t mode,
                                                 const SndResourceShape* resource)
{
    // A sample with more than one channel is forced to plain pan mode, whatever mode the caller
    // asked for.
    if (resource && resource->ulType == 1 && resource->ulChannels > 1)
        mode = SND_C_PrivModePan;
    // A 2D play has no position from which to take an angle.
    if (mode == SND_C_PrivModeAngle && (par->ulFlags & SND_C_ParFlag2D))
        mode = SND_C_PrivModePan;
    SND_fn_vSndParToPrivSndPar(par, priv, mode);
    // This must follow the conversion, which would overwrite the centred pan. Angle mode is left
    // out because the union then holds lAngle.
    if (resource && resource->ulChannels >= 2 && resource->ulFoldPan == 0 && priv->ulMode != SND_C_PrivModeAngle)
        priv->uPlace.stPan.ucPan = 64;
}

// Gives the roll-off attenuation at the microphone that hears the play loudest, without the play's
// own volume. A 2D play gives 0 dB, and a play no microphone hears gives the -96 dB floor.
SndReal SND_fn_rGetNormeSxd(const SndPar* par)
{
    if (par->ulFlags & SND_C_ParFlag2D)
        return 0;
    SndReal best = SND_C_VolumeFloor;
    if (g_stMicrophones.ulDefined == 0)
        return best;
    for (const SndMicrophone* m = g_stMicrophones.pHead; m; m = m->pNext)
        if (!m->ulInactive && EnabledIn(par, m))
        {
            const SndReal a = Attenuation(par, DistanceTo(par, m));
            if (a > best)
                best = a;
        }
    return best;
}
