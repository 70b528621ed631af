// DirectSound over one SDL2 audio device per DirectSound object (with SDL's
// dummy driver, a silent device of ours that keeps the same time). The device's
// callback mixes every playing secondary buffer (resampled to the device
// rate, with volume, pan and 3D placement) and moves the buffers' cursors by
// what it consumed. Every piece of buffer state the callback reads is guarded
// by the device lock; sample bytes are not, as on the real thing: the caller
// writes only where the cursors allow.
#include "DSound.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include <SDL.h>

namespace
{
// The mix runs at this fixed rate whatever the formats of the buffers; Step() converts each
// buffer's own frequency to it.
constexpr DWORD kDeviceRate = 44100;
// Frames asked for in one callback: 512 at 44100 Hz is about 11.6 ms, the grain in which the play
// cursors advance and changed settings become audible.
constexpr uint16_t kDeviceFrames = 512;
constexpr float kSpeedOfSound = 343.3f; // metres a second

class Buffer;

struct Vec
{
    float x, y, z;
};
Vec ToVec(const D3DVECTOR& v)
{
    return {v.x, v.y, v.z};
}
Vec Sub(Vec a, Vec b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
float Dot(Vec a, Vec b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec Cross(Vec a, Vec b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Length(Vec a)
{
    return std::sqrt(Dot(a, a));
}
// A vector of almost no length has no direction, so the caller's fallback is returned instead of
// dividing by zero. MixInto relies on this for listener axes that the program has set to zero or
// made parallel.
Vec Normalised(Vec a, Vec fallback)
{
    const float l = Length(a);
    return l > 1e-12f ? Vec{a.x / l, a.y / l, a.z / l} : fallback;
}

// Hundredths of a decibel to a linear gain; -10000 is silence.
float GainOf(LONG hundredths)
{
    // 2000 units are a factor of ten in amplitude: -2000 gives 0.1 and -600 about 0.5. The floor
    // is cut to exactly zero, since the formula alone would still leave 0.00001 there.
    return hundredths <= DSBVOLUME_MIN ? 0.0f : std::pow(10.0f, float(hundredths) / 2000.0f);
}

// The listener starts at the origin looking along +z with +y up, which puts +x on its right.
DS3DLISTENER DefaultListener()
{
    DS3DLISTENER l{};
    l.dwSize = sizeof(l);
    l.vOrientFront = {0, 0, 1};
    l.vOrientTop = {0, 1, 0};
    l.flDistanceFactor = DS3D_DEFAULTDISTANCEFACTOR;
    l.flRolloffFactor = DS3D_DEFAULTROLLOFFFACTOR;
    l.flDopplerFactor = DS3D_DEFAULTDOPPLERFACTOR;
    return l;
}

// The cone axis starts at +z and the mode at normal, so a new 3D buffer is placed in world
// coordinates from its first mix.
DS3DBUFFER Default3D()
{
    DS3DBUFFER b{};
    b.dwSize = sizeof(b);
    b.dwInsideConeAngle = DS3D_DEFAULTCONEANGLE;
    b.dwOutsideConeAngle = DS3D_DEFAULTCONEANGLE;
    b.vConeOrientation = {0, 0, 1};
    b.lConeOutsideVolume = DS3D_DEFAULTCONEOUTSIDEVOLUME;
    b.flMinDistance = DS3D_DEFAULTMINDISTANCE;
    b.flMaxDistance = DS3D_DEFAULTMAXDISTANCE;
    b.dwMode = DS3DMODE_NORMAL;
    return b;
}

// The audio device with its list of buffers. Shared by the DirectSound
// object and its buffers; the SDL device closes with the last of them.
class Device
{
public:
    bool Open();
    void Close();
    // DirectSoundCreate8 calls this on the open device under g_DeviceLock; a buffer calls it while
    // its creator still holds a reference, so the count cannot be zero here.
    void AddRef() { m_Refs.fetch_add(1); }
    void Release();

    // Keeps the mix out while buffer or listener state changes. SDL holds its own device lock
    // around the callback, so locking by m_Id covers that path; the silent clock thread has no
    // such help and takes m_SilentLock itself in RunSilent.
    void Lock()
    {
        if (m_Id)
            SDL_LockAudioDevice(m_Id);
        else
            m_SilentLock.lock();
    }
    // The device's own pulls stop; the caller mixes in their place.
    void Hold(bool hold)
    {
        if (m_Id)
            SDL_PauseAudioDevice(m_Id, hold ? 1 : 0);
        // Only RunSilent reads this flag. The silent clock goes on ticking while held but skips
        // the mix, so the cursors stand still.
        m_b_SilentHeld = hold;
    }
    // Takes the device lock as the two regular paths do, because Mix itself expects it to be held.
    // out receives interleaved stereo and needs room for frames * 2 samples.
    void MixNow(int16_t* out, int frames)
    {
        Lock();
        Mix(out, frames);
        Unlock();
    }
    void Unlock()
    {
        if (m_Id)
            SDL_UnlockAudioDevice(m_Id);
        else
            m_SilentLock.unlock();
    }
    void Attach(Buffer* b);
    void Detach(Buffer* b);
    void Commit();

    DWORD Rate() const { return m_ul_Rate; }
    DWORD Period() const { return m_ul_Period; }
    // Counts mixed frames, not elapsed time, so it stands still while the device is held. The
    // primary buffer's cursors are derived from it.
    uint64_t FramesPlayed() const { return m_ull_Frames; }

    DS3DLISTENER m_Listener = DefaultListener();
    // Setters always write here, and m_Listener, which the mix reads, follows at once or at
    // Commit. Both live in the device, so all primary buffers share one listener.
    DS3DLISTENER m_ListenerPending = DefaultListener();
    // Set through any primary buffer's SetVolume and applied by MixInto to each secondary buffer,
    // in hundredths of a decibel.
    LONG m_l_MasterVolume = 0;

private:
    static void Callback(void* self, Uint8* stream, int len);
    void Mix(int16_t* out, int frames);
    void RunSilent();

    // Starts at one for the creator: DirectSoundCreate8 hands that first reference to its
    // DirectSound object. Each buffer adds its own, so a buffer may outlive the DirectSound object
    // that made it.
    std::atomic<int> m_Refs{1};
    // Zero while no SDL device is open. Lock, Unlock, Hold and Close choose between the SDL path
    // and the silent one by it.
    SDL_AudioDeviceID m_Id = 0;
    // A silent device (SDL's dummy driver): a clock of ours pulls the mix.
    std::thread m_SilentClock;
    // Recursive, so that nested locking by one thread works as it does with SDL's own device lock.
    std::recursive_mutex m_SilentLock;
    // Guards m_b_Stopping and pairs with m_Stop. RunSilent holds it while it takes the device
    // lock, so Close must not be called with the device lock held: the two threads would wait for
    // each other.
    std::mutex m_StopLock;
    std::condition_variable m_Stop;
    bool m_b_Stopping = false;
    std::atomic<bool> m_b_SilentHeld{false};
    DWORD m_ul_Rate = kDeviceRate;
    DWORD m_ul_Period = kDeviceFrames;
    uint64_t m_ull_Frames = 0;
    // Secondary buffers only, not owned. A buffer enters in its constructor and leaves in its last
    // Release; the device lock guards the list.
    std::vector<Buffer*> m_Buffers;
    // The stereo sum in floats. It is a member so that the callback normally needs no allocation.
    std::vector<float> m_Mix;
};

// Zero when no device is open. Device::Open sets this and g_pCurrentDevice once the device is
// ready, and Close resets them.
std::atomic<DWORD> g_ul_CurrentRate{0};
std::atomic<Device*> g_pCurrentDevice{nullptr};
// Every DirectSound object of the process plays through one SDL device, as
// they all reach the one sound card: a second device would write a file of
// its own over the first one's under the disk driver.
std::mutex g_DeviceLock;
Device* g_pOpenDevice = nullptr; // guarded by g_DeviceLock

class Buffer;

// A second interface of a buffer: it shares the buffer's reference count
// and interfaces.
template <class Interface> class BufferFace : public Interface
{
public:
    explicit BufferFace(Buffer* owner) : m_pOwner(owner) {}
    HRESULT QueryInterface(REFIID riid, void** object) override;
    uint32_t AddRef() override;
    uint32_t Release() override;

protected:
    // Deferred changes go to the pending copy only; immediate ones to both.
    template <class T, class F> HRESULT Change(DWORD apply, T& pending, T& current, F change);
    // Not counted: the face is a member of its owner and lives exactly as long.
    Buffer* m_pOwner;
};

// Copies a value out; a null destination is the caller's mistake.
template <class T> HRESULT CopyOut(T* out, const T& value)
{
    if (!out)
        return DSERR_INVALIDPARAM;
    *out = value;
    return DS_OK;
}

// The 3D face of a buffer.
class Buffer3D : public BufferFace<IDirectSound3DBuffer>
{
public:
    using BufferFace::BufferFace;
    HRESULT GetAllParameters(LPDS3DBUFFER params) override;
    HRESULT GetMaxDistance(D3DVALUE* distance) override;
    HRESULT GetMinDistance(D3DVALUE* distance) override;
    HRESULT GetMode(LPDWORD mode) override;
    HRESULT GetPosition(LPD3DVECTOR position) override;
    HRESULT GetVelocity(LPD3DVECTOR velocity) override;
    HRESULT SetAllParameters(LPCDS3DBUFFER params, DWORD apply) override;
    HRESULT SetConeAngles(DWORD inside, DWORD outside, DWORD apply) override;
    HRESULT SetConeOrientation(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) override;
    HRESULT SetConeOutsideVolume(LONG volume, DWORD apply) override;
    HRESULT SetMaxDistance(D3DVALUE distance, DWORD apply) override;
    HRESULT SetMinDistance(D3DVALUE distance, DWORD apply) override;
    HRESULT SetMode(DWORD mode, DWORD apply) override;
    HRESULT SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) override;
    HRESULT SetVelocity(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) override;

private:
    // Supplies the owner's own pair of 3D settings to the shared Change above, so the setters need
    // only name the field they alter.
    template <class F> HRESULT Change(DWORD apply, F change);
};

// The listener of a primary buffer.
class Listener : public BufferFace<IDirectSound3DListener>
{
public:
    using BufferFace::BufferFace;
    HRESULT GetAllParameters(LPDS3DLISTENER params) override;
    HRESULT GetPosition(LPD3DVECTOR position) override;
    HRESULT SetAllParameters(LPCDS3DLISTENER params, DWORD apply) override;
    HRESULT SetDistanceFactor(D3DVALUE factor, DWORD apply) override;
    HRESULT SetDopplerFactor(D3DVALUE factor, DWORD apply) override;
    HRESULT SetOrientation(D3DVALUE xFront, D3DVALUE yFront, D3DVALUE zFront, D3DVALUE xTop, D3DVALUE yTop,
                           D3DVALUE zTop, DWORD apply) override;
    HRESULT SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) override;
    HRESULT SetRolloffFactor(D3DVALUE factor, DWORD apply) override;
    HRESULT SetVelocity(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) override;
    HRESULT CommitDeferredSettings() override;

private:
    template <class F> HRESULT Change(DWORD apply, F change);
};

// One object serves as primary or secondary buffer, told apart by its flags. A primary holds no
// samples and is never mixed: it gives access to the master volume and the listener. A secondary
// owns or shares sample memory and is pulled by the device's mix through MixInto. Fields that the
// mix reads are changed under the device lock.
class Buffer : public IDirectSoundBuffer8
{
public:
    Buffer(Device* device, DWORD flags, const WAVEFORMATEX& format, std::shared_ptr<std::vector<uint8_t>> data)
        : m_pDevice(device), m_ul_Flags(flags), m_Format(format), m_pData(std::move(data)),
          m_ul_Frequency(format.nSamplesPerSec), m_3D(this), m_Listener(this)
    {
        // Keeps the device open for as long as this buffer exists, even after the DirectSound
        // object is released.
        m_pDevice->AddRef();
        // Once attached, the buffer can be visited by the mix at any moment. All members are
        // initialised by now and m_b_Playing is false, so such a visit adds nothing.
        if (!IsPrimary())
            m_pDevice->Attach(this);
    }

    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (riid == IID_IUnknown || riid == IID_IDirectSoundBuffer || riid == IID_IDirectSoundBuffer8)
            *object = static_cast<IDirectSoundBuffer8*>(this);
        else if (riid == IID_IDirectSound3DBuffer && !IsPrimary() && (m_ul_Flags & DSBCAPS_CTRL3D))
            *object = static_cast<IDirectSound3DBuffer*>(&m_3D);
        else if (riid == IID_IDirectSound3DListener && IsPrimary() && (m_ul_Flags & DSBCAPS_CTRL3D))
            *object = static_cast<IDirectSound3DListener*>(&m_Listener);
        else
            return E_NOINTERFACE; // no property sets: no EAX
        // The 3D and listener faces share this count, so one AddRef here is right whichever
        // pointer was handed out.
        AddRef();
        return S_OK;
    }
    uint32_t AddRef() override { return uint32_t(m_Refs.fetch_add(1) + 1); }
    uint32_t Release() override
    {
        const int left = m_Refs.fetch_sub(1) - 1;
        if (left == 0)
        {
            // Detach waits for a running mix to finish and takes the buffer off the list. Deleting
            // first would leave the callback a dangling pointer.
            if (!IsPrimary())
                m_pDevice->Detach(this);
            // The pointer is saved because m_pDevice is gone after the delete. The device is
            // released last, since this may be its final reference and close it.
            Device* device = m_pDevice;
            delete this;
            device->Release();
        }
        return uint32_t(left);
    }

    HRESULT GetCaps(LPDSBCAPS caps) override
    {
        if (!caps || caps->dwSize < sizeof(DSBCAPS))
            return DSERR_INVALIDPARAM;
        // Reports where the buffer really is: a request for hardware or deferred placement is
        // dropped and software is stated, as all mixing is done here.
        caps->dwFlags = (m_ul_Flags & ~(DSBCAPS_LOCDEFER | DSBCAPS_LOCHARDWARE)) | DSBCAPS_LOCSOFTWARE;
        caps->dwBufferBytes = Size();
        caps->dwUnlockTransferRate = 0;
        caps->dwPlayCpuOverhead = 0;
        return DS_OK;
    }
    HRESULT GetCurrentPosition(LPDWORD playCursor, LPDWORD writeCursor) override
    {
        m_pDevice->Lock();
        DWORD play, write;
        if (IsPrimary())
        {
            // The device's own ring of one period, in device frames.
            const DWORD bytes = m_pDevice->Period() * 4;
            // The reported ring is two periods long. With 512 frames a period is 2048 bytes: after
            // 1536 frames played, 6144 % 4096 puts play at 2048 and write, one period further, at
            // 0.
            play = DWORD(m_pDevice->FramesPlayed() * 4 % (uint64_t(bytes) * 2));
            write = (play + bytes) % (bytes * 2);
        }
        else
        {
            // Never zero for a secondary buffer: creation demands at least DSBSIZE_MIN bytes and
            // whole frames, so the modulo below has a valid divisor.
            const DWORD frames = Frames();
            const DWORD at = DWORD(m_ull_Position >> 32);
            // The next callback reads at most this many frames: the write
            // cursor marks where it may stop.
            const uint64_t ahead = (uint64_t(m_pDevice->Period()) * Step() >> 32) + 2;
            // A 16-bit mono buffer at 22050 Hz steps half a frame per device frame: ahead is 512 /
            // 2 + 2 = 258 frames. From frame 0 the write cursor is therefore at byte 516. The two
            // extra frames cover rounding and the neighbour used for interpolation.
            play = at * m_Format.nBlockAlign;
            write = DWORD((at + ahead) % frames) * m_Format.nBlockAlign;
        }
        m_pDevice->Unlock();
        if (playCursor)
            *playCursor = play;
        if (writeCursor)
            *writeCursor = write;
        return DS_OK;
    }
    HRESULT GetFormat(LPWAVEFORMATEX format, DWORD sizeAllocated, LPDWORD sizeWritten) override
    {
        // With a null format the call only asks for the size, so one of the two pointers is
        // enough. The copy below is cut to what the caller allocated.
        if (!format && !sizeWritten)
            return DSERR_INVALIDPARAM;
        if (format)
            std::memcpy(format, &m_Format, std::min<DWORD>(sizeAllocated, sizeof(WAVEFORMATEX)));
        if (sizeWritten)
            *sizeWritten = sizeof(WAVEFORMATEX);
        return DS_OK;
    }
    HRESULT GetVolume(LPLONG volume) override
    {
        return CopyOut(volume, IsPrimary() ? m_pDevice->m_l_MasterVolume : m_l_Volume);
    }
    HRESULT GetPan(LPLONG pan) override { return CopyOut(pan, m_l_Pan); }
    HRESULT GetFrequency(LPDWORD frequency) override { return CopyOut(frequency, m_ul_Frequency); }
    HRESULT GetStatus(LPDWORD status) override
    {
        if (!status)
            return DSERR_INVALIDPARAM;
        m_pDevice->Lock();
        // A primary buffer always reports itself as playing in a loop; its Play and Stop change
        // nothing.
        DWORD s = IsPrimary() ? DSBSTATUS_PLAYING | DSBSTATUS_LOOPING : 0;
        if (m_b_Playing)
            s |= DSBSTATUS_PLAYING | (m_b_Looping ? DSBSTATUS_LOOPING : 0);
        if (!IsPrimary())
            s |= DSBSTATUS_LOCSOFTWARE;
        m_pDevice->Unlock();
        *status = s;
        return DS_OK;
    }
    HRESULT Initialize(IDirectSound*, LPCDSBUFFERDESC) override { return DSERR_ALREADYINITIALIZED; }
    HRESULT Lock(DWORD offset, DWORD bytes, LPVOID* part1, LPDWORD bytes1, LPVOID* part2, LPDWORD bytes2,
                 DWORD flags) override
    {
        // The second part is optional: a caller that passes no part2 gets only the piece up to the
        // end of the buffer.
        if (!part1 || !bytes1)
            return DSERR_INVALIDPARAM;
        if (IsPrimary())
            return DSERR_PRIOLEVELNEEDED;
        const DWORD size = Size();
        // The flags override the arguments: the write cursor replaces offset, and the whole size
        // replaces bytes. Both are settled before the range check below.
        if (flags & DSBLOCK_FROMWRITECURSOR)
            GetCurrentPosition(nullptr, &offset);
        if (flags & DSBLOCK_ENTIREBUFFER)
            bytes = size;
        if (offset >= size || bytes == 0 || bytes > size)
            return DSERR_INVALIDPARAM;
        uint8_t* data = m_pData->data();
        // A region that runs past the end is split in two. In a buffer of 1000 bytes, offset 900
        // and 300 bytes give 100 bytes at 900 and 200 bytes at the start. The pointers lead
        // straight into the sample memory, and the device lock is not kept.
        const DWORD first = std::min(bytes, size - offset);
        *part1 = data + offset;
        *bytes1 = first;
        if (part2)
            *part2 = bytes > first ? data : nullptr;
        if (bytes2)
            *bytes2 = part2 ? bytes - first : 0;
        return DS_OK;
    }
    HRESULT Play(DWORD, DWORD, DWORD flags) override
    {
        if (IsPrimary())
            return DS_OK;
        // The position is left alone, so Play after Stop goes on where the sound stood, and Play
        // on a sounding buffer only updates its looping. A one-shot that ran out was already
        // rewound by MixInto.
        m_pDevice->Lock();
        m_b_Playing = true;
        m_b_Looping = (flags & DSBPLAY_LOOPING) != 0;
        m_pDevice->Unlock();
        return DS_OK;
    }
    HRESULT SetCurrentPosition(DWORD position) override
    {
        if (IsPrimary())
            return DSERR_INVALIDCALL;
        if (position >= Size())
            return DSERR_INVALIDPARAM;
        m_pDevice->Lock();
        // Rounds down to a whole frame and clears the fraction: with 4 bytes a frame, byte 10
        // becomes frame 2. A position inside a frame would mix up channels or sample halves.
        m_ull_Position = uint64_t(position / m_Format.nBlockAlign) << 32;
        m_pDevice->Unlock();
        return DS_OK;
    }
    HRESULT SetFormat(LPCWAVEFORMATEX format) override
    {
        if (!IsPrimary())
            return DSERR_INVALIDCALL;
        if (!format || !ValidFormat(*format))
            return DSERR_BADFORMAT;
        // The device keeps mixing at its own rate; the primary format is kept
        // for GetFormat only.
        m_Format = *format;
        // Only the plain structure is stored, without any extra bytes behind it, so none may be
        // announced.
        m_Format.cbSize = 0;
        return DS_OK;
    }
    HRESULT SetVolume(LONG volume) override
    {
        // A primary buffer needs no volume flag; for it the value goes to the device's master
        // volume and affects all sounds.
        if (!(m_ul_Flags & DSBCAPS_CTRLVOLUME) && !IsPrimary())
            return DSERR_CONTROLUNAVAIL;
        if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX)
            return DSERR_INVALIDPARAM;
        m_pDevice->Lock();
        (IsPrimary() ? m_pDevice->m_l_MasterVolume : m_l_Volume) = volume;
        m_pDevice->Unlock();
        return DS_OK;
    }
    HRESULT SetPan(LONG pan) override
    {
        // Creation refuses this flag for primary and for 3D buffers, so both always end here.
        if (!(m_ul_Flags & DSBCAPS_CTRLPAN))
            return DSERR_CONTROLUNAVAIL;
        if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT)
            return DSERR_INVALIDPARAM;
        m_pDevice->Lock();
        m_l_Pan = pan;
        m_pDevice->Unlock();
        return DS_OK;
    }
    HRESULT SetFrequency(DWORD frequency) override
    {
        if (!(m_ul_Flags & DSBCAPS_CTRLFREQUENCY) || IsPrimary())
            return DSERR_CONTROLUNAVAIL;
        // The original-rate constant is zero and lies below the allowed minimum, so it has to be
        // replaced before the range check.
        if (frequency == DSBFREQUENCY_ORIGINAL)
            frequency = m_Format.nSamplesPerSec;
        if (frequency < DSBFREQUENCY_MIN || frequency > DSBFREQUENCY_MAX)
            return DSERR_INVALIDPARAM;
        m_pDevice->Lock();
        m_ul_Frequency = frequency;
        m_pDevice->Unlock();
        return DS_OK;
    }
    HRESULT Stop() override
    {
        if (IsPrimary())
            return DS_OK;
        m_pDevice->Lock();
        // Only the flag is cleared; the position stays for the next Play.
        m_b_Playing = false;
        m_pDevice->Unlock();
        return DS_OK;
    }
    HRESULT Unlock(LPVOID part1, DWORD bytes1, LPVOID part2, DWORD bytes2) override
    {
        const uint8_t* begin = m_pData->data();
        const uint8_t* end = begin + Size();
        // Lock gave out direct pointers, so there is nothing to copy back. The call only checks
        // that each part lies within the sample memory; a null part passes if its length is zero,
        // as Lock returns it when nothing wraps.
        const auto inside = [&](LPVOID p, DWORD n) {
            const uint8_t* q = static_cast<const uint8_t*>(p);
            return !p ? n == 0 : (q >= begin && q + n <= end);
        };
        return inside(part1, bytes1) && inside(part2, bytes2) ? DS_OK : DSERR_INVALIDPARAM;
    }
    HRESULT Restore() override { return DS_OK; }
    HRESULT SetFX(DWORD, void*, LPDWORD) override { return DSERR_CONTROLUNAVAIL; }
    HRESULT AcquireResources(DWORD, DWORD, LPDWORD) override { return IsPrimary() ? DSERR_INVALIDCALL : DS_OK; }
    HRESULT GetObjectInPath(REFGUID, DWORD, REFGUID, LPVOID* out) override
    {
        if (out)
            *out = nullptr;
        return DSERR_CONTROLUNAVAIL;
    }

    // The mixer depends on these limits: SampleAt knows only 8 and 16 bits and one or two
    // channels, and it finds frames by nBlockAlign, which must therefore agree with them (2
    // channels of 16 bits make 4 bytes).
    static bool ValidFormat(const WAVEFORMATEX& f)
    {
        return f.wFormatTag == WAVE_FORMAT_PCM && (f.nChannels == 1 || f.nChannels == 2) &&
               (f.wBitsPerSample == 8 || f.wBitsPerSample == 16) &&
               f.nBlockAlign == f.nChannels * f.wBitsPerSample / 8 && f.nSamplesPerSec >= DSBFREQUENCY_MIN &&
               f.nSamplesPerSec <= DSBFREQUENCY_MAX;
    }

    bool IsPrimary() const { return (m_ul_Flags & DSBCAPS_PRIMARYBUFFER) != 0; }
    DWORD Size() const { return DWORD(m_pData->size()); }
    DWORD Frames() const { return Size() / m_Format.nBlockAlign; }
    // Buffer frames a device frame, 32.32.
    uint64_t Step() const { return (uint64_t(m_ul_Frequency) << 32) / m_pDevice->Rate(); }

    // Adds this buffer's next frames to the mix (device lock held).
    void MixInto(float* mix, int frames);

    Device* m_pDevice;
    std::atomic<int> m_Refs{1};
    DWORD m_ul_Flags;
    WAVEFORMATEX m_Format;
    // Shared with duplicates of the buffer, which each have their own position and settings. The
    // memory goes with the last of them.
    std::shared_ptr<std::vector<uint8_t>> m_pData;
    DWORD m_ul_Frequency;
    LONG m_l_Volume = 0;
    LONG m_l_Pan = 0;
    bool m_b_Playing = false;
    bool m_b_Looping = false;
    // The upper half is the frame and the lower half the fraction: 0x180000000 is frame 1.5.
    // Keeping the fraction across callbacks avoids a jump in pitch or phase at their borders.
    uint64_t m_ull_Position = 0; // frames, 32.32
    DS3DBUFFER m_st3D = Default3D();
    // What the program last set, deferred or not. The 3D getters read this copy and the mix reads
    // m_st3D.
    DS3DBUFFER m_st3DPending = Default3D();
    Buffer3D m_3D;
    Listener m_Listener;
};

// Gives a sample as a float from -1 to just under 1. Eight-bit data is unsigned around 128 (0
// gives -1, 128 gives 0), while 16-bit data is signed. Mono data answers for both channels.
float SampleAt(const uint8_t* data, const WAVEFORMATEX& f, DWORD frame, int channel)
{
    const int ch = f.nChannels == 1 ? 0 : channel;
    if (f.wBitsPerSample == 8)
        return (float(data[frame * f.nBlockAlign + ch]) - 128.0f) / 128.0f;
    int16_t v;
    // Copied bytewise because the address in a byte array is not formally that of an int16_t.
    std::memcpy(&v, data + frame * f.nBlockAlign + ch * 2, 2);
    return float(v) / 32768.0f;
}

// Works out gains and step once and then walks the frames, so changed settings are heard from the
// next mix on. It adds to mix, which the caller has cleared, and advances the play position as it
// goes.
void Buffer::MixInto(float* mix, int frames)
{
    const DWORD count = Frames();
    if (!m_b_Playing || count == 0)
        return;
    float gain = GainOf(m_l_Volume);
    float left = 1.0f, right = 1.0f;
    uint64_t step = Step();
    const DS3DLISTENER& listener = m_pDevice->m_Listener;
    if ((m_ul_Flags & DSBCAPS_CTRL3D) && m_st3D.dwMode != DS3DMODE_DISABLE)
    {
        Vec rel = ToVec(m_st3D.vPosition);
        const Vec front = Normalised(ToVec(listener.vOrientFront), {0, 0, 1});
        const Vec top = Normalised(ToVec(listener.vOrientTop), {0, 1, 0});
        // Top cross front points to the listener's right: for the default axes, (0,1,0) x (0,0,1)
        // = (1,0,0).
        const Vec side = Normalised(Cross(top, front), {1, 0, 0});
        float lateral;
        // A head-relative position is already given in the listener's own axes, so x is the
        // sideways part. Otherwise the offset from the listener is projected on its right-hand
        // axis.
        if (m_st3D.dwMode == DS3DMODE_HEADRELATIVE)
            lateral = rel.x;
        else
        {
            rel = Sub(rel, ToVec(listener.vPosition));
            lateral = Dot(rel, side);
        }
        const float distance = Length(rel);
        // The lower bound keeps the division below away from zero, and the upper bound is raised
        // to at least the minimum because std::clamp requires ordered limits.
        const float minimum = std::max(m_st3D.flMinDistance, 1e-6f);
        const float clamped = std::clamp(distance, minimum, std::max(minimum, m_st3D.flMaxDistance));
        // With minimum 1 and rolloff 1, a source at distance 4 gets 0.25. Nearer than the minimum
        // it stays at full level, and beyond the maximum it gets no quieter. A rolloff of 0
        // switches the fall-off off.
        gain *= std::pow(minimum / clamped, listener.flRolloffFactor);
        // Constant power across the stereo field, full level in both when centred.
        const float s = distance > 1e-6f ? std::clamp(lateral / distance, -1.0f, 1.0f) : 0.0f;
        // s runs from -1 at the left to 1 at the right. At s = 0 both sides come to 1; at s = 0.5
        // the left is about 0.54, while the right would be 1.31 and is capped at 1; at s = 1 the
        // left is 0.
        const float angle = (s + 1.0f) * float(M_PI) / 4.0f;
        left = std::min(1.0f, float(M_SQRT2) * std::cos(angle));
        right = std::min(1.0f, float(M_SQRT2) * std::sin(angle));
        if (listener.flDopplerFactor > 0.0f && distance > 1e-6f && m_st3D.dwMode == DS3DMODE_NORMAL)
        {
            const Vec dir = {rel.x / distance, rel.y / distance, rel.z / distance};
            // Velocities are in the program's units a second, so the speed of sound is converted
            // to them by the metres in one unit.
            const float c = kSpeedOfSound / std::max(listener.flDistanceFactor, 1e-6f);
            // dir points from the listener to the source: a listener moving along it closes in and
            // raises the pitch, a source moving along it recedes and lowers it. A source receding
            // at 34.33 with c = 343.3 gives 343.3 / 377.63, about 0.91.
            const float toward = Dot(ToVec(listener.vVelocity), dir) * listener.flDopplerFactor;
            const float away = Dot(ToVec(m_st3D.vVelocity), dir) * listener.flDopplerFactor;
            // The floor on the divisor and the two-octave limit either way keep speeds near or
            // above that of sound from giving an endless or negative step.
            const float factor = std::clamp((c + toward) / std::max(c + away, 1e-3f), 0.25f, 4.0f);
            step = uint64_t(double(step) * factor);
        }
    }
    else if (m_l_Pan < 0)
        right = GainOf(m_l_Pan);
    else if (m_l_Pan > 0)
        left = GainOf(-m_l_Pan);
    gain *= GainOf(m_pDevice->m_l_MasterVolume);

    const uint8_t* data = m_pData->data();
    // The length in the same 32.32 form as the position, so the two can be compared directly.
    const uint64_t end = uint64_t(count) << 32;
    for (int i = 0; i < frames; ++i)
    {
        const DWORD at = DWORD(m_ull_Position >> 32);
        const float t = float(m_ull_Position & 0xFFFFFFFFu) / 4294967296.0f;
        // The neighbour for interpolation: a loop blends its last frame into its first, while a
        // one-shot repeats its last frame instead of reading past the data.
        const DWORD next = at + 1 < count ? at + 1 : (m_b_Looping ? 0 : at);
        for (int c = 0; c < 2; ++c)
        {
            const float a = SampleAt(data, m_Format, at, c);
            const float b = SampleAt(data, m_Format, next, c);
            mix[i * 2 + c] += (a + (b - a) * t) * gain * (c == 0 ? left : right);
        }
        // The position moves for a silent buffer as well, so sounds keep their timing while turned
        // down.
        m_ull_Position += step;
        if (m_ull_Position >= end)
        {
            if (!m_b_Looping)
            {
                // A finished one-shot is rewound, so the next Play starts it from the beginning.
                // The rest of the mix gets nothing from it.
                m_b_Playing = false;
                m_ull_Position = 0;
                return;
            }
            // Keeps the overshoot: in a loop of 100 frames, 100.5 becomes 0.5. The remainder is
            // used rather than one subtraction because a step can be longer than a very short
            // buffer.
            m_ull_Position %= end;
        }
    }
}

// ---------------------------------------------------------------------------
// Device

std::string g_s_LastError;

// Call it before any further SDL call, while SDL's error text and current driver still belong to
// the failure. If no driver had started, the one asked for in the environment is named instead.
void NoteOpenFailure(const char* step)
{
    const char* chosen = std::getenv("SDL_AUDIODRIVER");
    const char* current = SDL_GetCurrentAudioDriver();
    g_s_LastError = std::string(step) + " failed (audio driver \"" +
                    (current             ? current
                     : chosen && *chosen ? chosen
                                         : "none") +
                    "\"): " + SDL_GetError();
}

// Returns false with nothing left open and the reason in g_s_LastError. The caller holds
// g_DeviceLock.
bool Device::Open()
{
    g_s_LastError.clear();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
    {
        NoteOpenFailure("starting SDL audio");
        return false;
    }
    // SDL's dummy driver is no sound card to time the mix by: there the
    // device is a silent one of ours that consumes the mix in real time.
    const char* driver = SDL_GetCurrentAudioDriver();
    if (driver && std::strcmp(driver, "dummy") == 0)
    {
        // Room for four periods of stereo, made before the clock thread starts and can mix into
        // it.
        m_Mix.resize(size_t(m_ul_Period) * 2 * 4);
        m_SilentClock = std::thread(&Device::RunSilent, this);
        g_ul_CurrentRate = m_ul_Rate;
        g_pCurrentDevice = this;
        return true;
    }
    SDL_AudioSpec want{};
    want.freq = int(kDeviceRate);
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = kDeviceFrames;
    want.callback = &Device::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // With no changes allowed, SDL converts for the hardware itself. The callback therefore keeps
    // to 16-bit stereo at kDeviceRate, as Callback and m_ul_Rate assume.
    m_Id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (m_Id == 0)
    {
        // The failure is noted before the subsystem is shut down, while the driver's name can
        // still be asked for.
        NoteOpenFailure("opening the audio device");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    m_ul_Period = have.samples ? have.samples : kDeviceFrames;
    m_Mix.resize(size_t(m_ul_Period) * 2 * 4);
    g_ul_CurrentRate = m_ul_Rate;
    g_pCurrentDevice = this;
    // SDL opens devices paused. The callback starts only here, after the period and the mix buffer
    // are set.
    SDL_PauseAudioDevice(m_Id, 0);
    return true;
}

void Device::RunSilent()
{
    using Clock = std::chrono::steady_clock;
    // 512 frames at 44100 Hz make 11609 microseconds.
    const auto period = std::chrono::microseconds(uint64_t(m_ul_Period) * 1000000u / m_ul_Rate);
    std::vector<int16_t> out(size_t(m_ul_Period) * 2);
    auto next = Clock::now();
    std::unique_lock<std::mutex> stop(m_StopLock);
    for (;;)
    {
        // Deadlines are counted from one another and not from the moment of waking, so the time
        // spent mixing does not add up to a slower clock.
        next += period;
        // Behind by more than a moment (a stopped process): time starts anew.
        if (Clock::now() > next + std::chrono::milliseconds(200))
            next = Clock::now();
        // The wait gives up m_StopLock, which lets Close set the flag. It returns true only for a
        // stop, so a timeout means that a period is due.
        if (m_Stop.wait_until(stop, next, [this] { return m_b_Stopping; }))
            return;
        if (m_b_SilentHeld)
            continue;
        Lock();
        Mix(out.data(), int(m_ul_Period));
        Unlock();
    }
}

void Device::Release()
{
    // Held from the count down to the end of Close. DirectSoundCreate8 can thus neither pick up a
    // device that is being destroyed nor open a second one before this one is closed.
    std::lock_guard<std::mutex> guard(g_DeviceLock);
    if (m_Refs.fetch_sub(1) != 1)
        return;
    if (g_pOpenDevice == this)
        g_pOpenDevice = nullptr;
    Close();
    delete this;
}

void Device::Close()
{
    if (m_SilentClock.joinable())
    {
        {
            std::lock_guard<std::mutex> stop(m_StopLock);
            // Set under the lock so that the clock thread cannot miss it between testing the flag
            // and starting to wait.
            m_b_Stopping = true;
        }
        m_Stop.notify_one();
        // The thread must be over before the object goes, since it uses its members up to its last
        // step.
        m_SilentClock.join();
    }
    else if (m_Id)
    {
        SDL_CloseAudioDevice(m_Id);
        m_Id = 0;
    }
    else
        return;
    // Another device opened after this one stays the current one.
    Device* self = this;
    // The exchange succeeds only if this device is still the current one; otherwise the rate
    // belongs to the other device and stays.
    if (g_pCurrentDevice.compare_exchange_strong(self, nullptr))
        g_ul_CurrentRate = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void Device::Attach(Buffer* b)
{
    Lock();
    m_Buffers.push_back(b);
    Unlock();
}

void Device::Detach(Buffer* b)
{
    // When this returns, no mix is using the buffer and no later one will find it.
    Lock();
    m_Buffers.erase(std::remove(m_Buffers.begin(), m_Buffers.end(), b), m_Buffers.end());
    Unlock();
}

void Device::Commit()
{
    // One lock spans the listener and all buffers, so a mix hears the whole scene move at once and
    // never half of it. Immediate changes are in the pending copies too and are not undone here.
    Lock();
    m_Listener = m_ListenerPending;
    for (Buffer* b : m_Buffers)
        b->m_st3D = b->m_st3DPending;
    Unlock();
}

void Device::Callback(void* self, Uint8* stream, int len)
{
    // SDL gives the length in bytes, and a frame is two 16-bit samples: 2048 bytes are 512 frames.
    static_cast<Device*>(self)->Mix(reinterpret_cast<int16_t*>(stream), len / 4);
}

// Needs the device lock, which SDL holds around the callback and the other callers take
// themselves. Sounds are summed as floats and limited only at the end, so two that cancel each
// other do not clip on the way.
void Device::Mix(int16_t* out, int frames)
{
    if (m_Mix.size() < size_t(frames) * 2)
        m_Mix.resize(size_t(frames) * 2); // only if the device asks for more than it said
    std::fill(m_Mix.begin(), m_Mix.begin() + frames * 2, 0.0f);
    for (Buffer* b : m_Buffers)
        b->MixInto(m_Mix.data(), frames);
    for (int i = 0; i < frames * 2; ++i)
        out[i] = int16_t(std::lrint(std::clamp(m_Mix[i] * 32768.0f, -32768.0f, 32767.0f)));
    m_ull_Frames += uint64_t(frames);
}

// ---------------------------------------------------------------------------
// 3D buffer and listener

template <class I> uint32_t BufferFace<I>::AddRef()
{
    return m_pOwner->AddRef();
}
template <class I> uint32_t BufferFace<I>::Release()
{
    return m_pOwner->Release();
}
template <class I> HRESULT BufferFace<I>::QueryInterface(REFIID riid, void** object)
{
    return m_pOwner->QueryInterface(riid, object);
}
template <class I>
template <class T, class F>
HRESULT BufferFace<I>::Change(DWORD apply, T& pending, T& current, F change)
{
    Device* d = m_pOwner->m_pDevice;
    d->Lock();
    change(pending);
    // The change itself is applied to both copies instead of copying pending over current. A
    // position deferred earlier thus stays deferred when a velocity is then set at once.
    if (apply == DS3D_IMMEDIATE)
        change(current);
    d->Unlock();
    return DS_OK;
}

template <class F> HRESULT Buffer3D::Change(DWORD apply, F change)
{
    return BufferFace::Change(apply, m_pOwner->m_st3DPending, m_pOwner->m_st3D, change);
}

HRESULT Buffer3D::GetAllParameters(LPDS3DBUFFER params)
{
    // This getter and those below answer from the pending copy, so a program reads back what it
    // set even before it is committed.
    return CopyOut(params, m_pOwner->m_st3DPending);
}
HRESULT Buffer3D::GetMaxDistance(D3DVALUE* distance)
{
    return CopyOut(distance, m_pOwner->m_st3DPending.flMaxDistance);
}
HRESULT Buffer3D::GetMinDistance(D3DVALUE* distance)
{
    return CopyOut(distance, m_pOwner->m_st3DPending.flMinDistance);
}
HRESULT Buffer3D::GetMode(LPDWORD mode)
{
    return CopyOut(mode, m_pOwner->m_st3DPending.dwMode);
}
HRESULT Buffer3D::GetPosition(LPD3DVECTOR position)
{
    return CopyOut(position, m_pOwner->m_st3DPending.vPosition);
}
HRESULT Buffer3D::GetVelocity(LPD3DVECTOR velocity)
{
    return CopyOut(velocity, m_pOwner->m_st3DPending.vVelocity);
}
HRESULT Buffer3D::SetAllParameters(LPCDS3DBUFFER params, DWORD apply)
{
    if (!params || params->flMinDistance <= 0.0f || params->flMaxDistance <= 0.0f || params->dwMode > 2)
        return DSERR_INVALIDPARAM;
    return Change(apply, [&](DS3DBUFFER& b) { b = *params; });
}
HRESULT Buffer3D::SetConeAngles(DWORD inside, DWORD outside, DWORD apply)
{
    return Change(apply, [&](DS3DBUFFER& b) {
        b.dwInsideConeAngle = inside;
        b.dwOutsideConeAngle = outside;
    });
}
HRESULT Buffer3D::SetConeOrientation(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply)
{
    return Change(apply, [&](DS3DBUFFER& b) { b.vConeOrientation = {x, y, z}; });
}
HRESULT Buffer3D::SetConeOutsideVolume(LONG volume, DWORD apply)
{
    return Change(apply, [&](DS3DBUFFER& b) { b.lConeOutsideVolume = volume; });
}
HRESULT Buffer3D::SetMaxDistance(D3DVALUE distance, DWORD apply)
{
    // Written as a negated comparison so that a NaN is refused too.
    if (!(distance > 0.0f))
        return DSERR_INVALIDPARAM;
    return Change(apply, [&](DS3DBUFFER& b) { b.flMaxDistance = distance; });
}
HRESULT Buffer3D::SetMinDistance(D3DVALUE distance, DWORD apply)
{
    if (!(distance > 0.0f))
        return DSERR_INVALIDPARAM;
    return Change(apply, [&](DS3DBUFFER& b) { b.flMinDistance = distance; });
}
HRESULT Buffer3D::SetMode(DWORD mode, DWORD apply)
{
    if (mode > DS3DMODE_DISABLE)
        return DSERR_INVALIDPARAM;
    return Change(apply, [&](DS3DBUFFER& b) { b.dwMode = mode; });
}
HRESULT Buffer3D::SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply)
{
    return Change(apply, [&](DS3DBUFFER& b) { b.vPosition = {x, y, z}; });
}
HRESULT Buffer3D::SetVelocity(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply)
{
    return Change(apply, [&](DS3DBUFFER& b) { b.vVelocity = {x, y, z}; });
}

template <class F> HRESULT Listener::Change(DWORD apply, F change)
{
    Device* d = m_pOwner->m_pDevice;
    return BufferFace::Change(apply, d->m_ListenerPending, d->m_Listener, change);
}

HRESULT Listener::GetAllParameters(LPDS3DLISTENER params)
{
    return CopyOut(params, m_pOwner->m_pDevice->m_ListenerPending);
}
HRESULT Listener::GetPosition(LPD3DVECTOR position)
{
    return CopyOut(position, m_pOwner->m_pDevice->m_ListenerPending.vPosition);
}
HRESULT Listener::SetAllParameters(LPCDS3DLISTENER params, DWORD apply)
{
    if (!params)
        return DSERR_INVALIDPARAM;
    return Change(apply, [&](DS3DLISTENER& l) { l = *params; });
}
HRESULT Listener::SetDistanceFactor(D3DVALUE factor, DWORD apply)
{
    if (!(factor > 0.0f))
        return DSERR_INVALIDPARAM;
    return Change(apply, [&](DS3DLISTENER& l) { l.flDistanceFactor = factor; });
}
HRESULT Listener::SetDopplerFactor(D3DVALUE factor, DWORD apply)
{
    if (factor < 0.0f || factor > 10.0f)
        return DSERR_INVALIDPARAM;
    return Change(apply, [&](DS3DLISTENER& l) { l.flDopplerFactor = factor; });
}
HRESULT Listener::SetOrientation(D3DVALUE xFront, D3DVALUE yFront, D3DVALUE zFront, D3DVALUE xTop, D3DVALUE yTop,
                                 D3DVALUE zTop, DWORD apply)
{
    // Both axes change under one lock, so no mix sees a new front with an old top. They need not
    // be of unit length, as MixInto normalises them.
    return Change(apply, [&](DS3DLISTENER& l) {
        l.vOrientFront = {xFront, yFront, zFront};
        l.vOrientTop = {xTop, yTop, zTop};
    });
}
HRESULT Listener::SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply)
{
    return Change(apply, [&](DS3DLISTENER& l) { l.vPosition = {x, y, z}; });
}
HRESULT Listener::SetRolloffFactor(D3DVALUE factor, DWORD apply)
{
    if (factor < 0.0f || factor > 10.0f)
        return DSERR_INVALIDPARAM;
    return Change(apply, [&](DS3DLISTENER& l) { l.flRolloffFactor = factor; });
}
HRESULT Listener::SetVelocity(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply)
{
    return Change(apply, [&](DS3DLISTENER& l) { l.vVelocity = {x, y, z}; });
}
HRESULT Listener::CommitDeferredSettings()
{
    m_pOwner->m_pDevice->Commit();
    return DS_OK;
}

// ---------------------------------------------------------------------------
// DirectSound object

class DirectSound : public IDirectSound8
{
public:
    // Takes over a reference the caller already holds on the device, hence no AddRef here. Release
    // gives it back.
    explicit DirectSound(Device* device) : m_pDevice(device) {}

    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (riid != IID_IUnknown && riid != IID_IDirectSound8)
            return E_NOINTERFACE;
        *object = static_cast<IDirectSound8*>(this);
        AddRef();
        return S_OK;
    }
    uint32_t AddRef() override { return uint32_t(m_Refs.fetch_add(1) + 1); }
    uint32_t Release() override
    {
        const int left = m_Refs.fetch_sub(1) - 1;
        if (left == 0)
        {
            m_pDevice->Release();
            delete this;
        }
        return uint32_t(left);
    }

    HRESULT CreateSoundBuffer(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* buffer, LPUNKNOWN outer) override
    {
        // The shorter size admits the older form of the structure, which ends before the 3D
        // algorithm GUID.
        if (!buffer || !desc || desc->dwSize < sizeof(DSBUFFERDESC) - sizeof(GUID))
            return DSERR_INVALIDPARAM;
        *buffer = nullptr;
        if (outer)
            return DSERR_NOAGGREGATION;
        // Zero means that SetCooperativeLevel has not been called yet; no buffer can be made
        // before it.
        if (!m_ul_Level)
            return DSERR_UNINITIALIZED;
        WAVEFORMATEX format{};
        std::shared_ptr<std::vector<uint8_t>> data;
        const DWORD flags = desc->dwFlags;
        if (flags & DSBCAPS_PRIMARYBUFFER)
        {
            if (desc->dwBufferBytes || desc->lpwfxFormat || (flags & (DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN)))
                return DSERR_INVALIDPARAM;
            // A primary buffer brings no format of its own, so it starts as 16-bit stereo at 22050
            // Hz (22050 * 4 = 88200 bytes a second). SetFormat may replace it; the empty data
            // makes its size zero.
            format = {WAVE_FORMAT_PCM, 2, 22050, 88200, 4, 16, 0};
            data = std::make_shared<std::vector<uint8_t>>();
        }
        else
        {
            if (!desc->lpwfxFormat || !Buffer::ValidFormat(*desc->lpwfxFormat))
                return desc->lpwfxFormat ? DSERR_BADFORMAT : DSERR_INVALIDPARAM;
            format = *desc->lpwfxFormat;
            format.cbSize = 0;
            if (desc->dwBufferBytes < DSBSIZE_MIN || desc->dwBufferBytes > DSBSIZE_MAX ||
                desc->dwBufferBytes % format.nBlockAlign)
                return DSERR_INVALIDPARAM;
            // 3D sources are mono and are not panned by hand.
            if ((flags & DSBCAPS_CTRL3D) && (format.nChannels != 1 || (flags & DSBCAPS_CTRLPAN)))
                return DSERR_INVALIDPARAM;
            try
            {
                // Filled with silence, which is 128 for unsigned 8-bit samples and 0 for 16-bit
                // ones.
                data = std::make_shared<std::vector<uint8_t>>(desc->dwBufferBytes, format.wBitsPerSample == 8 ? 128 : 0);
            }
            catch (const std::bad_alloc&)
            {
                return DSERR_OUTOFMEMORY;
            }
        }
        *buffer = new Buffer(m_pDevice, flags, format, std::move(data));
        return DS_OK;
    }
    HRESULT GetCaps(void*) override { return DSERR_UNSUPPORTED; }
    HRESULT DuplicateSoundBuffer(LPDIRECTSOUNDBUFFER original, LPDIRECTSOUNDBUFFER* duplicate) override
    {
        if (!original || !duplicate)
            return DSERR_INVALIDPARAM;
        // The cast presumes a buffer made by this implementation; a foreign object must not be
        // passed.
        Buffer* source = static_cast<Buffer*>(original);
        if (source->IsPrimary())
            return DSERR_INVALIDCALL;
        // The copy shares the samples and starts stopped at position 0.
        Buffer* copy = new Buffer(m_pDevice, source->m_ul_Flags, source->m_Format, source->m_pData);
        // The constructor starts at the format's own rate and at full, centred volume, so the
        // source's present values are carried over by hand.
        copy->m_ul_Frequency = source->m_ul_Frequency;
        copy->m_l_Volume = source->m_l_Volume;
        copy->m_l_Pan = source->m_l_Pan;
        *duplicate = copy;
        return DS_OK;
    }
    HRESULT SetCooperativeLevel(HWND, DWORD level) override
    {
        if (level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY)
            return DSERR_INVALIDPARAM;
        m_ul_Level = level;
        return DS_OK;
    }
    HRESULT Compact() override { return DS_OK; }
    HRESULT GetSpeakerConfig(LPDWORD config) override
    {
        if (!config)
            return DSERR_INVALIDPARAM;
        *config = DSSPEAKER_COMBINED(DSSPEAKER_STEREO, DSSPEAKER_GEOMETRY_WIDE);
        return DS_OK;
    }
    HRESULT SetSpeakerConfig(DWORD) override { return DS_OK; }
    HRESULT Initialize(LPCGUID) override { return DSERR_ALREADYINITIALIZED; }
    HRESULT VerifyCertification(LPDWORD certified) override
    {
        if (!certified)
            return DSERR_INVALIDPARAM;
        *certified = 0;
        return DS_OK;
    }

private:
    ~DirectSound() override = default;
    std::atomic<int> m_Refs{1};
    Device* m_pDevice;
    DWORD m_ul_Level = 0;
};
// SDL keeps per-thread data (its error text) for threads it did not start:
// a thread that opened a device lets it go when it ends.
struct SdlThreadData
{
    ~SdlThreadData() { SDL_TLSCleanup(); }
};
} // namespace

HRESULT DirectSoundCreate8(LPCGUID device, LPDIRECTSOUND8* out, LPUNKNOWN outer)
{
    // Created at a thread's first call here, and its destructor runs when that thread ends.
    thread_local SdlThreadData t_sdlData;
    (void)t_sdlData;
    if (!out)
        return DSERR_INVALIDPARAM;
    *out = nullptr;
    if (outer)
        return DSERR_NOAGGREGATION;
    // Only the default device exists, named by a null pointer or by GUID_NULL.
    if (device && *device != GUID_NULL)
        return DSERR_NODRIVER;
    Device* d = nullptr;
    {
        std::lock_guard<std::mutex> guard(g_DeviceLock);
        if (g_pOpenDevice)
        {
            d = g_pOpenDevice;
            // The new DirectSound object's own reference. In the other branch the count of one
            // from construction serves as that.
            d->AddRef();
        }
        else
        {
            d = new Device;
            if (!d->Open())
            {
                // Deleted directly, as Release would lock g_DeviceLock a second time in this
                // thread. The next call may try to open again, since g_pOpenDevice is still null.
                delete d;
                return DSERR_NODRIVER;
            }
            g_pOpenDevice = d;
        }
    }
    *out = new DirectSound(d);
    return DS_OK;
}

// The text is empty after a successful open. The pointer holds only until the next attempt to open
// a device, which rewrites the string.
const char* host::DirectSoundLastError()
{
    return g_s_LastError.c_str();
}

DWORD host::DirectSoundDeviceRate()
{
    return g_ul_CurrentRate;
}

// Returns false when no device is open. A hold lasts until it is lifted by a call with false.
bool host::DirectSoundHold(bool hold)
{
    Device* d = g_pCurrentDevice;
    if (d == nullptr)
        return false;
    d->Hold(hold);
    return true;
}

// Meant for use under DirectSoundHold(true): otherwise the device's own pulls also advance the
// cursors, and the frames returned have gaps. Like those pulls, it moves the positions and the
// count of frames played.
bool host::DirectSoundMixFrames(int16_t* out, int frames)
{
    Device* d = g_pCurrentDevice;
    if (d == nullptr)
        return false;
    d->MixNow(out, frames);
    return true;
}
