// Morph channels, two-bone chains and bone aiming.
#include "AIfunctions_morph.h"

#include "AIfunctions.h"
#include "AIfunctions_eval.h"
#include "AIfunctions_list.h"

#include "ANIskeleton.h"
#include "MDFik.h"
#include "MDFmorph.h"
#include "Math/MATHmatrix.h"
#include "OBJhierarchy.h"
#include "OBJstruct.h"
#include "WORskeleton.h"

#include <algorithm>
#include <cmath>

namespace
{
MDF_tdst_Morphing* MorphOf(OBJ_tdst_GameObject* o)
{
    return o ? MDF_GetMorphingData(o) : nullptr;
}

MDF_tdst_MorphChannel* ChannelOf(MDF_tdst_Morphing* d, int32_t channel)
{
    return d && channel >= 0 && channel < d->l_NbChannels && d->dst_Channels ? &d->dst_Channels[channel] : nullptr;
}

MDF_tdst_MorphChannel* ChannelOf(OBJ_tdst_GameObject* o, int32_t channel)
{
    return ChannelOf(MorphOf(o), channel);
}

// Bone id -1 is the object itself; ids a skeleton cannot hold find nothing.
OBJ_tdst_GameObject* BoneOf(OBJ_tdst_GameObject* o, int32_t bone)
{
    if (!o || bone == -1)
        return o;
    if (bone < 0 || bone > 255)
        return nullptr;
    return ANI_GetBoneById(o, static_cast<uint8_t>(bone));
}

// Negative targets are kept as they are (the blend skips them).
void SetKey(MDF_tdst_Morphing* d, MDF_tdst_MorphChannel* c, int32_t key, int32_t target)
{
    if (!c || key < 0 || key >= c->l_NbKeys || target >= d->l_NbTargets)
        return;
    c->dul_Keys[key] = static_cast<uint32_t>(target);
}

void Drive(OBJ_tdst_GameObject* controller, OBJ_tdst_GameObject* morphed, int32_t bone, int32_t channel,
           const int32_t* targets, float positionOffset)
{
    OBJ_tdst_GameObject* m = morphed ? BoneOf(morphed, bone) : nullptr;
    MDF_tdst_Morphing* d = MorphOf(m);
    MDF_tdst_MorphChannel* c = ChannelOf(d, channel);
    if (!c || !controller)
        return;
    if (targets)
        for (int32_t k = 0; k < 2; k++)
            if (c->l_NbKeys > k && targets[k] < d->l_NbTargets)
                c->dul_Keys[k] = static_cast<uint32_t>(targets[k]);
    const MATH_tdst_Vector& p = OBJ_pst_GetGlobalMatrix(controller)->st_T;
    c->f_Weight = p.x;
    c->f_Position = p.y + positionOffset;
}

void WorldOf(const OBJ_tdst_GameObject* o, MATH_tdst_Matrix* out)
{
    if (!OBJ_ComputeChainMatrix(o, out, 1))
        MTX_Copy(out, OBJ_pst_GetGlobalMatrix(o));
}

float InitialLength(const OBJ_tdst_GameObject* o)
{
    const MATH_tdst_Matrix* m = OBJ_pst_GetInitialMatrix(o);
    const MATH_tdst_Vector& t = (m ? m : OBJ_pst_GetGlobalMatrix(o))->st_T;
    return std::sqrt(t.x * t.x + t.y * t.y + t.z * t.z);
}

OBJ_tdst_GameObject* FatherOf(const OBJ_tdst_GameObject* o)
{
    const OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(o);
    return h ? h->pst_Father.Get() : nullptr;
}

// The object's local matrix := world times the inverse of the reference.
void SetLocal(OBJ_tdst_GameObject* o, const MATH_tdst_Matrix* world, const MATH_tdst_Matrix* reference)
{
    MATH_tdst_Matrix inverse;
    MATH_InvertMatrix(&inverse, reference);
    MATH_tdst_Matrix* local = &OBJ_pst_GetHierarchy(o)->st_LocalMatrix;
    MATH_MulMatrix(local, world, &inverse);
    MATH_Orthonormalize(local);
}
} // namespace

int32_t AI_OBJMorphGetTargetCount(OBJ_tdst_GameObject* o)
{
    const MDF_tdst_Morphing* d = MorphOf(o);
    return d ? d->l_NbTargets : 0;
}

int32_t AI_OBJMorphGetChannelCount(OBJ_tdst_GameObject* o)
{
    const MDF_tdst_Morphing* d = MorphOf(o);
    return d ? d->l_NbChannels : 0;
}

float AI_OBJMorphGetChannelWeight(OBJ_tdst_GameObject* o, int32_t channel)
{
    const MDF_tdst_MorphChannel* c = ChannelOf(o, channel);
    return c ? c->f_Weight : 0.0f;
}

void AI_OBJMorphSetChannelWeight(OBJ_tdst_GameObject* o, int32_t channel, float weight)
{
    if (MDF_tdst_MorphChannel* c = ChannelOf(o, channel))
        c->f_Weight = weight;
}

float AI_OBJMorphGetChannelPosition(OBJ_tdst_GameObject* o, int32_t channel)
{
    const MDF_tdst_MorphChannel* c = ChannelOf(o, channel);
    return c ? c->f_Position : 0.0f;
}

void AI_OBJMorphSetChannelPosition(OBJ_tdst_GameObject* o, int32_t channel, float position)
{
    if (MDF_tdst_MorphChannel* c = ChannelOf(o, channel))
        c->f_Position = position;
}

int32_t AI_OBJMorphGetChannelKey(OBJ_tdst_GameObject* o, int32_t channel, int32_t key)
{
    const MDF_tdst_MorphChannel* c = ChannelOf(o, channel);
    if (!c)
        return 0;
    if (key < 0 || key >= c->l_NbKeys)
        return c->l_NbKeys;
    return static_cast<int32_t>(c->dul_Keys[key]);
}

void AI_OBJMorphSetChannelKey(OBJ_tdst_GameObject* o, int32_t channel, int32_t key, int32_t target)
{
    MDF_tdst_Morphing* d = MorphOf(o);
    SetKey(d, ChannelOf(d, channel), key, target);
}

void AI_OBJMorphSetBoneChannelKey(OBJ_tdst_GameObject* o, int32_t bone, int32_t channel, int32_t key, int32_t target)
{
    AI_OBJMorphSetChannelKey(BoneOf(o, bone), channel, key, target);
}

void AI_OBJMorphClearChannelKeys(OBJ_tdst_GameObject* o, int32_t bone, int32_t channel)
{
    MDF_tdst_MorphChannel* c = ChannelOf(BoneOf(o, bone), channel);
    for (int32_t k = 0; c && k < c->l_NbKeys; k++)
        c->dul_Keys[k] = static_cast<uint32_t>(-1);
}

void AI_OBJMorphCopyChannels(OBJ_tdst_GameObject* o, OBJ_tdst_GameObject* source)
{
    MDF_tdst_Morphing* d = MorphOf(o);
    const MDF_tdst_Morphing* s = MorphOf(source);
    if (!d || !s || d == s)
        return;
    const int32_t channels = std::min(d->l_NbChannels, s->l_NbChannels);
    for (int32_t j = 0; j < channels; j++)
    {
        MDF_tdst_MorphChannel& to = d->dst_Channels[j];
        const MDF_tdst_MorphChannel& from = s->dst_Channels[j];
        to.f_Weight = from.f_Weight;
        to.f_Position = from.f_Position;
        const int32_t keys = std::min(to.l_NbKeys, from.l_NbKeys);
        for (int32_t k = 0; k < keys; k++)
        {
            const uint32_t key = from.dul_Keys[k];
            to.dul_Keys[k] = key < static_cast<uint32_t>(std::max(d->l_NbTargets, 0)) ? key : static_cast<uint32_t>(-1);
        }
    }
}

void AI_OBJMorphSetKeysDriveChannel(OBJ_tdst_GameObject* o, OBJ_tdst_GameObject* morphed, int32_t bone, int32_t channel,
                                    int32_t first, int32_t second)
{
    const int32_t targets[2] = {first, second};
    Drive(o, morphed, bone, channel, targets, 0.0f);
}

void AI_OBJMorphDriveChannel(OBJ_tdst_GameObject* o, OBJ_tdst_GameObject* morphed, int32_t bone, int32_t channel)
{
    Drive(o, morphed, bone, channel, nullptr, 1.0f);
}

void AI_OBJSolveTwoBoneChain(OBJ_tdst_GameObject* e, OBJ_tdst_GameObject* m, OBJ_tdst_GameObject* r, float endLength,
                             float middleLength)
{
    if (!e || !m || !r)
        return;
    MATH_tdst_Matrix rw, mw, ew;
    WorldOf(r, &rw);
    WorldOf(m, &mw);
    WorldOf(e, &ew);
    if (middleLength == 0.0f)
        middleLength = InitialLength(m);
    if (endLength == 0.0f)
        endLength = InitialLength(e);
    MDF_SolveTwoBoneIKMatrices(&rw, &mw, &ew, middleLength, endLength);
    // The solve turns the axes without telling the flags.
    MATH_UpdateFlags(&rw);
    MATH_UpdateFlags(&mw);

    if (OBJ_tdst_GameObject* f = FatherOf(r))
    {
        MATH_tdst_Matrix fw;
        WorldOf(f, &fw);
        SetLocal(r, &rw, &fw);
    }
    else
        MTX_Copy(OBJ_pst_GetGlobalMatrix(r), &rw);
    if (FatherOf(m))
        SetLocal(m, &mw, &rw);
    else
        MTX_Copy(OBJ_pst_GetGlobalMatrix(m), &mw);
    if (OBJ_tdst_GameObject* f = FatherOf(e))
    {
        MATH_tdst_Matrix fw;
        WorldOf(f, &fw);
        SetLocal(e, &ew, &fw);
    }
}

void AI_OBJSolveTwoBoneChainToFathers(OBJ_tdst_GameObject* e)
{
    OBJ_tdst_GameObject* m = e ? FatherOf(e) : nullptr;
    OBJ_tdst_GameObject* r = m ? FatherOf(m) : nullptr;
    if (r && FatherOf(r))
        AI_OBJSolveTwoBoneChain(e, m, r, 0.0f, 0.0f);
}

void AI_OBJAimBones(OBJ_tdst_GameObject* o, MATH_tdst_Vector* point, float speed, int32_t word)
{
    if (!o)
        return;
    const uint32_t w = static_cast<uint32_t>(word);
    OBJ_AimBones(o, point, speed, static_cast<int32_t>(w & 0x0FFFFFFFu), (w & 0x80000000u) != 0, (w & 0x40000000u) != 0,
                 (w & 0x20000000u) != 0, (w & 0x10000000u) != 0);
}

AI_FUNCTIONS_MORPH(AI_DEFINE_EVALUATOR, AI_NO_ROW)
