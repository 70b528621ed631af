// Sound start-up and shutdown, the sound language, and the callbacks through
// which the sound engine asks the engine about objects and the listener.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "AIobject.h"
#include "COLreport.h"
#include "CVCRManager.h"
#include "ENGloop.h"
#include "MDFcloth.h"
#include "MDFinstancer.h"
#include "MDFsound.h"
#include "OBJsoundemitter.h"
#include "OBJstruct.h"
#include "SOUNDbind_p.h"
#include "SOUNDbinding.h"
#include "SOUNDengine.h"
#include "TEXTload.h"
#include "WORsilence.h"
#include "WORstruct.h"
#include "WORworldlist.h"
#include "cmusicmanager.h"
#include "cvoicemanager.h"

namespace
{
// The modifier type of a sound zone.
constexpr uint32_t MDF_SoundZone = 15;

OBJ_tdst_GameObject* Game(SndObject object)
{
    return SOUND_GameObjectOf(object);
}

void Store(const MATH_tdst_Vector& v, float* out)
{
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

// Null when there is no object, no extended part or no record, so callers need only one test.
const OBJ_tdst_SoundParam* SoundParamOf(const OBJ_tdst_GameObject* object)
{
    if (!object || !object->pst_Extended)
        return nullptr;
    return object->pst_Extended->pst_SoundParam.Get();
}

// Listener callbacks of the microphone.
void MicroPosition(SndMicroHandle, float* out)
{
    // The origin stands when no listener exists, so the output is always written.
    MATH_tdst_Vector v{0.0f, 0.0f, 0.0f};
    if (CSoundListener* l = CSoundListener::GetInstance())
        l->GetPosition(&v);
    Store(v, out);
}

void MicroSpeed(SndMicroHandle, float* out)
{
    MATH_tdst_Vector v{0.0f, 0.0f, 0.0f};
    if (CSoundListener* l = CSoundListener::GetInstance())
        l->GetSpeed(&v);
    Store(v, out);
}

void MicroFront(SndMicroHandle, float* out)
{
    // Without a listener the front is +Y and the second orientation, below, +X: two perpendicular
    // unit vectors rather than a zero direction.
    MATH_tdst_Vector v{0.0f, 1.0f, 0.0f};
    if (CSoundListener* l = CSoundListener::GetInstance())
        l->GetFirstOrientation(&v);
    Store(v, out);
}

void MicroSecond(SndMicroHandle, float* out)
{
    MATH_tdst_Vector v{1.0f, 0.0f, 0.0f};
    if (CSoundListener* l = CSoundListener::GetInstance())
        l->GetSecondOrientation(&v);
    Store(v, out);
}

// Object type callbacks.
void ZeroVector(SndObject, float* out)
{
    out[0] = out[1] = out[2] = 0.0f;
}

void ObjectPosition(SndObject object, float* out)
{
    MATH_tdst_Vector v;
    SOUND_GetObjectPosition(Game(object), &v);
    Store(v, out);
}

void ObjectSpeed(SndObject object, float* out)
{
    MATH_tdst_Vector v;
    SOUND_GetObjectSpeed(Game(object), &v);
    Store(v, out);
}

// Axis 0 is X, 1 is Y and any other value Z, read from the object's global matrix. An unknown
// object or a missing matrix gives a zero vector, so the output is always filled.
void Axis(SndObject object, float* out, int32_t axis)
{
    const OBJ_tdst_GameObject* o = Game(object);
    const MATH_tdst_Matrix* m = o ? OBJ_pst_GetGlobalMatrix(o) : nullptr;
    if (!m)
    {
        ZeroVector(object, out);
        return;
    }
    Store(axis == 0 ? m->st_X : axis == 1 ? m->st_Y : m->st_Z, out);
}

void AxisX(SndObject object, float* out)
{
    Axis(object, out, 0);
}
void AxisY(SndObject object, float* out)
{
    Axis(object, out, 1);
}
void AxisZ(SndObject object, float* out)
{
    Axis(object, out, 2);
}

// The pitch is the global level, the same for whichever object or event asks, so a level fade
// reaches every event that uses extra values. Pan and volume are constant. Each output may be null
// and is then skipped.
void ExtraValues(SndObject, SoundEventHandle, float* pitch, float* pan, float* volume)
{
    if (pitch)
        *pitch = SOUND_GetGlobalLevel();
    if (pan)
        *pan = 1.0f;
    if (volume)
        *volume = 1.0f;
}

int32_t AlwaysZero(SndObject, int32_t)
{
    return 0;
}

// Number 0 asks for the sound material of the object's collision reports, number 1 for the last
// value in its sound record. An unknown object, a missing record or another number gives 0.
int32_t ObjectParameter(SndObject object, int32_t number)
{
    const OBJ_tdst_GameObject* o = Game(object);
    if (!o)
        return 0;
    if (number == 0)
    {
        // The selectors are tried in this order and the first non-zero material wins, so a hit on
        // 64 hides one on 128. A material of 0 counts as no hit.
        for (COL_ReportFilter selector : {64, 128, 0x100000})
            if (const uint8_t material = COL_GetReportSoundMaterial(o, WOR_gpst_CurrentWorld, selector))
                return material;
        return 0;
    }
    if (number == 1)
    {
        const OBJ_tdst_SoundParam* p = SoundParamOf(o);
        return p ? static_cast<int32_t>(p->ul_Last) : 0;
    }
    return 0;
}

// Each number selects one measure, clamped to a fixed range: 0 to 20 for cloth agitation and
// speed, 0 to 100 for rewind speed and instancer fill. Even the rewind speed, which is global,
// needs a valid object to be answered.
int32_t MultiLayerValue(SndObject object, int32_t number, int32_t)
{
    OBJ_tdst_GameObject* o = Game(object);
    if (!o)
        return 0;
    switch (number)
    {
    case 0:
        return std::clamp(static_cast<int32_t>(MDF_Cloth_GetAgitation(o)), 0, 20);
    case 1:
    {
        MATH_tdst_Vector v;
        SOUND_GetObjectSpeed(o, &v);
        const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        // Speed is the vector's length rounded to the nearest whole number: (3, 4, 0) gives 5, and
        // a length of 30 is cut to 20.
        return std::clamp(static_cast<int32_t>(std::lround(length)), 0, 20);
    }
    case 2:
        // A rewind speed of 1.0 gives 50, 2.0 or more gives 100, and a negative one gives 0.
        return std::clamp(static_cast<int32_t>(CVCRManager::m_f_RewindSpeed * 50.0f), 0, 100);
    case 3:
    {
        const MDF_tdst_Modifier* m = MDF_FindInstancer(o);
        const auto* inst = m ? static_cast<const MDF_tdst_Instancer*>(m->p_Data) : nullptr;
        // This also keeps a zero capacity out of the division below.
        if (!inst || inst->l_Capacity <= 0)
            return 0;
        // The fill as a percentage. Multiplying first matters in whole numbers: 10 placements of
        // 40 give 1000 / 40 = 25, while 10 / 40 alone would be 0.
        return std::clamp(inst->l_NumPlacements * 100 / inst->l_Capacity, 0, 100);
    }
    default:
        return 0;
    }
}

int32_t HeardByMicro(SndObject object, SndMicroHandle)
{
    const OBJ_tdst_GameObject* o = Game(object);
    // The two main actors are heard whatever their world. The null test comes first so that a
    // missing object cannot match an empty actor slot.
    if (o && (o == AI_gapst_MainActors[0] || o == AI_gapst_MainActors[1]))
        return 1;
    const WOR_tdst_World* w = o ? o->pst_World.Get() : nullptr;
    // An object without a world, or no object, is asked about with the all-ones key.
    return WOR_IsSoundAudible(w ? w->ul_Key : 0xFFFFFFFFu);
}

// The extra id chooses the source: 1 the centre of the object's sound zone, 2 its emitter offset,
// and any other the zero vector. With no object the output is left untouched, so the caller's
// values remain.
void SourcePosition(SndObject object, int32_t extraId, float* out)
{
    OBJ_tdst_GameObject* o = Game(object);
    if (!out || !o)
        return;
    MATH_tdst_Vector v{0.0f, 0.0f, 0.0f};
    if (extraId == 1)
    {
        const MDF_tdst_Modifier* m = o->pst_Extended ? o->pst_Extended->pst_Modifiers.Get() : nullptr;
        // Stops at the first sound zone in the modifier chain, passing over entries without a
        // type. Reaching the end leaves null, and the zero vector is then stored.
        while (m && (!m->pst_Type || m->pst_Type->ul_Type != MDF_SoundZone))
            m = m->pst_Next;
        const auto* zone = m ? static_cast<const MDF_tdst_SoundZone*>(m->p_Data) : nullptr;
        if (zone && zone->st_Enter.p_Shape)
        {
            // The shape is read as an array of vectors: a box needs two opposite corners, a sphere
            // only its centre first.
            const auto* points = static_cast<const MATH_tdst_Vector*>(zone->st_Enter.p_Shape);
            // The box centre is the mean of its corners: (0, 0, 0) and (4, 2, 6) give (2, 1, 3).
            if (zone->st_Enter.uc_Kind == MDF_C_SoundZone_Box)
                v = {0.5f * (points[0].x + points[1].x), 0.5f * (points[0].y + points[1].y),
                     0.5f * (points[0].z + points[1].z)};
            else if (zone->st_Enter.uc_Kind == MDF_C_SoundZone_Sphere)
                v = points[0];
            else
                return; // another shape leaves the output as it was
        }
    }
    else if (extraId == 2)
    {
        // Without slots the offset stays zero.
        if (const OBJ_tdst_SoundEmitter* slots = OBJ_GetSoundEmitterSlots())
            OBJ_GetSoundEmitterOffset(slots, o, &v);
    }
    Store(v, out);
}

void ZeroSourceVector(SndObject, int32_t, float* out)
{
    if (out)
        out[0] = out[1] = out[2] = 0.0f;
}

int32_t AlwaysValid(SndObject, int32_t)
{
    return 1;
}

void Name(SndObject object, char* text, int32_t length, const char* name)
{
    // The size limit cuts long names and keeps the text terminated. An absent object gets the
    // ghost name whatever its type.
    if (text && length > 0)
        std::snprintf(text, static_cast<size_t>(length), "%s", object == SND_C_NoObject ? "Ghost Object" : name);
}

void MusicName(SndObject, char* text, int32_t length)
{
    if (text && length > 0)
        std::snprintf(text, static_cast<size_t>(length), "%s", "music ???");
}

void VoicesName(SndObject object, char* text, int32_t length)
{
    Name(object, text, length, "Lips:");
}

void EffectsName(SndObject object, char* text, int32_t length)
{
    Name(object, text, length, "Perso:");
}

// Gives the object's own roll-off as four floats and answers 1. It answers 0 and writes nothing
// when there is no sound record or when bit 0 of its value is set.
int32_t SoundParamRollOff(SndObject object, float* out)
{
    const OBJ_tdst_SoundParam* p = SoundParamOf(Game(object));
    if (!p || (p->l_Value & 1))
        return 0;
    float word1;
    float word2;
    // The words hold the bits of floats, so they are copied, not converted: 0x3F800000 becomes
    // 1.0, where a cast would give 1065353216.
    std::memcpy(&word1, &p->ul_Word1, sizeof word1);
    std::memcpy(&word2, &p->ul_Word2, sizeof word2);
    out[2] = p->f_Float1;
    out[3] = p->f_Float2;
    out[0] = word1;
    // Only the first distance of its own.
    out[1] = (p->l_Value & 2) ? -1.0f : word2;
    return 1;
}

// Registers one object type and attaches its name and source callbacks, then returns the type id
// that the attachments needed. A null roll-off leaves that callback unset.
int32_t RegisterType(const SND_tdstObjectTypeCallbacks& callbacks, SND_tdhVolumeLine line, SND_tdfnObjectName name,
                     SND_tdfnObjectRollOff rollOff)
{
    // Static, so the record whose address is passed outlives this call; every type shares it.
    static const SND_tdstSourceCallbacks source = {SourcePosition, ZeroSourceVector, AlwaysValid, 0};
    const int32_t type = SND_fn_lRegisterObjectType(&callbacks, line);
    SND_fn_vSetObjectTypeName(type, name);
    SND_fn_vSetObjectTypeSourceCallbacks(type, &source);
    if (rollOff)
        SND_fn_vSetObjectTypeRollOffCallback(type, rollOff);
    return type;
}

// Values 1 and 6 share French, 2 and 7 Spanish; any value not listed falls back to English.
const char* LanguageName(int32_t language)
{
    switch (language)
    {
    case 1:
    case 6:
        return "french";
    case 2:
    case 7:
        return "spanish";
    case 3:
        return "italian";
    case 4:
        return "german";
    default:
        return "english";
    }
}
} // namespace

void SOUND_RegisterObjectTypes()
{
    SOUND_tdst_Types& t = SOUND_gst_Types;
    // The lines must exist before the types, since each registration is given its line.
    t.h_VoicesLine = SND_fn_pCreateVolumeLine();
    t.h_EffectsLine = SND_fn_pCreateVolumeLine();
    t.h_MusicLine = SND_fn_pCreateVolumeLine();

    // Music has no place in the world: its position and speed are zero and it has no axes.
    const SND_tdstObjectTypeCallbacks music = {ZeroVector, ZeroVector, ExtraValues, AlwaysZero, MultiLayerValue,
                                               nullptr,    nullptr,    nullptr,     nullptr};
    const SND_tdstObjectTypeCallbacks voices = {ObjectPosition, ObjectSpeed, ExtraValues, ObjectParameter,
                                                MultiLayerValue, nullptr,    AxisX,       AxisY,
                                                AxisZ};
    const SND_tdstObjectTypeCallbacks fourth = {ZeroVector, ZeroVector, ExtraValues, AlwaysZero, nullptr,
                                                nullptr,    nullptr,    nullptr,     nullptr};
    // Only this type sets the microphone test, so HeardByMicro is not consulted through the voices
    // type.
    const SND_tdstObjectTypeCallbacks effects = {ObjectPosition, ObjectSpeed, ExtraValues, ObjectParameter,
                                                 MultiLayerValue, HeardByMicro, AxisX,     AxisY,
                                                 AxisZ};
    t.l_Music = RegisterType(music, t.h_MusicLine, MusicName, nullptr);
    t.l_Voices = RegisterType(voices, t.h_VoicesLine, VoicesName, SoundParamRollOff);
    // The fourth type has no line of its own and shares the effects line, so a change to that line
    // affects both.
    t.l_Fourth = RegisterType(fourth, t.h_EffectsLine, MusicName, nullptr);
    t.l_Effects = RegisterType(effects, t.h_EffectsLine, EffectsName, SoundParamRollOff);
}

// Does nothing when sound is disabled or already on, so a second call creates nothing twice. If
// the engine fails to start, no listener, manager or emitter slots are created.
void SOUND_Startup()
{
    if (SOUND_gb_SoundDisabled || SOUND_gb_SoundOn)
        return;
    static char folder[] = "Sound/";
    SND_tdstInitRecord record = {nullptr, ENG_gh_Window, folder};
    if (!SND_fn_bInitSound3D(&record))
        return;
    // Set before the steps below because SOUND_SetupLanguage returns at once while sound is
    // inactive.
    SOUND_gb_SoundOn = 1;

    CSoundListener::Create();
    // The callbacks read the listener, so it is created first, and they are in place before the
    // microphone exists.
    SND_fn_vSetMicroCallbacks(MicroPosition, MicroSpeed, MicroFront, MicroSecond);
    SOUND_gst_Types.h_Micro = SND_fn_hCreateMicro();
    SOUND_RegisterObjectTypes();
    SND_fn_vSetMasterDirectory("sound/");
    SOUND_SetupLanguage();
    // Directory and language are set before the project loads. On failure sound is marked off, yet
    // the managers and emitter slots are still created, so their instances exist while the
    // activity tests refuse to use them.
    if (!SND_fn_bLoadProject("gamesnd"))
        SOUND_gb_SoundOn = 0;
    CMusicManager::Create();
    OBJ_AllocSoundEmitterSlots();
    CVoiceManager::Create();
    // Switched on last, so the language set-up above skips its bank set exchange unless a streamed
    // read had already turned the mode on.
    SOUND_gb_EditorIdMode = 1;
}

void SOUND_Shutdown()
{
    // Also after a failed project load, which leaves the engine running.
    SND_fn_vDesInitSound3D();
    SOUND_gb_SoundOn = 0;
    CSoundListener::Destroy();
    CMusicManager::Destroy();
    OBJ_FreeSoundEmitterSlots();
    CVoiceManager::Destroy();
    // Returns the type ids to -1 and the volume lines to null, so nothing refers to the closed
    // engine. With the on flag cleared too, start-up can run again.
    SOUND_gst_Types = SOUND_tdst_Types();
}

// Changes the language around the world's bank set: waits until that set is out, switches, then
// puts it back. It only waits for the unload and does not request it. Without a world set the
// change is just the stop and the switch.
void SOUND_SetupLanguage()
{
    if (!SOUND_IsActive())
        return;
    SOUND_StopAll();
    // The all-ones key means that no bank set belongs to the world.
    const bool worldSet = SOUND_gb_EditorIdMode && WOR_gul_BankSetKey != 0xFFFFFFFFu;
    char name[16];
    // Bank sets are named after the key with eight hex digits: 0x1a2b gives "0x00001a2b", ten
    // characters, which fit the buffer with the terminator.
    std::snprintf(name, sizeof name, "0x%08x", WOR_gul_BankSetKey);
    if (worldSet)
        SND_fn_bWaitBankSetUnloaded(name);
    SND_fn_vSetCurrentLanguage(LanguageName(TEXT_GetLanguage()));
    if (!worldSet)
        return;
    // The switch set must have finished loading before its unload is requested. The world's set is
    // then requested again, now under the new language, and the last call starts both queued
    // requests.
    SND_fn_bWaitBankSetLoaded("chglang");
    SND_fn_hUnloadBankSet("chglang", 1);
    SND_fn_hLoadBankSet(name, 1);
    SND_fn_vProcessBankSetRequests();
}
