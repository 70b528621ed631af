// Built-ins that nudge and tune modifiers: Verlet chains, cloths, trails,
// particle generators, vertex springs and the water surface.
#include "AIfunctions.h"
#include "AIfunctions_eval.h"
#include "AIfunctions_list.h"
#include "AIfunctions_mdf.h"

#include "ANImain.h"
#include "MDFcloth.h"
#include "MDFmodifier.h"
#include "MDFparticles.h"
#include "MDFsound.h"
#include "MDFtrail.h"
#include "MDFverlet.h"
#include "MDFvsprings.h"
#include "MDFwater.h"
#include "OBJstruct.h"

namespace
{
// Type numbers compared with pst_Type->ul_Type or handed to MDF_FindModifier. The number also
// decides which struct p_Data is cast to, with no further check, so each constant has to stay
// paired with the struct its callers name.
enum : uint32_t
{
    c_Trail = 9,
    c_Chain = 10,
    c_Water = 11,
    c_SoundZone = 15,
    c_Cloth = 18,
    c_Particles = 23,
    c_VertexSprings = 29,
};

MDF_tdst_Modifier* ListOf(const OBJ_tdst_GameObject* o)
{
    // A null object or one without an extended part yields a null list, so the loops built on this
    // run zero times and their callers need no test of their own.
    return o && o->pst_Extended ? o->pst_Extended->pst_Modifiers.Get() : nullptr;
}

template <class Fn> void ForEachOfType(const OBJ_tdst_GameObject* o, uint32_t type, Fn fn)
{
    // The next link is read after fn returns, so fn must not free or unlink the modifier it is
    // given. Modifiers without a type are passed over.
    for (MDF_tdst_Modifier* m = ListOf(o); m; m = m->pst_Next)
        if (m->pst_Type && m->pst_Type->ul_Type == type)
            fn(m);
}

template <class T> T* FirstOfType(OBJ_tdst_GameObject* o, uint32_t type)
{
    // Ordinal 0 asks for the first modifier of the type. T must be the struct that belongs to that
    // type, as the cast is unchecked.
    MDF_tdst_Modifier* m = o && o->pst_Extended ? MDF_FindModifier(o, type, MDF_C_Find_ByOrdinal, 0) : nullptr;
    return m ? static_cast<T*>(m->p_Data) : nullptr;
}

// The trails with the id (-1: all) of the object and of its skeleton's
// bones; the walk stops when fn returns true.
template <class Fn> void ForEachTrail(OBJ_tdst_GameObject* o, int32_t id, Fn fn)
{
    // Captured by reference in visit, so one true result from fn ends both the current modifier
    // list and the loop over the bones.
    bool stop = false;
    auto visit = [&](OBJ_tdst_GameObject* x)
    {
        for (MDF_tdst_Modifier* m = ListOf(x); m && !stop; m = m->pst_Next)
            if (m->pst_Type && m->pst_Type->ul_Type == c_Trail)
            {
                auto* t = static_cast<MDF_tdst_Trail*>(m->p_Data);
                // The key is compared as unsigned bits. Since -1 is the wildcard, a trail whose
                // key is 0xFFFFFFFF cannot be picked out alone.
                if (id == -1 || t->ul_MaterialKey == static_cast<uint32_t>(id))
                    stop = fn(m, t);
            }
    };
    visit(o);
    // A null object gets this far, because visit copes with it through ListOf, and must leave
    // before its flags are read. Bones are asked for only when the animation flag is set.
    if (stop || !o || !(o->ul_IdentityFlags & OBJ_C_IdentityFlag_Anims))
        return;
    OBJ_tdst_GameObject** bones = nullptr;
    const unsigned count = ANI_GetSkeletonMembers(o, &bones);
    // The array pointer and each entry are tested, so an array left null or a gap among the bones
    // is skipped.
    for (unsigned i = 0; bones && i < count && !stop; i++)
        if (bones[i])
            visit(bones[i]);
}

void AI_MDFTrailSetSegmentValue(OBJ_tdst_GameObject* o, int32_t id, int32_t segment, float value)
{
    ForEachTrail(o, id,
                 [&](MDF_tdst_Modifier*, MDF_tdst_Trail* t)
                 {
                     // A segment is selected by its ul_Matrix value, not by its place in the
                     // array; several segments sharing that value are all changed, and -1 takes
                     // the whole trail.
                     for (uint32_t i = 0; i < t->ul_NumSegments; i++)
                         if (segment == -1 || t->dst_Segments[i].ul_Matrix == static_cast<uint32_t>(segment))
                             t->dst_Segments[i].f_Width = value;
                     // False keeps the walk going, so each matching trail is updated, on the
                     // object and on its bones.
                     return false;
                 });
}

int32_t AI_MDFTrailGetValue(OBJ_tdst_GameObject* o, int32_t id)
{
    int32_t value = -1;
    ForEachTrail(o, id,
                 [&](MDF_tdst_Modifier*, MDF_tdst_Trail* t)
                 {
                     value = static_cast<int32_t>(t->ul_PointMode);
                     // True ends the walk at the first match. The object's own trails are visited
                     // before those of the bones, so they win; with no match the initial -1 is
                     // returned.
                     return true;
                 });
    return value;
}

// The second argument is ignored: the change reaches every chain on the object and on its father.
void AI_MDFChainSetDisabled(OBJ_tdst_GameObject* o, int32_t, int32_t value)
{
    // The disabled bit is cleared first and value is then merged in unmasked. Thus 0 enables the
    // chain and MDF_C_Flag_Disabled disables it, while other bits in value would also end up in
    // ul_Flags.
    auto set = [value](MDF_tdst_Modifier* m)
    { m->ul_Flags = (m->ul_Flags & ~MDF_C_Flag_Disabled) | static_cast<uint32_t>(value); };
    ForEachOfType(o, c_Chain, set);
    const OBJ_tdst_Hierarchy* h = o ? OBJ_pst_GetHierarchy(o) : nullptr;
    if (h)
        ForEachOfType(h->pst_Father, c_Chain, set);
}

// Every chain of the element's father.
template <class Fn> void ForEachFatherChain(OBJ_tdst_GameObject* element, Fn fn)
{
    // An element without a hierarchy is skipped here, and a null father is absorbed by ListOf.
    const OBJ_tdst_Hierarchy* h = element ? OBJ_pst_GetHierarchy(element) : nullptr;
    if (h)
        ForEachOfType(h->pst_Father, c_Chain,
                      [&](MDF_tdst_Modifier* m) { fn(static_cast<MDF_tdst_VerletChain*>(m->p_Data)); });
}

void AI_MDFChainPushAndLower(OBJ_tdst_GameObject* e, MATH_tdst_Vector* impulse, float drop)
{
    // The father may carry several chains; each gets the same impulse and drop, along with the
    // element they concern.
    ForEachFatherChain(e, [&](MDF_tdst_VerletChain* c) { MDF_VerletChain_AddImpulseAndWeight(c, e, impulse, drop); });
}

void AI_MDFChainPush(OBJ_tdst_GameObject* e, MATH_tdst_Vector* impulse)
{
    ForEachFatherChain(e, [&](MDF_tdst_VerletChain* c) { MDF_VerletChain_AddImpulse(c, e, impulse); });
}

void AI_MDFChainLower(OBJ_tdst_GameObject* e, float drop)
{
    ForEachFatherChain(e, [&](MDF_tdst_VerletChain* c) { MDF_VerletChain_AddWeight(c, e, drop); });
}

// The chain is left alone when the element is not in it.
void AI_MDFChainResetDisplacements(OBJ_tdst_GameObject* e)
{
    ForEachFatherChain(e,
                       [&](MDF_tdst_VerletChain* c)
                       {
                           // The loop is bounded by the stored count and by the array's capacity.
                           // The return leaves only the lambda, so the father's remaining chains
                           // are still examined; the clearing call takes the whole chain, not just
                           // this element.
                           for (uint32_t i = 0; i < c->ul_NumObjects && i < MDF_C_Verlet_MaxObjects; i++)
                               if (c->apst_Objects[i] == e)
                                   return MDF_VerletChain_ClearWeights(c);
                       });
}

MDF_tdst_ParticleGenerator* Generator(OBJ_tdst_GameObject* o, int32_t id)
{
    // Looked up by id rather than by ordinal, so several generators on one object can be addressed
    // separately.
    MDF_tdst_Modifier* m =
        o && o->pst_Extended ? MDF_FindModifier(o, c_Particles, MDF_C_Find_ById, static_cast<uint32_t>(id)) : nullptr;
    return m ? static_cast<MDF_tdst_ParticleGenerator*>(m->p_Data) : nullptr;
}

void AI_MDFParticleGeneratorSetFlag(OBJ_tdst_GameObject* o, int32_t id, int32_t flag, int32_t on)
{
    MDF_tdst_ParticleGenerator* p = Generator(o, id);
    // The range test must precede the shift below, which is undefined for a negative count.
    if (!p || flag < 0 || flag > 11)
        return;
    const uint32_t bit = 1u << flag;
    // Only the lowest bit of on counts: 1 and 3 set the flag, 0 and 2 clear it. Flag 3, for
    // example, uses the mask 8.
    p->ul_Flags = (on & 1) ? (p->ul_Flags | bit) : (p->ul_Flags & ~bit);
}

void AI_MDFVertexSpringsAddObject(OBJ_tdst_GameObject* o, OBJ_tdst_GameObject* pusher)
{
    // Only the first vertex spring modifier receives the pusher; without one the call does
    // nothing.
    if (auto* s = FirstOfType<MDF_tdst_VertexSprings>(o, c_VertexSprings))
        MDF_VertexSprings_AddContact(s, pusher);
}

MDF_tdst_Water* Water(OBJ_tdst_GameObject* o)
{
    return FirstOfType<MDF_tdst_Water>(o, c_Water);
}

// Wave entries past the four are ignored.
MDF_tdst_WaterLayer* Wave(OBJ_tdst_GameObject* o, int32_t wave)
{
    MDF_tdst_Water* w = Water(o);
    // The index is checked before the layer's address is formed, and null tells the wave setters
    // to do nothing.
    return w && wave >= 0 && wave < 4 ? &w->ast_Layers[wave] : nullptr;
}

void AI_MDFWaterSetThirdValue(OBJ_tdst_GameObject* o, float v)
{
    // Writes to the object's first water modifier only, and silently does nothing when it has
    // none. The other whole-surface setters work the same way.
    if (MDF_tdst_Water* w = Water(o))
        w->f_Level = v;
}

void AI_MDFWaterSetWaveSelector(OBJ_tdst_GameObject* o, int32_t wave, int32_t v)
{
    if (MDF_tdst_WaterLayer* l = Wave(o, wave))
        l->ul_Material = static_cast<uint32_t>(v);
}

void AI_MDFWaterSetWaveSpeed(OBJ_tdst_GameObject* o, int32_t wave, float v)
{
    if (MDF_tdst_WaterLayer* l = Wave(o, wave))
        l->f_Ratio = v;
}

void AI_MDFWaterSetWaveNoise(OBJ_tdst_GameObject* o, int32_t wave, float v)
{
    if (MDF_tdst_WaterLayer* l = Wave(o, wave))
        l->f_SizeVariation = v;
}

void AI_MDFWaterSetWaveAmplitude(OBJ_tdst_GameObject* o, int32_t wave, float v)
{
    if (MDF_tdst_WaterLayer* l = Wave(o, wave))
        l->f_Size = v;
}

void AI_MDFWaterSetAmplitudeScale(OBJ_tdst_GameObject* o, float v)
{
    // The scale is stored beside the per-wave sizes and not multiplied into them, so this and
    // AI_MDFWaterSetWaveAmplitude can be called in either order.
    if (MDF_tdst_Water* w = Water(o))
        w->f_GlobalSize = v;
}

void AI_MDFWaterSetSpeedScale(OBJ_tdst_GameObject* o, float v)
{
    if (MDF_tdst_Water* w = Water(o))
        w->f_GlobalRatio = v;
}

void AI_MDFWaterSetSeventhValue(OBJ_tdst_GameObject* o, float v)
{
    if (MDF_tdst_Water* w = Water(o))
        w->f_Jitter = v;
}

void AI_MDFWaterSetTwelfthValue(OBJ_tdst_GameObject* o, float v)
{
    if (MDF_tdst_Water* w = Water(o))
        w->f_ViewOffset = v;
}
} // namespace

void AI_MDFEnableTrails(OBJ_tdst_GameObject* o, int32_t id, int32_t on)
{
    ForEachTrail(o, id,
                 [&](MDF_tdst_Modifier* m, MDF_tdst_Trail*)
                 {
                     // Only the modifier's own flag changes; the trail data is left as it was.
                     m->ul_Flags = on ? (m->ul_Flags & ~MDF_C_Flag_Disabled) : (m->ul_Flags | MDF_C_Flag_Disabled);
                     return false;
                 });
}

// The last argument works the opposite way to that of AI_MDFEnableTrails: non-zero switches the
// modifiers off.
void AI_MDFEnableByType(OBJ_tdst_GameObject* o, int32_t type, int32_t index, int32_t disable)
{
    int32_t n = 0;
    for (MDF_tdst_Modifier* m = ListOf(o); m; m = m->pst_Next)
    {
        // Type -1 takes the modifiers of every type.
        if (type != -1 && (!m->pst_Type || m->pst_Type->ul_Type != static_cast<uint32_t>(type)))
            continue;
        // The counter advances only for modifiers that passed the type test. With type 10 and
        // index 1 over a list of types 10, 9, 10, the first is counted as 0, the second is not
        // counted and the third is taken. Index -1 takes them all.
        if (index != -1 && n++ != index)
            continue;
        if (disable)
        {
            m->ul_Flags |= MDF_C_Flag_Disabled;
            continue;
        }
        // Read before the flag is cleared, so that a sound zone already running is not restarted
        // by a repeated enable.
        const bool wasDisabled = (m->ul_Flags & MDF_C_Flag_Disabled) != 0;
        m->ul_Flags &= ~MDF_C_Flag_Disabled;
        // A sound zone switched back on starts afresh, as if the listener
        // had just come near.
        if (wasDisabled && m->pst_Type && m->pst_Type->ul_Type == c_SoundZone)
            MDF_SoundZone_Refresh(m);
    }
}

OBJ_tdst_GameObject* AI_MDFClothGetTouchingObject(OBJ_tdst_GameObject* o)
{
    // The flag is tested before the cloth call, so a null or non-extended object gives null
    // without reaching it.
    return o && (o->ul_IdentityFlags & OBJ_C_IdentityFlag_ExtendedObject) ? MDF_Cloth_GetLastContact(o) : nullptr;
}

float AI_MDFClothGetAgitation(OBJ_tdst_GameObject* o)
{
    return o && (o->ul_IdentityFlags & OBJ_C_IdentityFlag_ExtendedObject) ? MDF_Cloth_GetAgitation(o) : 0.0f;
}

void AI_MDFClothSetBox(OBJ_tdst_GameObject* o, MATH_tdst_Vector* minimum, MATH_tdst_Vector* maximum)
{
    // The two corners go to the cloth's wind setting, so this box bounds wind values and not a
    // volume in space.
    if (o && (o->ul_IdentityFlags & OBJ_C_IdentityFlag_ExtendedObject))
        MDF_Cloth_SetWind(o, minimum, maximum);
}

void AI_MDFClothReinit(OBJ_tdst_GameObject* o)
{
    // Unlike the lookups that stop at the first modifier, this restarts each cloth the object
    // carries.
    if (o && (o->ul_IdentityFlags & OBJ_C_IdentityFlag_ExtendedObject))
        ForEachOfType(o, c_Cloth, [](MDF_tdst_Modifier* m) { MDF_Cloth_Reinit(m); });
}

void AI_MDFParticleGeneratorSetParam(OBJ_tdst_GameObject* o, int32_t id, int32_t parameter, float value)
{
    MDF_tdst_ParticleGenerator* p = Generator(o, id);
    if (!p || parameter < 0 || parameter > 12)
        return;
    // The parameter number is the index into this table, so its order is part of the script
    // interface: 3 writes f_HalfWidth and 10 writes f_Alpha. A new entry needs the array size and
    // the range test above changed together.
    float* const fields[13] = {&p->f_Length,        &p->f_LengthNoiseAmp, &p->f_LengthNoiseFreq, &p->f_HalfWidth,
                               &p->f_WidthNoiseAmp, &p->f_WidthNoiseFreq, &p->f_BaseJitterAmp,   &p->f_BaseJitterFreq,
                               &p->f_TipJitterAmp,  &p->f_TipJitterFreq,  &p->f_Alpha,           &p->f_AlphaNoiseAmp,
                               &p->f_AlphaNoiseFreq};
    *fields[parameter] = value;
}

void AI_MDFParticleGeneratorSetParamB(OBJ_tdst_GameObject* o, int32_t id, int32_t parameter, int32_t value)
{
    MDF_tdst_ParticleGenerator* p = Generator(o, id);
    if (!p || parameter < 0 || parameter > 5)
        return;
    // All six are written as raw 32-bit words. The two counts are reached through unsigned
    // pointers that keep the bits, so a script's -1 reads back as -1 there and as 0xFFFFFFFF in
    // the unsigned fields.
    uint32_t* const words[6] = {&p->ul_BaseColour,
                                &p->ul_TipColour,
                                &p->ul_GroundColour,
                                &p->ul_Mode,
                                reinterpret_cast<uint32_t*>(&p->l_CountU),
                                reinterpret_cast<uint32_t*>(&p->l_CountV)};
    *words[parameter] = static_cast<uint32_t>(value);
}

AI_FUNCTIONS_MDF(AI_DEFINE_EVALUATOR, AI_NO_ROW)
