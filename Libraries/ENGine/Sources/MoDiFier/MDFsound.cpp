// Sound zones, the generic sound block and sound sets: game-object data
// handed to the sound binding.
#include "MDFsound.h"

#include <cstring>
#include <initializer_list>

#include "AIobject.h"
#include "CVCRManager.h"
#include "LOAcursor.h"
#include "MDFprivate.h"
#include "MDFvec.h"
#include "Math/MATHmatrix.h"
#include "OBJstruct.h"
#include "PCApp.h"
#include "SOUNDbinding.h"

using namespace mdfv;

namespace
{
// Turns game-object data into calls to the sound binding. A zone holds an enter and an exit list
// of events and one or two shapes; its Apply tests the listener and the main actor against them,
// plays a list at each crossing and remembers the side in its flags. A sound set hands its events
// to the binding as a voice list when it is loaded, and the generic sound only steps over its
// block. Event ids are turned into handles while loading, so the sound switches must have their
// final values before that.
struct Box
{
    MATH_tdst_Vector st_Upper;
    MATH_tdst_Vector st_Lower;
};
// The centre is local to the owner and goes through its matrix when tested; the radius is compared
// with a world distance as it stands.
struct Sphere
{
    MATH_tdst_Vector st_Centre;
    float f_Radius;
};

bool SoundPlays()
{
    return SOUND_gb_SoundOn == 1 && SOUND_gb_SoundDisabled == 0;
}

// A count of zero gives null instead of an empty block, so a list pointer may only be followed
// when its count is not zero.
uint32_t* NewWords(uint32_t count)
{
    return count ? static_cast<uint32_t*>(MDF_p_AllocZero(4 * count)) : nullptr;
}

uint32_t* CopyWords(const uint32_t* from, uint32_t count)
{
    uint32_t* to = NewWords(count);
    if (count)
        std::memcpy(to, from, 4 * size_t{count});
    return to;
}

// Gives the copy a shape block of its own, because each zone frees its shapes. A missing shape or
// an unknown kind gives null, which InZone treats as a zone that contains nothing.
void* CopyShape(const MDF_tdst_SoundZoneShape& from)
{
    if (from.uc_Kind == MDF_C_SoundZone_Box && from.p_Shape)
    {
        auto* b = static_cast<Box*>(MDF_p_AllocZero(sizeof(Box)));
        *b = *static_cast<const Box*>(from.p_Shape);
        return b;
    }
    if (from.uc_Kind == MDF_C_SoundZone_Sphere && from.p_Shape)
    {
        auto* s = static_cast<Sphere*>(MDF_p_AllocZero(sizeof(Sphere)));
        *s = *static_cast<const Sphere*>(from.p_Shape);
        return s;
    }
    return nullptr;
}

// An editor id of the file as the reference the zone keeps.
uint32_t ZoneEvent(uint32_t id)
{
    // With the sound off no handle can be looked up, so the id is kept with its top four bits set:
    // 0x12 becomes 0xF0000012.
    if (!SoundPlays())
        return id | 0xF0000000u;
    if (SOUND_gb_EditorIdMode)
        return id;
    // The id 0xFFFFFFFF means no event and becomes 0, which PlayList passes over.
    return id == 0xFFFFFFFFu ? 0u : SND_fn_hGetSoundEventHandleFromEditorId(id);
}

// Reads c entries; with kinds each entry is an id and a kind, else an id
// that plays as an effect. Refuses a count the block cannot hold.
bool ReadList(LOA_tdst_Cursor* c, bool withKinds, uint32_t* count, uint32_t** kinds, uint32_t** events)
{
    const uint32_t n = LOA_Cursor_Long(c);
    // The product is taken in 64 bits: a count of 0x40000000 times 4 would wrap to 0 in 32 bits
    // and pass the test. Three entries with kinds need 3 * 8 = 24 bytes left.
    if (c->b_Short || uint64_t{n} * (withKinds ? 8u : 4u) > LOA_Cursor_Left(c))
    {
        // The refusal is marked on the cursor as well, so whoever reads on sees a short block.
        c->b_Short = true;
        return false;
    }
    *count = n;
    *kinds = NewWords(n);
    *events = NewWords(n);
    for (uint32_t i = 0; i < n; i++)
    {
        (*events)[i] = ZoneEvent(LOA_Cursor_Long(c));
        (*kinds)[i] = withKinds ? LOA_Cursor_Long(c) : 2u;
    }
    return true;
}

void ReadShape(LOA_tdst_Cursor* c, MDF_tdst_SoundZoneShape* shape)
{
    // The kind decides how much follows: two corners for a box, a centre and a radius for a
    // sphere. Any other kind reads nothing more and leaves the shape pointer alone.
    shape->uc_Kind = LOA_Cursor_Char(c);
    if (shape->uc_Kind == MDF_C_SoundZone_Box)
    {
        auto* b = static_cast<Box*>(MDF_p_AllocZero(sizeof(Box)));
        LOA_Cursor_Vector(c, &b->st_Upper);
        LOA_Cursor_Vector(c, &b->st_Lower);
        shape->p_Shape = b;
    }
    else if (shape->uc_Kind == MDF_C_SoundZone_Sphere)
    {
        auto* s = static_cast<Sphere*>(MDF_p_AllocZero(sizeof(Sphere)));
        LOA_Cursor_Vector(c, &s->st_Centre);
        s->f_Radius = LOA_Cursor_Float(c);
        shape->p_Shape = s;
    }
}

// The exit pointer may be an alias of the enter zone inside the record, which must not be freed by
// itself. Afterwards it is that alias in every case, so a second call does nothing.
void FreeOwnExit(MDF_tdst_SoundZone* d)
{
    if (d->pst_Exit && d->pst_Exit != &d->st_Enter)
    {
        nok::Free(d->pst_Exit->p_Shape);
        nok::Free(d->pst_Exit);
    }
    d->pst_Exit = &d->st_Enter;
}

// An exit zone of its own, read from the file.
void ReadExit(LOA_tdst_Cursor* c, MDF_tdst_SoundZone* d)
{
    auto* exit = static_cast<MDF_tdst_SoundZoneShape*>(MDF_p_AllocZero(sizeof(MDF_tdst_SoundZoneShape)));
    d->pst_Exit = exit;
    ReadShape(c, exit);
}

// A box is tested in the owner's space, so it turns with the owner, and its faces count as inside.
// A sphere is tested in world space and its surface counts as outside: with radius 5, a point
// exactly 5 away is not in it.
bool InZone(const MDF_tdst_SoundZoneShape* zone, const MATH_tdst_Matrix* m, const MATH_tdst_Vector& p)
{
    if (!zone || !zone->p_Shape)
        return false;
    if (zone->uc_Kind == MDF_C_SoundZone_Box)
    {
        const Box* b = static_cast<const Box*>(zone->p_Shape);
        MATH_tdst_Vector l;
        MATH_InverseTransformPoint(&l, m, &p);
        return l.x >= b->st_Lower.x && l.x <= b->st_Upper.x && l.y >= b->st_Lower.y && l.y <= b->st_Upper.y &&
               l.z >= b->st_Lower.z && l.z <= b->st_Upper.z;
    }
    if (zone->uc_Kind == MDF_C_SoundZone_Sphere)
    {
        const Sphere* s = static_cast<const Sphere*>(zone->p_Shape);
        MATH_tdst_Vector c;
        MATH_TransformPoint(&c, m, &s->st_Centre);
        return Distance(p, c) < s->f_Radius;
    }
    return false;
}

// Plays every entry of a list; false when a play was refused.
bool PlayList(MDF_tdst_SoundZone* d, OBJ_tdst_GameObject* owner, bool exitList, int32_t force)
{
    // With the sound off the list counts as played, so a caller can still change its state.
    if (!SoundPlays())
        return true;
    const uint32_t n = exitList ? d->ul_ExitCount : d->ul_EnterCount;
    const uint32_t* kinds = exitList ? d->pul_ExitKinds : d->pul_EnterKinds;
    const uint32_t* events = exitList ? d->pul_ExitEvents : d->pul_EnterEvents;
    bool ok = true;
    for (uint32_t i = 0; i < n; i++)
    {
        if (!events[i])
            continue;
        const uint32_t kind = kinds[i];
        // These kinds go to the music and have no result to check; the others are played as events
        // and can be refused.
        if (kind == 0 || kind == 3 || kind == 4 || kind == 5)
            SOUND_SetMusicEvent(kind, events[i]);
        else
        {
            const int32_t play =
                SOUND_PlayEventEx((d->ul_Flags & MDF_C_SoundZone_NoObject) ? -1 : 1, owner, kind, events[i], force);
            // A refused play does not stop the loop, but it makes the result false, and Apply then
            // leaves its flags alone and tries the list again at the next update. Of several plays
            // only the last is remembered.
            if (play == -1)
                ok = false;
            else
                d->l_Play = play;
        }
    }
    return ok;
}

MDF_tdst_SoundZone* ZoneOf(const MDF_tdst_Modifier* m)
{
    return static_cast<MDF_tdst_SoundZone*>(m->p_Data);
}

// The flags that record where the listener or the main actor was last found; the others are
// settings from the file.
constexpr uint32_t StateBits = MDF_C_SoundZone_Inside | MDF_C_SoundZone_Front | MDF_C_SoundZone_Back;
} // namespace

// Copies the lists and shapes in depth, since both zones free their own. The last play is not
// copied, so refreshing the copy cannot stop a sound that its source started.
void MDF_SoundZone_Create(OBJ_tdst_GameObject*, MDF_tdst_Modifier* modifier, const void* source)
{
    auto* d = static_cast<MDF_tdst_SoundZone*>(MDF_p_AllocZero(sizeof(MDF_tdst_SoundZone)));
    d->pst_Exit = &d->st_Enter;
    d->l_Play = -1;
    if (const auto* s = static_cast<const MDF_tdst_SoundZone*>(source))
    {
        d->ul_Flags = s->ul_Flags;
        d->ul_EnterCount = s->ul_EnterCount;
        d->pul_EnterKinds = CopyWords(s->pul_EnterKinds, s->ul_EnterCount);
        d->pul_EnterEvents = CopyWords(s->pul_EnterEvents, s->ul_EnterCount);
        d->ul_ExitCount = s->ul_ExitCount;
        d->pul_ExitKinds = CopyWords(s->pul_ExitKinds, s->ul_ExitCount);
        d->pul_ExitEvents = CopyWords(s->pul_ExitEvents, s->ul_ExitCount);
        d->st_Enter = {s->st_Enter.uc_Kind, CopyShape(s->st_Enter)};
        // Only a separate exit zone is duplicated. A shared one must point into the new record, as
        // set above, and not at the enter zone of the source.
        if (s->pst_Exit && s->pst_Exit != &s->st_Enter)
        {
            auto* exit = static_cast<MDF_tdst_SoundZoneShape*>(MDF_p_AllocZero(sizeof(MDF_tdst_SoundZoneShape)));
            *exit = {s->pst_Exit->uc_Kind, CopyShape(*s->pst_Exit)};
            d->pst_Exit = exit;
        }
    }
    modifier->p_Data = d;
    modifier->ul_Flags |= MDF_C_Flag_WorldBracket;
}

void MDF_SoundZone_Destroy(MDF_tdst_Modifier* modifier)
{
    if (MDF_tdst_SoundZone* d = ZoneOf(modifier))
    {
        for (uint32_t* words : {d->pul_EnterKinds, d->pul_EnterEvents, d->pul_ExitKinds, d->pul_ExitEvents})
            nok::Free(words);
        // Has to come before the record is freed, because it reads the enter zone's address from
        // it. A shared shape is left for the next line and so is freed once.
        FreeOwnExit(d);
        nok::Free(d->st_Enter.p_Shape);
        nok::Free(d);
    }
    modifier->p_Data = nullptr;
    modifier->ul_Flags = MDF_C_Flag_Disabled;
}

uint32_t MDF_SoundZone_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* c)
{
    MDF_tdst_SoundZone* d = ZoneOf(modifier);
    const uint32_t size = LOA_Cursor_Long(c);
    const uint32_t version = LOA_Cursor_Long(c);
    // An unknown version is stepped over by the size from its header, and the zone keeps empty
    // lists and no shape.
    if (version < 1 || version > 3)
    {
        LOA_Cursor_Skip(c, size);
        return 8 + size;
    }
    const uint32_t before = LOA_Cursor_Left(c);
    d->ul_Flags = LOA_Cursor_Long(c);
    // Version 1 stores bare ids, and ReadList gives them kind 2.
    const bool kinds = version > 1;
    if (!ReadList(c, kinds, &d->ul_EnterCount, &d->pul_EnterKinds, &d->pul_EnterEvents) ||
        !ReadList(c, kinds, &d->ul_ExitCount, &d->pul_ExitKinds, &d->pul_ExitEvents))
        return 0;
    if (version < 3)
        LOA_Cursor_Skip(c, version == 2 ? 16 : 8);
    ReadShape(c, &d->st_Enter);
    // Older versions have an exit shape in every block, so it must be read even when it is dropped
    // below. Version 3 has one only with an exit list and outside plane mode.
    if (version < 3 || (d->ul_ExitCount && !(d->ul_Flags & MDF_C_SoundZone_Plane)))
        ReadExit(c, d);
    // Without an exit list the enter zone serves for leaving.
    if (version < 3 && !d->ul_ExitCount)
        FreeOwnExit(d);
    // The 8 stands for the size and version words, which were read before the measuring began.
    return 8 + before - LOA_Cursor_Left(c);
}

void MDF_SoundZone_Reinit(MDF_tdst_Modifier* modifier)
{
    modifier->ul_Flags = MDF_C_Flag_WorldBracket;
    if (MDF_tdst_SoundZone* d = ZoneOf(modifier))
        d->ul_Flags &= ~StateBits;
}

void MDF_SoundZone_Refresh(MDF_tdst_Modifier* modifier)
{
    MDF_tdst_SoundZone* d = ZoneOf(modifier);
    if (!d)
        return;
    if (d->l_Play != -1 && SOUND_IsPlaying(d->l_Play))
        SOUND_StopPlay(d->l_Play, 0.0f);
    // Forgotten even when the sound had already ended, so that a later refresh cannot stop a play
    // that is no longer the zone's.
    d->l_Play = -1;
    d->ul_Flags &= ~StateBits;
}

uint32_t MDF_SoundZone_PlaneSide(const MDF_tdst_SoundZone* d, const MATH_tdst_Matrix* m, const MATH_tdst_Vector* point)
{
    if (!InZone(&d->st_Enter, m, *point))
        return 0;
    // The plane goes through the owner's origin for a box and through the centre for a sphere,
    // with the owner's Y axis as its normal. With that axis at (0, 1, 0) and the origin at zero, a
    // point (3, 2, 0) inside the zone gives 2 and so 32.
    MATH_tdst_Vector r = m->st_T;
    if (d->st_Enter.uc_Kind == MDF_C_SoundZone_Sphere)
        MATH_TransformPoint(&r, m, &static_cast<const Sphere*>(d->st_Enter.p_Shape)->st_Centre);
    return Dot(Sub(*point, r), m->st_Y) > 0.0f ? 32u : 64u;
}

void MDF_SoundZone_Apply(MDF_tdst_Modifier* modifier, void*)
{
    MDF_tdst_SoundZone* d = ZoneOf(modifier);
    OBJ_tdst_GameObject* owner = modifier->pst_Owner;
    if (!d || !owner || !SoundPlays() || MDF_b_Paused(modifier))
        return;
    MATH_tdst_Vector listener;
    SOUND_GetListenerPosition(&listener);
    const OBJ_tdst_GameObject* hero = AI_gapst_MainActors[0];
    const MATH_tdst_Vector* h = hero ? &OBJ_pst_GetGlobalMatrix(hero)->st_T : nullptr;
    const MATH_tdst_Matrix* m = OBJ_pst_GetGlobalMatrix(owner);

    // Plane mode looks at the main actor only: the enter list plays on reaching the front, the
    // exit list on reaching the back.
    if (d->ul_Flags & MDF_C_SoundZone_Plane)
    {
        if (!h)
            return;
        switch (MDF_SoundZone_PlaneSide(d, m, h))
        {
        case 32:
            // The side is noted only after the list has played, and noting one side clears the
            // other, so each change of side plays once.
            if (!(d->ul_Flags & MDF_C_SoundZone_Front) && PlayList(d, owner, false, 0))
                d->ul_Flags = (d->ul_Flags | MDF_C_SoundZone_Front) & ~MDF_C_SoundZone_Back;
            break;
        case 64:
            if (!(d->ul_Flags & MDF_C_SoundZone_Back) && PlayList(d, owner, true, 0))
                d->ul_Flags = (d->ul_Flags | MDF_C_SoundZone_Back) & ~MDF_C_SoundZone_Front;
            break;
        default:
            // Outside the zone both sides are forgotten, so coming back plays a list again even on
            // the same side.
            d->ul_Flags &= ~(MDF_C_SoundZone_Front | MDF_C_SoundZone_Back);
            break;
        }
        return;
    }
    if (d->ul_Flags & MDF_C_SoundZone_Inside)
    {
        // Either the listener or the main actor is enough to stay inside. An exit zone wider than
        // the enter zone prevents flicker: with radii 5 and 8, someone at 6 does not enter but,
        // once inside, does not leave either.
        if (InZone(d->pst_Exit, m, listener) || (h && InZone(d->pst_Exit, m, *h)))
            return;
        if (PlayList(d, owner, true, 1))
            d->ul_Flags &= ~MDF_C_SoundZone_Inside;
        return;
    }
    // Only entering is held back during a rewind; the test for leaving comes before this line and
    // still runs.
    if (CVCRManager::IsRewinding())
        return;
    if ((InZone(&d->st_Enter, m, listener) || (h && InZone(&d->st_Enter, m, *h))) && PlayList(d, owner, false, 0))
        d->ul_Flags |= MDF_C_SoundZone_Inside;
}

void MDF_SoundZone_Leave(MDF_tdst_Modifier* modifier)
{
    MDF_tdst_SoundZone* d = ZoneOf(modifier);
    if (!d || !(d->ul_Flags & MDF_C_SoundZone_Inside))
        return;
    if (!(d->ul_Flags & MDF_C_SoundZone_Plane))
        PlayList(d, modifier->pst_Owner, true, 1);
    // Cleared whatever the play returned, so unlike in Apply a refused exit list is not tried
    // again.
    d->ul_Flags &= ~StateBits;
}

void MDF_SoundZone_GetCenter(const MDF_tdst_SoundZone* d, MATH_tdst_Vector* out)
{
    if (!d->st_Enter.p_Shape)
        return;
    if (d->st_Enter.uc_Kind == MDF_C_SoundZone_Box)
    {
        // The midpoint of the corners: an upper (4, 2, 2) and a lower (0, 0, 0) give (2, 1, 1).
        const Box* b = static_cast<const Box*>(d->st_Enter.p_Shape);
        *out = Mul(Add(b->st_Upper, b->st_Lower), 0.5f);
    }
    else if (d->st_Enter.uc_Kind == MDF_C_SoundZone_Sphere)
        *out = static_cast<const Sphere*>(d->st_Enter.p_Shape)->st_Centre;
}

// This modifier keeps no data, even when it is made from a source, so there is nothing for Destroy
// to free.
void MDF_GenericSound_Create(OBJ_tdst_GameObject*, MDF_tdst_Modifier* modifier, const void*)
{
    modifier->p_Data = nullptr;
    modifier->ul_Flags |= MDF_C_Flag_WorldBracket;
}

void MDF_GenericSound_Destroy(MDF_tdst_Modifier* modifier)
{
    modifier->ul_Flags = MDF_C_Flag_Disabled;
}

void MDF_GenericSound_Reinit(MDF_tdst_Modifier* modifier)
{
    modifier->ul_Flags = MDF_C_Flag_WorldBracket;
}

uint32_t MDF_GenericSound_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* c)
{
    const uint32_t before = LOA_Cursor_Left(c);
    // The block must begin with its own size. A short read is told apart first, because it also
    // fails the comparison without the data being inconsistent.
    if (LOA_Cursor_Long(c) != 266)
    {
        if (c->b_Short)
            return 0;
        PCApp_Assert(0, "Libraries/ENGine/Sources/MoDiFier/MDFmodifier_GEN", 1048, "0",
                     "Sound modifier inconsistency detected in your BigFile", "", 1);
    }
    // Fields flagged editor-only are absent from a streamed read.
    const struct
    {
        uint32_t size;
        uint32_t flags;
    } steps[] = {{24, 0}, {4, LOA_ReadFlag_EditorOnly}, {16, 0}, {8, LOA_ReadFlag_EditorOnly},
                 {8, 0},  {8, LOA_ReadFlag_EditorOnly}, {56, 0}, {64, LOA_ReadFlag_EditorOnly}};
    // A streamed read takes 4 + 24 + 16 + 8 + 56 = 108 bytes; the editor-only steps add 84 and
    // make it 192. The result is therefore measured and not fixed.
    for (const auto& s : steps)
        LOA_Cursor_Skip(c, s.size, s.flags);
    modifier->ul_Flags = MDF_C_Flag_WorldBracket;
    return before - LOA_Cursor_Left(c);
}

void MDF_SoundSet_Create(OBJ_tdst_GameObject*, MDF_tdst_Modifier* modifier, const void* source)
{
    auto* d = static_cast<MDF_tdst_SoundSet*>(MDF_p_AllocZero(sizeof(MDF_tdst_SoundSet)));
    // The registered mark stays zero in a copy, which has its own events but no voice list under
    // the key.
    if (const auto* s = static_cast<const MDF_tdst_SoundSet*>(source))
    {
        d->ul_Key = s->ul_Key;
        d->ul_Count = s->ul_Count;
        d->pul_Events = CopyWords(s->pul_Events, s->ul_Count);
    }
    modifier->p_Data = d;
    modifier->ul_Flags = MDF_C_Flag_DisplayPass;
}

void MDF_SoundSet_Destroy(MDF_tdst_Modifier* modifier)
{
    auto* d = static_cast<MDF_tdst_SoundSet*>(modifier->p_Data);
    if (!d)
        return;
    // A copy never registered the list under its key: the source's stays.
    if (SoundPlays() && d->b_Registered)
        SOUND_RemoveVoiceList(d->ul_Key);
    // The events go after the voice list is removed, since the registration was given this array.
    nok::Free(d->pul_Events);
    MDF_FreeDataAndClear(modifier);
}

uint32_t MDF_SoundSet_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* c)
{
    auto* d = static_cast<MDF_tdst_SoundSet*>(modifier->p_Data);
    LOA_Cursor_Skip(c, 4);
    d->ul_Key = LOA_Cursor_Long(c);
    const uint32_t n = LOA_Cursor_Long(c);
    // The count is checked against the bytes left before anything is allocated; the 64-bit product
    // keeps a huge count from wrapping round.
    if (c->b_Short || uint64_t{n} * 4 > LOA_Cursor_Left(c))
        return MDF_RefuseBlock(c);
    d->ul_Count = n;
    d->pul_Events = NewWords(n);
    // Ids become handles only while sound plays and editor ids are not wanted, and the same answer
    // tells the voice list what the array holds.
    const bool handles = SoundPlays() && !SOUND_gb_EditorIdMode;
    for (uint32_t i = 0; i < n; i++)
    {
        const uint32_t id = LOA_Cursor_Long(c);
        d->pul_Events[i] = !handles ? id : id == 0xFFFFFFFFu ? 0u : SND_fn_hGetSoundEventHandleFromEditorId(id);
    }
    if (SoundPlays())
        d->b_Registered = SOUND_AddVoiceList(modifier->pst_Owner, d->ul_Key, n, d->pul_Events, handles ? 1 : 0);
    // Three words come before the events, so a set of 3 events takes 12 + 4 * 3 = 24 bytes.
    return 12 + 4 * n;
}
