// Our DirectSound 8: secondary buffers (2D and 3D) mixed in software into one
// SDL2 audio device; the primary buffer carries the 3D listener. Play and
// write cursors move with what the device has consumed. No hardware voices
// and no property sets exist: buffers report themselves as software ones.
#pragma once

#include "Com.h"
#include "Win32.h"

// ---------------------------------------------------------------------------
// Wave formats

#define WAVE_FORMAT_PCM 1

// For PCM the fields depend on each other: nBlockAlign is nChannels * wBitsPerSample / 8, and
// nAvgBytesPerSec is nSamplesPerSec * nBlockAlign. 44100 Hz 16-bit stereo gives 4 bytes a frame
// and 176400 bytes a second. Change one field and the derived ones must follow.
typedef struct tWAVEFORMATEX
{
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    WORD cbSize;
} WAVEFORMATEX, *LPWAVEFORMATEX;
typedef const WAVEFORMATEX* LPCWAVEFORMATEX;

// ---------------------------------------------------------------------------
// Results

#define DS_OK S_OK
// A success code: its top bit is clear, so SUCCEEDED accepts it. It differs from DSERR_ALLOCATED
// in that bit alone, so compare the full value.
#define DS_NO_VIRTUALIZATION static_cast<HRESULT>(0x0878000Au)
// The cast is needed because a literal with the top bit set is unsigned, while HRESULT is signed
// and marks failure by being negative.
#define DSERR_ALLOCATED static_cast<HRESULT>(0x8878000Au)
#define DSERR_CONTROLUNAVAIL static_cast<HRESULT>(0x8878001Eu)
// An alias of the general COM code, as are several below. Both names have one value, so a switch
// cannot list both as cases.
#define DSERR_INVALIDPARAM E_INVALIDARG
#define DSERR_INVALIDCALL static_cast<HRESULT>(0x88780032u)
#define DSERR_GENERIC E_FAIL
#define DSERR_PRIOLEVELNEEDED static_cast<HRESULT>(0x88780046u)
#define DSERR_OUTOFMEMORY E_OUTOFMEMORY
#define DSERR_BADFORMAT static_cast<HRESULT>(0x88780064u)
#define DSERR_UNSUPPORTED E_NOTIMPL
#define DSERR_NODRIVER static_cast<HRESULT>(0x88780078u)
#define DSERR_ALREADYINITIALIZED static_cast<HRESULT>(0x88780082u)
#define DSERR_NOAGGREGATION CLASS_E_NOAGGREGATION
#define DSERR_BUFFERLOST static_cast<HRESULT>(0x88780096u)
#define DSERR_OTHERAPPHASPRIO static_cast<HRESULT>(0x887800A0u)
#define DSERR_UNINITIALIZED static_cast<HRESULT>(0x887800AAu)
#define DSERR_NOINTERFACE E_NOINTERFACE

// ---------------------------------------------------------------------------
// Flags

#define DSSCL_NORMAL 0x00000001u
// The levels are plain numbers, not bits: EXCLUSIVE (3) equals NORMAL | PRIORITY. Compare them
// with ==, since a bit test for PRIORITY would also match EXCLUSIVE.
#define DSSCL_PRIORITY 0x00000002u
#define DSSCL_EXCLUSIVE 0x00000003u
#define DSSCL_WRITEPRIMARY 0x00000004u

// Creation flags are independent bits to be ORed together. The CTRL ones declare up front which
// controls a buffer will use; DSERR_CONTROLUNAVAIL is DirectSound's answer to using one not asked
// for.
#define DSBCAPS_PRIMARYBUFFER 0x00000001u
#define DSBCAPS_STATIC 0x00000002u
#define DSBCAPS_LOCHARDWARE 0x00000004u
#define DSBCAPS_LOCSOFTWARE 0x00000008u
#define DSBCAPS_CTRL3D 0x00000010u
#define DSBCAPS_CTRLFREQUENCY 0x00000020u
#define DSBCAPS_CTRLPAN 0x00000040u
#define DSBCAPS_CTRLVOLUME 0x00000080u
#define DSBCAPS_CTRLPOSITIONNOTIFY 0x00000100u
#define DSBCAPS_CTRLFX 0x00000200u
#define DSBCAPS_STICKYFOCUS 0x00004000u
#define DSBCAPS_GLOBALFOCUS 0x00008000u
#define DSBCAPS_GETCURRENTPOSITION2 0x00010000u
#define DSBCAPS_MUTE3DATMAXDISTANCE 0x00020000u
#define DSBCAPS_LOCDEFER 0x00040000u

#define DSBPLAY_LOOPING 0x00000001u
#define DSBPLAY_LOCHARDWARE 0x00000002u
#define DSBPLAY_LOCSOFTWARE 0x00000004u
#define DSBPLAY_TERMINATEBY_TIME 0x00000008u
#define DSBPLAY_TERMINATEBY_DISTANCE 0x00000010u
#define DSBPLAY_TERMINATEBY_PRIORITY 0x00000020u

// Status bits do not match the play or caps bits of similar name: looping is 1 for Play but 4
// here, and LOCSOFTWARE is 8 in the caps, 4 for Play and 0x10 here. Translate between the sets,
// never copy the bits across.
#define DSBSTATUS_PLAYING 0x00000001u
#define DSBSTATUS_BUFFERLOST 0x00000002u
#define DSBSTATUS_LOOPING 0x00000004u
#define DSBSTATUS_LOCHARDWARE 0x00000008u
#define DSBSTATUS_LOCSOFTWARE 0x00000010u
#define DSBSTATUS_TERMINATED 0x00000020u

// FROMWRITECURSOR makes Lock start at the write cursor instead of the given offset; ENTIREBUFFER
// makes it take the whole buffer instead of the given byte count.
#define DSBLOCK_FROMWRITECURSOR 0x00000001u
#define DSBLOCK_ENTIREBUFFER 0x00000002u

// Volume is in hundredths of a decibel and only attenuates, so 0 is the untouched sample. The gain
// is 10^(volume / 2000): -600 gives about 0.5, and -10000 gives 0.00001, treated as silence.
#define DSBVOLUME_MIN (-10000)
#define DSBVOLUME_MAX 0
// Pan uses the same unit and attenuates the opposite side: 600 leaves the right channel alone and
// lowers the left by 6 dB.
#define DSBPAN_LEFT (-10000)
#define DSBPAN_CENTER 0
#define DSBPAN_RIGHT 10000
// Zero asks for the rate of the buffer's own format. It lies below DSBFREQUENCY_MIN, so it has to
// be recognised before any range check.
#define DSBFREQUENCY_ORIGINAL 0u
#define DSBFREQUENCY_MIN 100u
#define DSBFREQUENCY_MAX 200000u
#define DSBSIZE_MIN 4u
#define DSBSIZE_MAX 0x0FFFFFFFu

#define DSSPEAKER_STEREO 0x00000004u
#define DSSPEAKER_GEOMETRY_WIDE 20u
// Puts the speaker layout in the low byte and the geometry in bits 16 to 23. STEREO with WIDE is 4
// | (20 << 16) = 0x00140004. The BYTE casts keep an oversized argument from spilling into the
// other field.
#define DSSPEAKER_COMBINED(c, g) ((DWORD(BYTE(c))) | (DWORD(BYTE(g)) << 16))

#define DS3DMODE_NORMAL 0x00000000u
#define DS3DMODE_HEADRELATIVE 0x00000001u
#define DS3DMODE_DISABLE 0x00000002u
#define DS3D_IMMEDIATE 0x00000000u
// A deferred change waits until the listener's CommitDeferredSettings, so several moves can take
// effect together.
#define DS3D_DEFERRED 0x00000001u

#define DS3D_DEFAULTMINDISTANCE 1.0f
#define DS3D_DEFAULTMAXDISTANCE 1000000000.0f
#define DS3D_DEFAULTDISTANCEFACTOR 1.0f
#define DS3D_DEFAULTROLLOFFFACTOR 1.0f
#define DS3D_DEFAULTDOPPLERFACTOR 1.0f
// A full circle, so by default the source has no outside region and its orientation does not
// matter.
#define DS3D_DEFAULTCONEANGLE 360u
#define DS3D_DEFAULTCONEOUTSIDEVOLUME DSBVOLUME_MAX

// ---------------------------------------------------------------------------
// Records

typedef struct _DSBUFFERDESC
{
    // The caller fills this with the structure's size before passing it. Use sizeof: the pointer
    // below makes the size 36 bytes on a 32-bit build and 40 on a 64-bit one.
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwBufferBytes;
    DWORD dwReserved;
    LPWAVEFORMATEX lpwfxFormat;
    GUID guid3DAlgorithm;
} DSBUFFERDESC, *LPDSBUFFERDESC;
typedef const DSBUFFERDESC* LPCDSBUFFERDESC;

typedef struct _DSBCAPS
{
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwBufferBytes;
    DWORD dwUnlockTransferRate;
    DWORD dwPlayCpuOverhead;
} DSBCAPS, *LPDSBCAPS;

typedef struct _D3DVECTOR
{
    float x;
    float y;
    float z;
} D3DVECTOR, *LPD3DVECTOR;
typedef const D3DVECTOR* LPCD3DVECTOR;
typedef float D3DVALUE;

typedef struct _DS3DBUFFER
{
    DWORD dwSize;
    D3DVECTOR vPosition;
    D3DVECTOR vVelocity;
    // Cone angles are in degrees. Inside the inner cone the volume is unchanged, beyond the outer
    // cone lConeOutsideVolume applies, and between them it changes gradually, so the inner angle
    // must not exceed the outer.
    DWORD dwInsideConeAngle;
    DWORD dwOutsideConeAngle;
    D3DVECTOR vConeOrientation;
    LONG lConeOutsideVolume;
    // Closer than this the sound gets no louder. Beyond it, with a rolloff factor of 1, each
    // doubling of distance halves the amplitude: a minimum of 2 gives half at 4 and a quarter at
    // 8.
    D3DVALUE flMinDistance;
    D3DVALUE flMaxDistance;
    DWORD dwMode;
} DS3DBUFFER, *LPDS3DBUFFER;
typedef const DS3DBUFFER* LPCDS3DBUFFER;

typedef struct _DS3DLISTENER
{
    DWORD dwSize;
    D3DVECTOR vPosition;
    D3DVECTOR vVelocity;
    D3DVECTOR vOrientFront;
    D3DVECTOR vOrientTop;
    // Metres per world unit; a world measured in feet uses 0.3048.
    D3DVALUE flDistanceFactor;
    D3DVALUE flRolloffFactor;
    D3DVALUE flDopplerFactor;
} DS3DLISTENER, *LPDS3DLISTENER;
typedef const DS3DLISTENER* LPCDS3DLISTENER;
// 4 bytes of size, four vectors of 12 and three floats make 64. DS3DBUFFER also adds up to 64, so
// dwSize cannot tell the two apart.
static_assert(sizeof(DS3DLISTENER) == 64);

// ---------------------------------------------------------------------------
// Interface ids and 3D algorithms

inline constexpr IID IID_IDirectSound8 = {0xC50A7E93, 0xF395, 0x4834, {0x9E, 0xF6, 0x7F, 0xA9, 0x9D, 0xE5, 0x09, 0x66}};
inline constexpr IID IID_IDirectSoundBuffer = {
    0x279AFA85, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
inline constexpr IID IID_IDirectSoundBuffer8 = {
    0x6825A449, 0x7524, 0x4D82, {0x92, 0x0F, 0x50, 0xE3, 0x6A, 0xB3, 0xAB, 0x1E}};
inline constexpr IID IID_IDirectSound3DBuffer = {
    0x279AFA86, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
// The same id under a second name, so one comparison in QueryInterface covers both.
inline constexpr IID IID_IDirectSound3DBuffer8 = IID_IDirectSound3DBuffer;
inline constexpr IID IID_IDirectSound3DListener = {
    0x279AFA84, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
inline constexpr IID IID_IDirectSound3DListener8 = IID_IDirectSound3DListener;
inline constexpr IID IID_IKsPropertySet = {0x31EFAC30, 0x515C, 0x11D0, {0xA9, 0xAA, 0x00, 0xAA, 0x00, 0x61, 0xBE, 0x93}};

inline constexpr GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
// A descriptor cleared to zero therefore selects the default algorithm without naming it.
inline constexpr GUID DS3DALG_DEFAULT = GUID_NULL;
inline constexpr GUID DS3DALG_NO_VIRTUALIZATION = {
    0xC241333F, 0x1C1B, 0x11D2, {0x94, 0xF5, 0x00, 0xC0, 0x4F, 0xC2, 0x8A, 0xCA}};
inline constexpr GUID DS3DALG_HRTF_FULL = {0xC2413340, 0x1C1B, 0x11D2, {0x94, 0xF5, 0x00, 0xC0, 0x4F, 0xC2, 0x8A, 0xCA}};
inline constexpr GUID DS3DALG_HRTF_LIGHT = {
    0xC2413342, 0x1C1B, 0x11D2, {0x94, 0xF5, 0x00, 0xC0, 0x4F, 0xC2, 0x8A, 0xCA}};

// ---------------------------------------------------------------------------
// Interfaces

struct IDirectSound;

// Declaration order fixes the vtable slots, so the derived interface adds its methods after these.
// Objects are reference counted: let go of them with Release, not delete.
struct IDirectSoundBuffer : IUnknown
{
    virtual HRESULT GetCaps(LPDSBCAPS caps) = 0;
    // Both cursors are byte offsets into the circular buffer. The stretch from play to write
    // cursor is already committed to output, so new data belongs at or after the write cursor.
    virtual HRESULT GetCurrentPosition(LPDWORD playCursor, LPDWORD writeCursor) = 0;
    virtual HRESULT GetFormat(LPWAVEFORMATEX format, DWORD sizeAllocated, LPDWORD sizeWritten) = 0;
    virtual HRESULT GetVolume(LPLONG volume) = 0;
    virtual HRESULT GetPan(LPLONG pan) = 0;
    virtual HRESULT GetFrequency(LPDWORD frequency) = 0;
    virtual HRESULT GetStatus(LPDWORD status) = 0;
    virtual HRESULT Initialize(IDirectSound* ds, LPCDSBUFFERDESC desc) = 0;
    // The buffer is circular, so a range past its end comes back in two parts. In a 1000-byte
    // buffer, offset 800 and 300 bytes give 200 bytes at 800 and 100 at the start. A range that
    // does not wrap leaves the second part empty.
    virtual HRESULT Lock(DWORD offset, DWORD bytes, LPVOID* part1, LPDWORD bytes1, LPVOID* part2, LPDWORD bytes2,
                         DWORD flags) = 0;
    virtual HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) = 0;
    virtual HRESULT SetCurrentPosition(DWORD position) = 0;
    virtual HRESULT SetFormat(LPCWAVEFORMATEX format) = 0;
    virtual HRESULT SetVolume(LONG volume) = 0;
    virtual HRESULT SetPan(LONG pan) = 0;
    virtual HRESULT SetFrequency(DWORD frequency) = 0;
    // Stopping does not rewind: a later Play goes on from the same position unless
    // SetCurrentPosition(0) comes first.
    virtual HRESULT Stop() = 0;
    // Takes the pointers Lock returned, with the byte counts really written, which may be smaller
    // than those locked.
    virtual HRESULT Unlock(LPVOID part1, DWORD bytes1, LPVOID part2, DWORD bytes2) = 0;
    virtual HRESULT Restore() = 0;
};
typedef IDirectSoundBuffer* LPDIRECTSOUNDBUFFER;

struct IDirectSoundBuffer8 : IDirectSoundBuffer
{
    virtual HRESULT SetFX(DWORD count, void* descs, LPDWORD results) = 0;
    virtual HRESULT AcquireResources(DWORD flags, DWORD count, LPDWORD results) = 0;
    virtual HRESULT GetObjectInPath(REFGUID object, DWORD index, REFGUID iid, LPVOID* out) = 0;
};
typedef IDirectSoundBuffer8* LPDIRECTSOUNDBUFFER8;

// Reached through QueryInterface on a buffer created with DSBCAPS_CTRL3D. The apply argument of
// each setter is DS3D_IMMEDIATE or DS3D_DEFERRED.
struct IDirectSound3DBuffer : IUnknown
{
    virtual HRESULT GetAllParameters(LPDS3DBUFFER params) = 0;
    virtual HRESULT GetMaxDistance(D3DVALUE* distance) = 0;
    virtual HRESULT GetMinDistance(D3DVALUE* distance) = 0;
    virtual HRESULT GetMode(LPDWORD mode) = 0;
    virtual HRESULT GetPosition(LPD3DVECTOR position) = 0;
    virtual HRESULT GetVelocity(LPD3DVECTOR velocity) = 0;
    virtual HRESULT SetAllParameters(LPCDS3DBUFFER params, DWORD apply) = 0;
    virtual HRESULT SetConeAngles(DWORD inside, DWORD outside, DWORD apply) = 0;
    virtual HRESULT SetConeOrientation(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) = 0;
    virtual HRESULT SetConeOutsideVolume(LONG volume, DWORD apply) = 0;
    virtual HRESULT SetMaxDistance(D3DVALUE distance, DWORD apply) = 0;
    virtual HRESULT SetMinDistance(D3DVALUE distance, DWORD apply) = 0;
    virtual HRESULT SetMode(DWORD mode, DWORD apply) = 0;
    virtual HRESULT SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) = 0;
    virtual HRESULT SetVelocity(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) = 0;
};
typedef IDirectSound3DBuffer IDirectSound3DBuffer8;
typedef IDirectSound3DBuffer* LPDIRECTSOUND3DBUFFER;
typedef IDirectSound3DBuffer* LPDIRECTSOUND3DBUFFER8;

// Reached through QueryInterface on the primary buffer.
struct IDirectSound3DListener : IUnknown
{
    virtual HRESULT GetAllParameters(LPDS3DLISTENER params) = 0;
    virtual HRESULT GetPosition(LPD3DVECTOR position) = 0;
    virtual HRESULT SetAllParameters(LPCDS3DLISTENER params, DWORD apply) = 0;
    virtual HRESULT SetDistanceFactor(D3DVALUE factor, DWORD apply) = 0;
    virtual HRESULT SetDopplerFactor(D3DVALUE factor, DWORD apply) = 0;
    // The front and top vectors should be at right angles; together they decide which side is left
    // and which is right.
    virtual HRESULT SetOrientation(D3DVALUE xFront, D3DVALUE yFront, D3DVALUE zFront, D3DVALUE xTop, D3DVALUE yTop,
                                   D3DVALUE zTop, DWORD apply) = 0;
    virtual HRESULT SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) = 0;
    virtual HRESULT SetRolloffFactor(D3DVALUE factor, DWORD apply) = 0;
    virtual HRESULT SetVelocity(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) = 0;
    virtual HRESULT CommitDeferredSettings() = 0;
};
typedef IDirectSound3DListener IDirectSound3DListener8;
typedef IDirectSound3DListener* LPDIRECTSOUND3DLISTENER;
typedef IDirectSound3DListener* LPDIRECTSOUND3DLISTENER8;

struct IDirectSound : IUnknown
{
    virtual HRESULT CreateSoundBuffer(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* buffer, LPUNKNOWN outer) = 0;
    virtual HRESULT GetCaps(void* caps) = 0;
    virtual HRESULT DuplicateSoundBuffer(LPDIRECTSOUNDBUFFER original, LPDIRECTSOUNDBUFFER* duplicate) = 0;
    virtual HRESULT SetCooperativeLevel(HWND window, DWORD level) = 0;
    virtual HRESULT Compact() = 0;
    virtual HRESULT GetSpeakerConfig(LPDWORD config) = 0;
    virtual HRESULT SetSpeakerConfig(DWORD config) = 0;
    virtual HRESULT Initialize(LPCGUID device) = 0;
};

struct IDirectSound8 : IDirectSound
{
    virtual HRESULT VerifyCertification(LPDWORD certified) = 0;
};
typedef IDirectSound8* LPDIRECTSOUND8;

// Property sets of a buffer (EAX speaks through them); our buffers offer none.
struct IKsPropertySet : IUnknown
{
    virtual HRESULT Get(REFGUID set, ULONG id, LPVOID instance, ULONG instanceLength, LPVOID data, ULONG dataLength,
                        ULONG* returned) = 0;
    virtual HRESULT Set(REFGUID set, ULONG id, LPVOID instance, ULONG instanceLength, LPVOID data,
                        ULONG dataLength) = 0;
    // Answers with a mask of the two KSPROPERTY_SUPPORT bits, so a property that can be both read
    // and written reports 3.
    virtual HRESULT QuerySupport(REFGUID set, ULONG id, ULONG* support) = 0;
};
typedef IKsPropertySet* LPKSPROPERTYSET;
#define KSPROPERTY_SUPPORT_GET 1u
#define KSPROPERTY_SUPPORT_SET 2u

// Opens the SDL2 audio device (the environment chooses the driver: disk,
// dummy, ALSA, PulseAudio ...) with 44100 Hz 16-bit stereo; DSERR_NODRIVER
// when no device opens. Only the default device (null) exists. With the dummy
// driver every object gets a silent device that consumes its mix in real time.
HRESULT DirectSoundCreate8(LPCGUID device, LPDIRECTSOUND8* out, LPUNKNOWN outer);

// The device's mix rate while a DirectSound object exists, 0 otherwise.
namespace host
{
// Rule out 0 before dividing by this rate.
DWORD DirectSoundDeviceRate();
// Why the last device open failed, in words (the audio driver and its
// error); empty when the last open succeeded.
const char* DirectSoundLastError();
// Benchmarks drive the mix themselves: hold stops the device's own pulls,
// and each call mixes so many frames of the last device opened.
bool DirectSoundHold(bool hold);
// The buffer must hold two samples per frame: 441 frames, 10 ms at 44100 Hz, need 882 int16_t
// values or 1764 bytes.
bool DirectSoundMixFrames(int16_t* out, int frames);
}
