// The generator record: its loader of versions 9 to 23, copies, release and
// the type-11 row.
#include <initializer_list>

#include "LIGht/CLRops.h"
#include "LOAcursor.h"
#include "LOAdefs.h"
#include "Math/MATHmatrix.h"
#include "OBJload.h"
#include "OBJstruct.h"
#include "PCLog.h"
#include "PRTprivate.h"
#include "TEXture/TEXprivate.h"
#include "VISstruct.h"

namespace
{
// Both 0 and all ones stand for no reference.
bool PRT_IsKey(uint32_t key)
{
    return key != 0 && key != 0xFFFFFFFFu;
}

// The keys a generator names, queued for the loader only once the whole
// record has been read: a record cut short is dropped with nothing pointing
// into it.
struct PRT_tdst_Keys
{
    // Read only from versions 9 to 11. Keys a layout lacks stay 0 and are skipped when queued.
    uint32_t ul_Geometry;
    // This and the keys below come only from version 12 on, where an emitter object takes the
    // place of a geometry key.
    uint32_t ul_Emitter;
    uint32_t ul_PhaseEnd;
    uint32_t aul_Death[2];
    uint32_t ul_ParticleObject;
};

// Hands the loader the slot inside the record to fill, so the record must already be one that will
// be kept.
void PRT_QueueObject(uint32_t key, Ptr32<OBJ_tdst_GameObject>* slot)
{
    if (PRT_IsKey(key))
        LOA_MakeFileRef(key, LOA_SlotOf(slot), OBJ_ReadGao, 1);
}

// Called by PRT_Load after its last check for a short file.
void PRT_QueueKeys(const PRT_tdst_Keys& k, PRT_tdst_Generator* g)
{
    if (PRT_IsKey(k.ul_Geometry))
        LOA_MakeFileRef(k.ul_Geometry, LOA_SlotOf(&g->pst_EmitterGeometry), GOBJ_LoadCallback, 0);
    PRT_QueueObject(k.ul_Emitter, &g->pst_Emitter);
    PRT_QueueObject(k.ul_PhaseEnd, &g->pst_PhaseEndSub);
    PRT_QueueObject(k.aul_Death[0], &g->apst_DeathSub[0]);
    PRT_QueueObject(k.aul_Death[1], &g->apst_DeathSub[1]);
    PRT_QueueObject(k.ul_ParticleObject, &g->pst_ParticleObject);
}

void PRT_ReadFloats(LOA_tdst_Cursor* c, float* out, int32_t n)
{
    for (int32_t i = 0; i < n; i++)
        out[i] = LOA_Cursor_Float(c);
}

// Floor height and bounce, ceiling height and bounce, angle and angular speed ranges.
void PRT_ReadFloorToRotation(LOA_tdst_Cursor* c, PRT_tdst_Generator* g)
{
    g->f_FloorHeight = LOA_Cursor_Float(c);
    g->f_FloorBounce = LOA_Cursor_Float(c);
    g->f_CeilingHeight = LOA_Cursor_Float(c);
    g->f_CeilingBounce = LOA_Cursor_Float(c);
    PRT_ReadFloats(c, g->af_Angle, 2);
    PRT_ReadFloats(c, g->af_AngularSpeed, 2);
}

// Speed range to fade life range: the twelve words every layout shares.
void PRT_ReadRanges(LOA_tdst_Cursor* c, PRT_tdst_Generator* g)
{
    PRT_ReadFloats(c, g->af_Speed, 2);
    PRT_ReadFloats(c, g->af_Spread, 2);
    PRT_ReadFloats(c, g->af_Size, 2);
    PRT_ReadFloats(c, g->af_Size2, 2);
    PRT_ReadFloats(c, g->af_MainLife, 2);
    PRT_ReadFloats(c, g->af_FadeLife, 2);
}

// The order is that of the file: birth, main, end, fade.
void PRT_ReadColours(LOA_tdst_Cursor* c, PRT_tdst_Generator* g)
{
    g->ul_BirthColour = LOA_Cursor_Long(c);
    g->ul_MainColour = LOA_Cursor_Long(c);
    g->ul_EndColour = LOA_Cursor_Long(c);
    g->ul_FadeColour = LOA_Cursor_Long(c);
}

void PRT_ReadGravityToGrowth(LOA_tdst_Cursor* c, PRT_tdst_Generator* g)
{
    LOA_Cursor_Vector(c, &g->st_Gravity);
    g->f_Damping = LOA_Cursor_Float(c);
    g->f_Growth = LOA_Cursor_Float(c);
}

// Shape to growth factor: the part every layout shares after its flags.
void PRT_ReadShapeToGrowth(LOA_tdst_Cursor* c, PRT_tdst_Generator* g)
{
    g->uc_Shape = LOA_Cursor_Char(c);
    g->uc_VelocityMode = LOA_Cursor_Char(c);
    g->f_Offset = LOA_Cursor_Float(c);
    PRT_ReadFloats(c, g->af_ShapeSize, 3);
    g->f_Rate = LOA_Cursor_Float(c);
    PRT_ReadRanges(c, g);
    PRT_ReadFloats(c, g->af_BirthLife, 2);
    PRT_ReadGravityToGrowth(c, g);
}

// Versions 9 to 11: version 9 keeps 16 flag bits, 9 and 10 one colour for all four.
void PRT_LoadBefore12(LOA_tdst_Cursor* c, PRT_tdst_Generator* g, uint32_t v, PRT_tdst_Keys* k)
{
    g->ul_Flags = v == 9 ? LOA_Cursor_Short(c) : LOA_Cursor_Long(c);
    PRT_ReadShapeToGrowth(c, g);
    if (v == 11)
        PRT_ReadColours(c, g);
    else
    {
        // A single stored colour is copied to all four phases.
        const uint32_t colour = LOA_Cursor_Long(c);
        g->ul_BirthColour = g->ul_MainColour = g->ul_EndColour = g->ul_FadeColour = colour;
    }
    PRT_ReadFloorToRotation(c, g);
    k->ul_Geometry = LOA_Cursor_Long(c);
}

// Versions up to 20 store the duration in units four times as long. 10 becomes 40 and 63 becomes
// 252; from 64 on the result would not fit a byte and is held at 255.
uint8_t PRT_FrameDuration(uint8_t stored, uint32_t v)
{
    if (v > 20)
        return stored;
    return stored < 64 ? static_cast<uint8_t>(stored * 4) : 255;
}

// Reads versions 12 and up in file order. Each version test guards words that older records do not
// contain, so moving or dropping a read shifts everything after it.
void PRT_Load12(LOA_tdst_Cursor* c, PRT_tdst_Generator* g, uint32_t v, PRT_tdst_Keys* k)
{
    g->ul_Flags = LOA_Cursor_Long(c);
    // Older records do not choose this behaviour themselves; it is switched on for them.
    if (v < 16)
        g->ul_Flags |= PRT_C_RestWithOffset;
    if (v >= 20)
        g->ul_Flags2 = LOA_Cursor_Long(c);
    PRT_ReadShapeToGrowth(c, g);
    PRT_ReadColours(c, g);
    PRT_ReadFloorToRotation(c, g);
    g->uc_AtlasColumns = LOA_Cursor_Char(c);
    g->uc_AtlasRows = LOA_Cursor_Char(c);
    g->uc_FrameDuration = PRT_FrameDuration(LOA_Cursor_Char(c), v);
    k->ul_Emitter = LOA_Cursor_Long(c);
    k->ul_PhaseEnd = LOA_Cursor_Long(c);
    g->auw_Burst[0] = LOA_Cursor_Short(c);
    k->aul_Death[0] = LOA_Cursor_Long(c);
    g->auw_Burst[1] = LOA_Cursor_Short(c);
    // Before version 16 there is only one death object; the second key and its burst stay 0.
    if (v >= 16)
    {
        k->aul_Death[1] = LOA_Cursor_Long(c);
        g->auw_Burst[2] = LOA_Cursor_Short(c);
    }
    if (v >= 14)
        k->ul_ParticleObject = LOA_Cursor_Long(c);
    // Ranges for the two extra rotation words that PRT_Rotations writes per particle.
    if (v >= 15)
    {
        PRT_ReadFloats(c, g->af_Angle2, 2);
        PRT_ReadFloats(c, g->af_AngularSpeed2, 2);
        PRT_ReadFloats(c, g->af_Angle3, 2);
        PRT_ReadFloats(c, g->af_AngularSpeed3, 2);
    }
    if (v >= 17)
    {
        g->auc_AxisChoice[0] = LOA_Cursor_Char(c);
        g->auc_AxisChoice[1] = LOA_Cursor_Char(c);
    }
}

// Sets the defaults that are not zero and counts on the memory being zeroed already. Loading
// overwrites those that the file's version stores.
void PRT_InitRecord(PRT_tdst_Generator* g)
{
    GOBJ_Init(&g->st_Header, GOBJ_C_Type_ParticleGenerator);
    MTX_SetIdentity(&g->st_Reference);
    g->st_Reference.ul_Type = 0;
    // Stays at -1, no event, for versions below 18.
    g->l_ImpactEvent = -1;
    g->uc_AtlasColumns = g->uc_AtlasRows = 1;
    g->ul_SetCapacity = 1;
}

// Drops the emitter geometry only along with the last reference to the generator, and before
// GOBJ_DefaultRelease, after which the record may be gone.
void PRT_ReleaseGenerator(GOBJ_tdst_Object* o)
{
    if (GOBJ_ul_GetType(o) != GOBJ_C_Type_ParticleGenerator)
        return;
    auto* g = reinterpret_cast<PRT_tdst_Generator*>(o);
    // The old layouts' emitter geometry is a reference of the generator's.
    if (o->l_RefCount <= 1 && g->pst_EmitterGeometry)
    {
        GOBJ_Release(g->pst_EmitterGeometry);
        g->pst_EmitterGeometry = nullptr;
    }
    GOBJ_DefaultRelease(o);
}

GOBJ_tdst_Object* PRT_Create(uint32_t)
{
    auto* g = static_cast<PRT_tdst_Generator*>(PRT_p_AllocZero(sizeof(PRT_tdst_Generator)));
    PRT_InitRecord(g);
    return &g->st_Header;
}

// Asks for the generator to be drawn each time, with no object standing in for it.
uint32_t PRT_AlwaysDrawn(VIS_tdst_Visual*, GOBJ_tdst_Object** standIn)
{
    *standIn = nullptr;
    return 1;
}

// The generator marks nothing of its own; the work goes to the material's type, if that type has a
// function for it.
void PRT_MarkTextures(GOBJ_tdst_Object*, uint8_t* marks, GOBJ_tdst_Object* material)
{
    if (material && material->pst_Type && material->pst_Type->pfn_MarkTextures)
        material->pst_Type->pfn_MarkTextures(material, marks, nullptr);
}
} // namespace

void* PRT_p_AllocZero(uint32_t size)
{
    return TEX_p_AllocZero(size);
}

// Accepts null, which lets callers free optional arrays without a test.
void PRT_Free(void* p)
{
    if (p)
        nok::Free(p);
}

// Reads a generator in three stages: the fields into a fresh record, the check that the file was
// long enough, then the queued references and the corrections. Returns null if the file ran out.
GOBJ_tdst_Object* PRT_Load(GOBJ_tdst_Object*, LOA_tdst_Cursor* c, WOR_tdst_World*, uint32_t version)
{
    auto* g = static_cast<PRT_tdst_Generator*>(PRT_p_AllocZero(sizeof(PRT_tdst_Generator)));
    PRT_InitRecord(g);
    g->ul_NbPerSet = LOA_Cursor_Long(c);
    // Versions 9 to 20 name the layout in a word of their own; before 9 only the count is read.
    const uint32_t v = version < 9 ? version : (version < 21 ? LOA_Cursor_Long(c) : version);
    PRT_tdst_Keys keys{};
    // Versions below 9 keep just the count and the defaults.
    if (v >= 9 && !c->b_Short)
    {
        if (v <= 11)
            PRT_LoadBefore12(c, g, v, &keys);
        else
            PRT_Load12(c, g, v, &keys);
        // Colours up to version 12 are brought halfway toward 0, after both layouts have filled
        // them.
        if (v <= 12)
            for (uint32_t* colour : {&g->ul_BirthColour, &g->ul_MainColour, &g->ul_EndColour, &g->ul_FadeColour})
                *colour = CLR_Blend(0, *colour, 0.5f);
        if (v >= 18)
            g->l_ImpactEvent = static_cast<int32_t>(LOA_Cursor_Long(c));
        // The word is read and dropped, so that the reads after it start at the right place.
        if (v >= 19)
            LOA_Cursor_Long(c);
        if (v >= 22)
        {
            g->uc_MotionMode = LOA_Cursor_Char(c);
            PRT_ReadFloats(c, g->af_Motion, 5);
            // Version 23 put this word between the five floats and the vector, so it has to be
            // read here and not at the end.
            if (v >= 23)
                g->f_MotionFactor = LOA_Cursor_Float(c);
            LOA_Cursor_Vector(c, &g->st_MotionVector);
        }
    }
    // One test after all the reads is enough: no key has been queued yet, so the record can simply
    // be freed.
    if (c->b_Short)
    {
        PCLog_Printf("[Error] PRT_Load() - File 0x%08X is shorter than its version %u needs\n", LOA_GetCurrentKey(), v);
        PRT_Free(g);
        return nullptr;
    }
    PRT_QueueKeys(keys, g);
    // A shape and a motion mode are bytes; everything else is checked where it is used.
    if (g->ul_NbPerSet > PRT_C_MaxPerSet)
        g->ul_NbPerSet = 32;
    g->ul_SetCapacity = 1;
    // Flags in the second word override the first: a generator that starts off loses PRT_C_On even
    // if its own flags set it.
    if (g->ul_Flags2 & PRT_C2_StartsOff)
        g->ul_Flags &= ~PRT_C_On;
    if (g->ul_Flags2 & PRT_C2_SpecialMotion)
        g->ul_Flags |= PRT_C_SpecialMotion;
    // Keeps the atlas at one column and one row at least, whatever the file holds.
    if (!g->uc_AtlasColumns)
        g->uc_AtlasColumns = 1;
    if (!g->uc_AtlasRows)
        g->uc_AtlasRows = 1;
    return &g->st_Header;
}

// Copies the record field by field, sharing the objects it points to. The stamp is copied as well.
GOBJ_tdst_Object* PRT_Duplicate(GOBJ_tdst_Object* o)
{
    if (!o || GOBJ_ul_GetType(o) != GOBJ_C_Type_ParticleGenerator)
        return nullptr;
    auto* g = static_cast<PRT_tdst_Generator*>(PRT_p_AllocZero(sizeof(PRT_tdst_Generator)));
    *g = *reinterpret_cast<const PRT_tdst_Generator*>(o);
    // The copy must not inherit the original's count of holders.
    g->st_Header.l_RefCount = 0;
    // Both records now point to the geometry, and each gives up one reference when released.
    GOBJ_AddRef(g->pst_EmitterGeometry);
    return &g->st_Header;
}

void PRT_Release(GOBJ_tdst_Object* o)
{
    PRT_ReleaseGenerator(o);
}

// Raises the stamp; PRT_SyncInstance then finds a difference and rebuilds the sets of each
// instance when it is next used.
void PRT_Reinit(GOBJ_tdst_Object* o)
{
    if (!o || GOBJ_ul_GetType(o) != GOBJ_C_Type_ParticleGenerator)
        return;
    reinterpret_cast<PRT_tdst_Generator*>(o)->ul_Stamp++;
}

// The instances see the new stamp and rebuild the next time they are used.
void PRT_Touch(PRT_tdst_Generator* g, int32_t)
{
    if (g)
        g->ul_Stamp++;
}

// Fills the generator's row in the type table, through which the engine's general object code
// reaches these functions, and then clears the particle pool.
void PRT_RegisterType()
{
    GOBJ_tdst_TypeRow& r = GOBJ_TypeTable[GOBJ_C_Type_ParticleGenerator];
    r.pfn_Create = PRT_Create;
    r.pfn_Load = PRT_Load;
    r.pfn_Duplicate = PRT_Duplicate;
    r.pfn_Release = PRT_Release;
    r.pfn_MarkTextures = PRT_MarkTextures;
    r.pfn_PreDraw = PRT_AlwaysDrawn;
    r.pfn_Draw = PRT_Draw;
    r.pfn_Reinit = PRT_Reinit;
    PRT_ClearPool();
}

void GOBJ_RegisterParticles()
{
    PRT_RegisterType();
}
