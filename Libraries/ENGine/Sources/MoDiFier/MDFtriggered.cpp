// Triggered effect: the file block, the three state machines of mode 0 with
// their sparks, palette dissolve and flicker, the bursts of mode 1 and the
// light tint of mode 3.
#include "MDFtriggered.h"

#include <algorithm>
#include <cmath>

#include "AImain.h"
#include "CLRops.h"
#include "LIGHTchoice.h"
#include "LIGHTobject.h"
#include "DISdata.h"
#include "GOBJtypes.h"
#include "LOAcursor.h"
#include "LOAdefs.h"
#include "MATerial/MATstruct.h"
#include "MDFarrays.h"
#include "MDFglow.h"
#include "MDFnoise.h"
#include "MDFprivate.h"
#include "MDFvec.h"
#include "Math/MATHmatrix.h"
#include "Math/MATHvars.h"
#include "OBJload.h"
#include "OBJstruct.h"
#include "PCClock.h"
#include "OBJgameobject.h"
#include "OBJtables.h"
#include "WORreset.h"
#include "WORstruct.h"
#include "PRT/PRT.h"
#include "SORTlist.h"
#include "ANIstruct.h"
#include "TEXlist.h"
#include "VISstruct.h"

namespace
{
using namespace mdfv;

// Indexed by ul_Layer and tested against a node's mask. Entry 0 has all four low bits, so a node
// with any one of them passes; it also serves for an index of 5 or more.
constexpr uint8_t c_auc_LayerMasks[5] = {0xF, 0x4, 0x8, 0x1, 0x2};

MDF_tdst_TriggeredEffect* Data(const MDF_tdst_Modifier* modifier)
{
    return static_cast<MDF_tdst_TriggeredEffect*>(modifier->p_Data);
}

// Both 0 and all ones stand for no object.
bool IsKey(uint32_t key)
{
    return key != 0 && key != 0xFFFFFFFFu;
}

// The key word is consumed whatever its value, so later fields stay in place. The slot is cleared
// first and stays null after a short read or an empty key.
void ReadObject(LOA_tdst_Cursor* cursor, Ptr32<OBJ_tdst_GameObject>* slot)
{
    const uint32_t key = LOA_Cursor_Long(cursor);
    *slot = nullptr;
    if (!cursor->b_Short && IsKey(key))
        LOA_MakeFileRef(key, LOA_SlotOf(slot), OBJ_ReadGao, 1);
}

VIS_tdst_Visual* Visual(OBJ_tdst_GameObject* o)
{
    return o ? OBJ_pst_GetVisual(o) : nullptr;
}

// Null for an owner with a plain material too, so the callers' sub-material work is skipped there.
// The type is checked before the cast because a visual's material can be of either kind.
MTL_tdst_MultiMaterial* MultiMaterial(OBJ_tdst_GameObject* owner)
{
    VIS_tdst_Visual* v = Visual(owner);
    GOBJ_tdst_Object* m = v ? v->pst_Material.Get() : nullptr;
    return m && GOBJ_ul_GetType(m) == GOBJ_C_Type_MultiMaterial ? reinterpret_cast<MTL_tdst_MultiMaterial*>(m)
                                                                : nullptr;
}

// The 64-bit index lets the unsigned ul_Dissolved and the signed l_Dissolved2 both be compared at
// their true value; one outside the array gives null.
MTL_tdst_Material* SubMaterial(MTL_tdst_MultiMaterial* m, int64_t index)
{
    if (!m || index < 0 || index >= m->l_NbMaterials || !m->dpst_Material)
        return nullptr;
    return m->dpst_Material[index].Get();
}

// Bit 0x20 wins over 0x40, and X is the answer without either, which is why callers pass 0 to ask
// for X.
MATH_tdst_Vector Axis(const MATH_tdst_Matrix& m, uint8_t mask)
{
    if (mask & 0x20)
        return m.st_Y;
    if (mask & 0x40)
        return m.st_Z;
    return m.st_X;
}

// The flags hold the branch in bits 1 and 2, so the result is 0 to 3: a spark started on branch 6
// stores 6 % 4 = 2 and reads back 2.
uint8_t Branch(const MDF_tdst_EffectSpark& s)
{
    return uint8_t((s.uc_Flags >> 1) & 3);
}

// The node of that index, null past the array.
const MDF_tdst_EffectPathNode* Node(const MDF_tdst_EffectDissolve* d, uint32_t index)
{
    return d->dst_Nodes && index < d->ul_NodeCount ? &d->dst_Nodes[index] : nullptr;
}

// Takes the first idle slot of the fixed spark array; when all are busy the request is dropped
// without a sign. Branches run from 0 to 6, the size of a node's value and next-node arrays.
void StartSpark(MDF_tdst_EffectDissolve* d, OBJ_tdst_GameObject* owner, uint32_t a, uint32_t b)
{
    const MDF_tdst_EffectPathNode* node = Node(d, a);
    if (!node || b >= 7)
        return;
    for (MDF_tdst_EffectSpark& s : d->ast_Sparks)
    {
        if (s.uc_Flags & MDF_C_Spark_Active)
            continue;
        // A path node's index is also the index of the owner's additional matrix that gives its
        // place.
        const MATH_tdst_Matrix m = MDF_AdditionalMatrix(owner, a);
        s.uc_Current = uint8_t(a);
        s.st_Position = m.st_T;
        s.f_Value = node->af_Start[b];
        s.uc_Next = node->auc_Next[b];
        s.uc_Flags = uint8_t(MDF_C_Spark_Active | ((b % 4) << 1));
        // On a last node the spark will run along the axis named by the node's mask; between two
        // nodes it takes the X axis.
        s.st_Direction = s.uc_Next == MDF_C_Effect_NoNode ? Axis(m, node->uc_Mask) : Axis(m, 0);
        return;
    }
}

// Brings one spark to time t, on the same scale as the nodes' start times. It first walks over the
// nodes passed since the last call, then interpolates value and position within the current
// stretch.
void MDF_TriggeredEffect_MoveSpark(MDF_tdst_EffectDissolve* d, OBJ_tdst_GameObject* owner, MDF_tdst_EffectSpark& s,
                                   float t)
{
    const uint8_t layer = c_auc_LayerMasks[d->ul_Layer < 5 ? d->ul_Layer : 0];
    const MDF_tdst_EffectPathNode* cur = Node(d, s.uc_Current);
    if (!cur)
    {
        s.uc_Flags = 0;
        return;
    }
    // c is the time at which the current stretch ends: the next node's start, or the node's own
    // end time when no node follows. For a next index outside the array it is t itself, so the
    // loop below does not run.
    float c =
        s.uc_Next == MDF_C_Effect_NoNode ? cur->f_EndTime : (Node(d, s.uc_Next) ? Node(d, s.uc_Next)->f_StartTime : t);
    // A path that loops back on itself would hold the spark forever: past
    // as many steps as there are nodes it stops.
    uint32_t steps = 0;
    // A long frame can pass several nodes, and each must be visited so that its side branches
    // start.
    while (t > c)
    {
        if (++steps > d->ul_NodeCount)
        {
            s.uc_Flags = 0;
            return;
        }
        const MDF_tdst_EffectPathNode* next = Node(d, s.uc_Next);
        // Reached when t is past the end of the last node's run: the path is over and the slot
        // becomes free.
        if (!next)
        {
            s.uc_Flags = 0;
            return;
        }
        // Branch 0 is the way this spark itself goes on; branches 1 to 6 of the node reached start
        // sparks of their own. This spark is still active, so its slot can't be taken by one of
        // them.
        for (uint32_t i = 1; i < 7; i++)
            if (next->auc_Next[i] != MDF_C_Effect_NoNode && (next->uc_Mask & layer))
                StartSpark(d, owner, s.uc_Next, i);
        s.uc_Current = s.uc_Next;
        s.uc_Next = next->auc_Next[0];
        cur = next;
        const MDF_tdst_EffectPathNode* after = Node(d, s.uc_Next);
        if (s.uc_Next == MDF_C_Effect_NoNode)
            c = cur->f_EndTime;
        else if (after && (after->uc_Mask & layer))
            c = after->f_StartTime;
        else
        {
            // The next node is absent or outside the chosen layer, so the spark ends here.
            s.uc_Flags = 0;
            return;
        }
    }
    // With a start of 40, an end of 80 and t at 50, k is 0.25, and a value going from 2 to 6
    // stands at 3. A stretch of zero length stays at its start instead of dividing by zero.
    const float span = c - cur->f_StartTime;
    const float k = span != 0.0f ? (t - cur->f_StartTime) / span : 0.0f;
    const uint8_t b = Branch(s);
    s.f_Value = cur->af_Start[b] + (cur->af_End[b] - cur->af_Start[b]) * k;
    // Read from the owner again on each call, so a spark follows its nodes as they move.
    const MATH_tdst_Matrix m = MDF_AdditionalMatrix(owner, s.uc_Current);
    MATH_tdst_Vector run;
    if (s.uc_Next == MDF_C_Effect_NoNode)
    {
        s.st_Direction = Axis(m, cur->uc_Mask);
        run = Mul(s.st_Direction, cur->f_FinalLength);
    }
    else
    {
        run = Sub(MDF_AdditionalMatrix(owner, s.uc_Next).st_T, m.st_T);
        s.st_Direction = Axis(m, 0);
    }
    s.st_Position = Add(m.st_T, Mul(run, k));
}

// The entry count of a palette by its kind: 256 or 288, 16 or 48.
uint32_t PaletteEntries(const TEX_tdst_Palette* p)
{
    return TEX_GetPaletteSize(p) / 4;
}

// The palette of a sub-material's first layer when its texture is palettised.
TEX_tdst_Palette* LayerPalette(MTL_tdst_Material* m)
{
    MTL_tdst_Layer* layer = m ? m->pst_FirstLayer.Get() : nullptr;
    // A negative texture index means none. For a palettised texture the width field is what is
    // used as the palette index.
    TEX_tdst_TextureRecord* t = layer && layer->w_Texture >= 0 ? TEX_GetTexture(layer->w_Texture) : nullptr;
    if (!t || !(t->uw_Flags & TEX_C_Palettised))
        return nullptr;
    TEX_tdst_Palette* p = TEX_GetPalette(int16_t(t->w_Width));
    return p && p->pul_Colours ? p : nullptr;
}

// A copy of the palette as it is.
void CopyPalette(const TEX_tdst_Palette* p, Ptr32<uint32_t>* out, uint32_t* count)
{
    // Copies the extra entries as well, so indices into the saved colours match those of the live
    // palette. The block belongs to the effect, and Destroy frees it.
    const uint32_t n = PaletteEntries(p);
    auto* copy = static_cast<uint32_t*>(MDF_p_AllocZero(n * 4));
    std::memcpy(copy, p->pul_Colours.Get(), n * 4);
    *out = copy;
    *count = n;
}

// The palette the dissolve will work on, saved before its first change. A
// texture shared with other users is duplicated first, and the
// sub-materials of the multi-material that showed it take the duplicate,
// so that only they are dissolved.
void MDF_TriggeredEffect_SavePalette(MTL_tdst_Material* m, MTL_tdst_MultiMaterial* mm, Ptr32<uint32_t>* out,
                                     uint32_t* count)
{
    *out = nullptr;
    *count = 0;
    // On the early exits the outputs stay null and 0. Run takes a null first palette as not saved
    // yet and tries again next frame.
    if (!m)
        return;
    if (!(m->ul_Flags & MTL_C_Copy))
    {
        if (const TEX_tdst_Palette* p = LayerPalette(m))
            CopyPalette(p, out, count);
        return;
    }
    MTL_tdst_Layer* layer = m->pst_FirstLayer.Get();
    const int32_t old = layer ? layer->w_Texture : -1;
    const TEX_tdst_TextureRecord* t = old >= 0 ? TEX_GetTexture(old) : nullptr;
    // Goes on only for a texture that is palettised and not yet duplicated; a second duplicate
    // would cut the sub-materials off from the first.
    if (!t || (t->uw_Flags & (TEX_C_Palettised | TEX_C_Duplicated)) != TEX_C_Palettised)
        return;
    const int32_t dup = TEX_Duplicate(old);
    // A full texture list gives the texture back: nothing to dissolve then.
    if (dup < 0 || dup == old)
        return;
    // Each layer switched gives up one reference to the old texture and takes one on the
    // duplicate.
    for (int32_t i = 0; mm && i < mm->l_NbMaterials; i++)
    {
        MTL_tdst_Material* sub = SubMaterial(mm, i);
        MTL_tdst_Layer* l = sub ? sub->pst_FirstLayer.Get() : nullptr;
        if (!l || l->w_Texture != old)
            continue;
        TEX_ReleaseTexture(old);
        TEX_AddTextureRef(dup);
        l->w_Texture = int16_t(dup);
    }
    // Looked up afresh, because the layer may now show the duplicate, whose palette is the one to
    // be changed.
    if (const TEX_tdst_Palette* p = LayerPalette(m))
        CopyPalette(p, out, count);
}

// Works out the live colours from the saved ones and not from their present state, so progress can
// run backwards as well as forwards without losing colour.
void MDF_TriggeredEffect_Dissolve(MTL_tdst_Material* m, float progress, bool alphaMode, float softness,
                                  const uint32_t* saved, uint32_t savedCount, uint32_t tint)
{
    TEX_tdst_Palette* p = LayerPalette(m);
    // Saved colours of another size belong to a different kind of palette, and using them would
    // read or write past one of the two arrays.
    if (!p || !saved || savedCount != PaletteEntries(p))
        return;
    // The colours proper follow 24 extra entries; a 16-colour palette has 16.
    const uint32_t first = (p->uw_Flags & TEX_C_PaletteExtra) ? 24 : 0;
    const uint32_t count = (p->uw_Flags & TEX_C_Palette16) ? 16 : 256;
    MDF_TriggeredEffect_DissolveColours(p->pul_Colours.Get(), saved, first, count, progress, alphaMode, softness, tint);
    // Sent after the colours are written, with the palette's index, for a display whose driver
    // takes requests.
    if (DISP_gpst_Current && DISP_gpst_Current->st_Driver.pfnl_Request)
        DISP_gpst_Current->st_Driver.pfnl_Request(22, uintptr_t(p->w_Index));
}

// The flags are only added, so what one stage of the rise sets stays. Level 255 on an animation
// word of 0x00123456 gives 0xFF123456; callers keep the level within 0 to 255, as higher bits are
// cut off.
void SetLevel(MTL_tdst_Material* m, int32_t level, uint32_t flags)
{
    MTL_tdst_Layer* layer = m ? m->pst_FirstLayer.Get() : nullptr;
    if (!layer)
        return;
    // The level byte is the top byte of the animation word.
    layer->ul_Anim = (layer->ul_Anim & 0x00FFFFFFu) | uint32_t(level & 0xFF) << 24;
    layer->ul_Flags |= flags;
}

// The rise levels sub-materials 0 to the dissolved one + 3 and the second.
void LevelRise(MDF_tdst_EffectDissolve* d, MTL_tdst_MultiMaterial* mm, int32_t level, uint32_t flags)
{
    if (!mm)
        return;
    // With ul_Dissolved at 2 and ten sub-materials, 0 to 5 are set; with four, 0 to 3. The sum is
    // made in 64 bits so that a huge index can't wrap round to a small one.
    const int64_t last = std::min<int64_t>(int64_t(d->ul_Dissolved) + 3, int64_t(mm->l_NbMaterials) - 1);
    for (int64_t i = 0; i <= last; i++)
        SetLevel(SubMaterial(mm, i), level, flags);
    if (d->l_Dissolved2 >= 0)
        SetLevel(SubMaterial(mm, d->l_Dissolved2), level, flags);
}

// Sub-material 0 is left out, as are layers without flag 0x8. The intensity becomes a 5-bit level
// in the top bits of uw_GenParams: 0.5 * 31 is cut to 15, stored as 0x7800, and the low 11 bits
// are kept.
void MDF_TriggeredEffect_SetLayerLevel(float intensity, MTL_tdst_MultiMaterial* mm)
{
    if (!mm)
        return;
    for (int32_t i = 1; i < mm->l_NbMaterials; i++)
    {
        MTL_tdst_Material* m = SubMaterial(mm, i);
        MTL_tdst_Layer* layer = m ? m->pst_FirstLayer.Get() : nullptr;
        if (!layer || !(layer->ul_Flags & 0x8))
            continue;
        layer->ul_Flags |= 0x400;
        const float v = intensity * 31.0f;
        if (v >= 0.0f)
            layer->uw_GenParams = uint16_t((layer->uw_GenParams & 0x07FFu) | (uint32_t(int32_t(v)) & 0x1Fu) << 11);
    }
}

// The particle generators the effect drives: the generator an object shows,
// and its instance, made on first use.
PRT_tdst_Generator* Generator(OBJ_tdst_GameObject* o)
{
    return o ? PRT_GetGenerator(o) : nullptr;
}

PRT_tdst_Instance* GeneratorInstance(OBJ_tdst_GameObject* o, PRT_tdst_Generator* g)
{
    return PRT_InitSetRecord(OBJ_pst_GetVisual(o), g);
}

// The generator's first per-frame step: emission, with the drawn points.
void EmitStep(OBJ_tdst_GameObject* o, PRT_tdst_Generator* g, float dt)
{
    if (PRT_tdst_Instance* in = GeneratorInstance(o, g))
        PRT_UpdatePass1(o, g, in, dt, 0, 1);
}

// The ground the particles fall to: the height of the owner's father, or
// of the highest animated father above it that runs actions.
float GroundHeight(const OBJ_tdst_GameObject* owner)
{
    // Climbs from the father for as long as the next father up has an action kit, and stops at the
    // first without one even if others lie above it. An owner with no father gives 0.
    const OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(owner);
    const OBJ_tdst_GameObject* o = h ? h->pst_Father.Get() : nullptr;
    if (!o)
        return 0.0f;
    // A hierarchy that loops back ends after as many steps as it could hold.
    for (uint32_t steps = 0; steps < 256; steps++)
    {
        const OBJ_tdst_Hierarchy* oh = OBJ_pst_GetHierarchy(o);
        const OBJ_tdst_GameObject* f = oh ? oh->pst_Father.Get() : nullptr;
        const ANI_tdst_Anim* a = f ? OBJ_pst_GetAnim(f) : nullptr;
        if (!a || !a->pst_ActionKit)
            break;
        o = f;
    }
    const MATH_tdst_Matrix* m = OBJ_pst_GetGlobalMatrix(o);
    return m ? m->st_T.z : 0.0f;
}

// The particle objects follow the sparks: each active spark places them on
// its node's frame at its position and emits with its value.
void MDF_TriggeredEffect_SparkParticles(MDF_tdst_EffectDissolve* d, OBJ_tdst_GameObject* r, float dt)
{
    // Identity stands in when the owner has no global matrix.
    MATH_tdst_Matrix p{};
    MTX_SetIdentity(&p);
    if (const MATH_tdst_Matrix* rg = OBJ_pst_GetGlobalMatrix(r))
        p = *rg;
    MATH_tdst_Matrix inverseP;
    MATH_InvertMatrix(&inverseP, &p);
    PRT_tdst_Generator* g[3] = {Generator(d->apst_Particle[0]), Generator(d->apst_Particle[1]),
                                Generator(d->apst_Particle[2])};
    // The same three objects serve all active sparks in turn: each spark moves them and emits at
    // once, and after the loop they stand at the last active spark.
    for (const MDF_tdst_EffectSpark& s : d->ast_Sparks)
    {
        if (!(s.uc_Flags & MDF_C_Spark_Active))
            continue;
        const MATH_tdst_Matrix n = MDF_AdditionalMatrix(r, s.uc_Current);
        MATH_tdst_Matrix q{};
        MTX_SetIdentity(&q);
        // The node's axes with a quarter turn about Z: X takes the node's Y and Y its reversed X,
        // which keeps the handedness.
        q.st_X = n.st_Y;
        q.st_Y = Mul(n.st_X, -1.0f);
        q.st_Z = n.st_Z;
        q.st_T = s.st_Position;
        q.ul_Type |= MATH_Cul_Rotation | MATH_Cul_Translation;
        MATH_tdst_Matrix qp;
        // Nodes and sparks are in the owner's space, so the owner's matrix is applied to get the
        // global placement.
        MATH_MulMatrix(&qp, &q, &p);
        for (int i = 0; i < 3; i++)
        {
            OBJ_tdst_GameObject* o = d->apst_Particle[i];
            // A missing particle object has a null generator, so the first test also keeps the
            // second from being called on null.
            if (!g[i] || !OBJ_pst_GetGlobalMatrix(o))
                continue;
            *OBJ_pst_GetGlobalMatrix(o) = qp;
            g[i]->f_Rate = s.f_Value;
            if (i < 2)
                g[i]->ul_Flags |= PRT_C_NoEmission;
            else
            {
                // The third generator is attached to the owner only when the Attach option is off.
                // Its placement must be set before EmitStep, since it changes with the spark's
                // node.
                g[i]->ul_Flags |=
                    (d->ul_Options & MDF_C_Effect_Attach) ? PRT_C_NoEmission : PRT_C_NoEmission | PRT_C_Attached;
                g[i]->pst_Emitter = r;
                MATH_tdst_Matrix inverseN, placement;
                MATH_InvertMatrix(&inverseN, &n);
                MATH_MulMatrix(&placement, &inverseP, &inverseN);
                PRT_SetPlacement(&placement, s.uc_Current);
            }
            EmitStep(o, g[i], dt);
        }
    }
}

// The start of the rise: the generators run again, from the ground up.
void StartGenerators(MDF_tdst_EffectDissolve* d, OBJ_tdst_GameObject* owner)
{
    // State 3 of Run sets the first of these flags to shut the generators down; clearing them here
    // is what lets a second rise emit again.
    constexpr uint32_t restart = PRT_C_BudgetedSets | PRT_C_NoUpdate | PRT_C_OnTriangles;
    PRT_tdst_Generator* g1 = Generator(d->apst_Particle[0]);
    PRT_tdst_Generator* g2 = Generator(d->apst_Particle[1]);
    if (g1 || g2)
    {
        const float h = GroundHeight(owner);
        const uint32_t off = restart | ((d->ul_Options & MDF_C_Effect_DropEmitFlag) ? 0x400u : 0u);
        for (PRT_tdst_Generator* g : {g1, g2})
            if (g)
            {
                g->ul_Flags &= ~off;
                g->f_FloorHeight = h;
            }
    }
    if (PRT_tdst_Generator* g3 = Generator(d->apst_Particle[2]))
    {
        g3->ul_Flags &= ~restart;
        if (d->ul_Options & MDF_C_Effect_Attach)
        {
            // With the Attach option the third generator gets fixed motion values and neither
            // attachment nor damping; without it, its motion is set up later by AttachToTarget.
            g3->af_Motion[2] = 0.5f;
            g3->af_Motion[3] = 0.9f;
            g3->st_MotionVector = {0.0f, 0.0f, -0.3f};
            g3->ul_Flags &= ~(PRT_C_Attached | PRT_C_Damping);
        }
    }
}

// At the end of the rise the third generator's particles spiral onto the
// target.
void AttachToTarget(MDF_tdst_EffectDissolve* d)
{
    PRT_tdst_Generator* g3 = Generator(d->apst_Particle[2]);
    OBJ_tdst_GameObject* target = d->pst_Target;
    // Run calls this on each frame past the threshold; the special-motion flag, set below, makes
    // it take effect once per rise. The Attach option rules it out altogether.
    if ((d->ul_Options & MDF_C_Effect_Attach) || !g3 || (g3->ul_Flags & PRT_C_SpecialMotion) || !target)
        return;
    g3->uc_MotionMode = 1;
    g3->ul_Flags |= PRT_C_SpecialMotion;
    g3->pst_Target = target;
    // A transform with a non-zero type overrides the target's own matrix as the reference.
    if (d->st_Transform.ul_Type)
        g3->st_Reference = d->st_Transform;
    else if (const MATH_tdst_Matrix* m = OBJ_pst_GetGlobalMatrix(target))
        MTX_Copy(&g3->st_Reference, m);
    // The speeds start from zero and are raised by state 4 of Run.
    g3->af_Motion[0] = g3->af_Motion[1] = 0.0f;
    if (PRT_tdst_Instance* in = GeneratorInstance(d->apst_Particle[2], g3))
        PRT_PlaceOnGeometry(g3, in, 0);
    g3->ul_Flags &= ~PRT_C_Attached;
}

void SetSpiralSpeeds(MDF_tdst_EffectDissolve* d, float a, float b)
{
    if (PRT_tdst_Generator* g3 = Generator(d->apst_Particle[2]))
    {
        g3->af_Motion[0] = a;
        g3->af_Motion[1] = b;
    }
}

// One frame of mode 0. Three state machines (rise and end, dissolve, glow) run one after another,
// and each active one overwrites f, the light left before flicker: dissolve overrides rise, and
// glow overrides both. f stays 1 when none is active. The states are separate tests, so a change
// made in one block is taken up by a later block in the same frame.
void MDF_TriggeredEffect_Run(MDF_tdst_Modifier* modifier, MDF_tdst_EffectDissolve* d)
{
    OBJ_tdst_GameObject* owner = modifier->pst_Owner;
    const float dt = g_PCClock.m_f_FrameSeconds;
    MTL_tdst_MultiMaterial* mm = MultiMaterial(owner);
    float f = 1.0f;
    MDF_tdst_Shadow* shadow = nullptr;
    // The shadow is faded only during the rise, so the owner's modifiers are searched only then.
    if (d->ul_State == 1 || d->ul_State == 2)
        if (MDF_tdst_Modifier* sm = MDF_FindModifier(owner, 6, MDF_C_Find_ByOrdinal, 0))
            shadow = static_cast<MDF_tdst_Shadow*>(sm->p_Data);
    if (d->ul_State == 1)
    {
        d->ul_State = 2;
        // Minus one frame, because the same frame goes on into state 2 and adds dt: the first step
        // then runs at time 0. The other timers below start the same way.
        d->f_RiseTimer = -dt;
        // Sparks left from an interrupted rise would otherwise hold their slots.
        for (MDF_tdst_EffectSpark& s : d->ast_Sparks)
            s = {};
        // All seven branches of the start node may start a spark, branch 0 among them, as no spark
        // has arrived here to follow it. The layer is not tested at this point.
        if (const MDF_tdst_EffectPathNode* start = Node(d, d->ul_StartNode))
            for (uint32_t b = 0; b < 7; b++)
                if (start->auc_Next[b] != MDF_C_Effect_NoNode)
                    StartSpark(d, owner, d->ul_StartNode, b);
        StartGenerators(d, owner);
        // The grey is taken once, at the start, so that the fade is computed from a fixed value.
        if (shadow)
            d->uc_ShadowGrey = shadow->uc_ValueG;
    }
    if (d->ul_State == 2)
    {
        d->f_RiseTimer += dt;
        // Without a duration the rise is complete on its first frame.
        const float p = d->f_RiseDuration > 0.0f ? std::fmin(d->f_RiseTimer / d->f_RiseDuration, 1.0f) : 1.0f;
        if (shadow)
        {
            // A grey of 200 at a quarter of the rise becomes 150, or 0x96, and the product copies
            // it into all four bytes: 0x96969696.
            const uint32_t g = uint32_t(float(d->uc_ShadowGrey) * (1.0f - p)) & 0xFF;
            shadow->ul_ValueD = g * 0x01010101u;
        }
        // Spark time runs from 0 to 255 over the rise. The offset puts the sparks ahead of the
        // material levels, and the cap holds them at 255.
        const float v = std::fmin(p * 255.0f + d->f_ProgressOffset, 255.0f);
        for (MDF_tdst_EffectSpark& s : d->ast_Sparks)
            if (s.uc_Flags & MDF_C_Spark_Active)
                MDF_TriggeredEffect_MoveSpark(d, owner, s, v);
        MDF_TriggeredEffect_SparkParticles(d, owner, dt);
        LevelRise(d, mm, int32_t(p * 255.0f), 0x10);
        // Uncapped, so an offset of 51 attaches the particles when p reaches 0.8, before the rise
        // is over.
        if (p * 255.0f + d->f_ProgressOffset >= 255.0f)
            AttachToTarget(d);
        f = d->f_RiseIntensityDuration > 0.0f ? std::fmax(1.0f - d->f_RiseTimer / d->f_RiseIntensityDuration, 0.0f)
                                              : 0.0f;
        // Once last frame's intensity was 0 the light stays out for the rest of the rise;
        // otherwise flicker could bring it back.
        if (d->f_Intensity == 0.0f)
            f = 0.0f;
        if (p >= 1.0f)
            d->ul_State = 3;
    }
    if (d->ul_State == 3)
    {
        LevelRise(d, mm, 255, 0x10 | 0x800);
        for (int i = 0; i < 3; i++)
            if (PRT_tdst_Generator* g = Generator(d->apst_Particle[i]))
            {
                // The first two generators also lose their rate; the third keeps its own for the
                // particles still on their way to the target.
                g->ul_Flags |= PRT_C_BudgetedSets | PRT_C_NoEmission;
                if (i < 2)
                    g->f_Rate = 0.0f;
            }
        d->ul_State = 4;
        d->f_EndTimer = -dt;
        f = 0.0f;
    }
    if (d->ul_State == 4)
    {
        // From here the intensity is forced to 0 on later frames too, until Reinit clears the bit.
        d->ul_Options |= MDF_C_Effect_Finished;
        d->f_EndTimer += dt;
        f = 0.0f;
        // Without an end duration the ratio is 2, which passes the test below and ends the stage
        // at once.
        const float e = d->f_EndDuration > 0.0f ? d->f_EndTimer / d->f_EndDuration : 2.0f;
        if (e >= 0.15f)
            SetSpiralSpeeds(d, 2.5f, 1.5f);
        else
            SetSpiralSpeeds(d, 25.0f * e, 15.0f * e);
        if (e > 1.0f)
        {
            d->ul_State = 0;
            // AttachToTarget does nothing while this flag is set, so it must go before another
            // rise can attach.
            if (PRT_tdst_Generator* g3 = Generator(d->apst_Particle[2]))
                g3->ul_Flags &= ~PRT_C_SpecialMotion;
            // A copy's particle objects leave this frame's draws and idle.
            if (modifier->p_Data &&
                (static_cast<MDF_tdst_TriggeredEffect*>(modifier->p_Data)->ul_Flags & MDF_C_Effect_Copy))
                for (Ptr32<OBJ_tdst_GameObject>& o : d->apst_Particle)
                    if (o)
                    {
                        SORT_RemoveObject(nullptr, o.Get());
                        o->uc_ControlFlags |= OBJ_C_ControlFlag_GeneratorIdle;
                    }
        }
    }
    PRT_tdst_Generator* g3 = Generator(d->apst_Particle[2]);
    if (g3 && (d->ul_Options & MDF_C_Effect_Attach) && (g3->ul_Flags & PRT_C_SpecialMotion))
        SetSpiralSpeeds(d, -2.0f, -0.2f);

    MTL_tdst_Material* e1 = SubMaterial(mm, d->ul_Dissolved);
    MTL_tdst_Material* e2 = d->l_Dissolved2 >= 0 ? SubMaterial(mm, d->l_Dissolved2) : nullptr;
    // The untouched colours are needed before the first dissolve, so they are taken as soon as
    // there is a sub-material, whether or not a dissolve is running. Both saves hang on the first
    // palette being absent.
    if (e1 && !d->apul_SavedPalette[0])
    {
        MDF_TriggeredEffect_SavePalette(e1, mm, &d->apul_SavedPalette[0], &d->aul_SavedCount[0]);
        if (e2)
            MDF_TriggeredEffect_SavePalette(e2, mm, &d->apul_SavedPalette[1], &d->aul_SavedCount[1]);
    }
    const bool alpha = (d->ul_Options & MDF_C_Effect_AlphaDissolve) != 0;
    auto dissolveBoth = [&](bool alpha1, bool alpha2)
    {
        if (e1 && d->apul_SavedPalette[0])
            MDF_TriggeredEffect_Dissolve(e1, d->f_Progress, alpha1, d->f_Softness, d->apul_SavedPalette[0].Get(),
                                         d->aul_SavedCount[0], d->ul_Tint);
        if (e2 && d->apul_SavedPalette[0] && d->apul_SavedPalette[1])
            MDF_TriggeredEffect_Dissolve(e2, d->f_Progress, alpha2, d->f_Softness, d->apul_SavedPalette[1].Get(),
                                         d->aul_SavedCount[1], d->ul_Tint);
    };
    // Progress is not reset here: a dissolve triggered again part of the way through goes on from
    // where it stands.
    if (d->ul_DissolveState == 1)
        d->ul_DissolveState = 2;
    if (d->ul_DissolveState == 2)
    {
        if (d->f_DissolveDuration > 0.0f)
            d->f_Progress += dt / d->f_DissolveDuration;
        else
            d->f_Progress = 1.0f;
        // The product with progress equals elapsed time over f_DissolveIntensityScale. With a
        // duration of 4 and a scale of 2 the factor is 2, and the light is out at progress 0.5,
        // after 2 seconds. A scale of 0 keeps it at full.
        const float scale =
            d->f_DissolveIntensityScale != 0.0f ? d->f_DissolveDuration / d->f_DissolveIntensityScale : 0.0f;
        f = std::fmax(1.0f - scale * d->f_Progress, 0.0f);
        if (d->f_Progress >= 1.0f)
        {
            d->ul_DissolveState = 3;
            d->f_Progress = 1.0f;
            d->f_HoldTimer = -dt;
        }
        dissolveBoth(alpha, alpha);
    }
    else if (d->ul_DissolveState == 3)
    {
        // Fully dissolved and dark until the hold time is over; a hold of 0 or less moves on after
        // one frame.
        f = 0.0f;
        d->f_HoldTimer += dt;
        if (d->f_HoldDuration <= 0.0f || d->f_HoldTimer / d->f_HoldDuration >= 1.0f)
            d->ul_DissolveState = 4;
    }
    else if (d->ul_DissolveState == 4)
    {
        // The way back takes as long as the way there, from whatever progress it finds, and ends
        // in state 0 with the saved colours shown.
        if (d->f_DissolveDuration > 0.0f)
            d->f_Progress -= dt / d->f_DissolveDuration;
        else
            d->f_Progress = -1.0f;
        if (d->f_Progress < 0.0f)
        {
            d->f_Progress = 0.0f;
            d->ul_DissolveState = 0;
        }
        f = 1.0f - d->f_Progress;
        // On the way back the first sub-material blends all its colours evenly, whatever the
        // option says; the second still follows it.
        dissolveBoth(false, alpha);
    }

    if (d->ul_GlowState == 1)
    {
        d->ul_GlowState = 2;
        d->f_GlowTimer = -dt;
    }
    // Fades the light down over f_RiseIntensityDuration and then stays in this state at 0, so the
    // light remains out until state 3 is triggered.
    if (d->ul_GlowState == 2)
    {
        d->f_GlowTimer += dt;
        f = d->f_RiseIntensityDuration > 0.0f ? std::fmax(1.0f - d->f_GlowTimer / d->f_RiseIntensityDuration, 0.0f)
                                              : 0.0f;
    }
    if (d->ul_GlowState == 3)
    {
        d->ul_GlowState = 4;
        d->f_GlowTimer = -dt;
    }
    if (d->ul_GlowState == 4)
    {
        d->f_GlowTimer += dt;
        // Rises from 0 to 1 over f_GlowOutDuration; at the end the machine goes idle and f keeps
        // its default of 1 on later frames.
        f = d->f_GlowOutDuration > 0.0f ? d->f_GlowTimer / d->f_GlowOutDuration : 1.0f;
        if (f >= 1.0f)
        {
            f = 1.0f;
            d->ul_GlowState = 0;
        }
    }

    if (d->ul_Options & MDF_C_Effect_Finished)
        d->f_Intensity = 0.0f;
    else
    {
        const float s = dt * d->f_FlickerSpeed;
        // The phase swings between 0 and 60, reversing at each end, so the noise is read forwards
        // and then backwards without a jump.
        if (d->f_Phase > 0.0f && d->f_Phase >= 60.0f)
            d->f_Direction = -1.0f;
        else if (d->f_Phase <= 0.0f)
            d->f_Direction = 1.0f;
        d->f_Phase += s * d->f_Direction;
        const float n = MDF_Noise1D(&MATH_gst_NoiseTables, d->f_Phase + d->f_FlickerOffset);
        // Flicker only takes light away: noise of 0.5 with an amplitude of 0.4 leaves 0.8 of f,
        // and the result is kept from going below 0.
        d->f_Intensity = std::fmax(1.0f - std::fabs(n * d->f_FlickerAmplitude), 0.0f) * f;
    }
    MDF_TriggeredEffect_SetLayerLevel(d->f_Intensity, mm);
}

// One frame of mode 1: a trigger releases a particle set from each generator, and f_Delay seconds
// later draw bit 0x8 of the owner is cleared. A start time of 0 means that nothing is pending.
void MDF_TriggeredEffect_Burst(MDF_tdst_Modifier* modifier, MDF_tdst_EffectBurst* b)
{
    // Script time is in microseconds; the division is done in double because a float could not
    // hold a large count exactly.
    const float now = float(double(AI_gull_ScriptTime) / 1e6);
    if (b->ul_Start)
    {
        // Cleared at once, so one trigger gives one burst.
        b->ul_Start = 0;
        const MATH_tdst_Matrix* m = OBJ_pst_GetGlobalMatrix(modifier->pst_Owner);
        const MATH_tdst_Vector at = m ? m->st_T : MATH_tdst_Vector{};
        for (int i = 0; i < 4; i++)
            if (PRT_tdst_Generator* g = Generator(b->apst_Particle[i]))
            {
                // The offsets are added to the global position as they are and do not turn with
                // the owner.
                const MATH_tdst_Vector position = Add(at, b->ast_Offset[i]);
                PRT_AddParticleSet(g, b->apst_Particle[i], &position, nullptr, nullptr, nullptr, nullptr);
            }
        b->f_StartTime = now;
    }
    if (b->f_StartTime > 0.0f && now - b->f_StartTime > b->f_Delay)
    {
        if (VIS_tdst_Visual* v = Visual(modifier->pst_Owner))
            v->ul_DrawMask &= ~0x8u;
        b->f_StartTime = 0.0f;
    }
}
} // namespace

// Writes the light at the owner's position, times the tint, into the material colour. It starts
// from the tint's stored colour and not from the material's last one, so repeated calls don't
// darken it step by step.
void MDF_TriggeredEffect_LightTint(MDF_tdst_Modifier* modifier)
{
    MDF_tdst_TriggeredEffect* e = Data(modifier);
    OBJ_tdst_GameObject* owner = modifier->pst_Owner;
    VIS_tdst_Visual* v = Visual(owner);
    if (!e || e->ul_Mode != 3 || !v)
        return;
    MDF_tdst_EffectTint* t = &e->st_Tint;
    const uint32_t ambient = LIGHT_ComputeAmbient(owner, v, v->ul_DrawMask, v->pst_AmbientSource.Get());
    // Taken from the visual each time and before the light is computed, which uses it.
    t->uc_Exclusion = v->uc_LightGroupMask;
    const uint32_t light = LIGHT_ColorAtPoint(&OBJ_pst_GetGlobalMatrix(owner)->st_T, ambient,
                                              (v->ul_AmbientFlags & 1) != 0, t->uc_Exclusion);
    GOBJ_tdst_Object* m = v->pst_Material.Get();
    if (m && GOBJ_ul_GetType(m) == GOBJ_C_Type_MultiMaterial)
    {
        MTL_tdst_Material* sub = SubMaterial(reinterpret_cast<MTL_tdst_MultiMaterial*>(m), t->ul_SubMaterial);
        // An index outside the multi-material gives null, which the next test turns into an early
        // return.
        m = sub ? &sub->st_Header : nullptr;
    }
    if (!m || GOBJ_ul_GetType(m) != GOBJ_C_Type_Material)
        return;
    CLR_Modulate(&light, &t->ul_Colour, 1, &reinterpret_cast<MTL_tdst_Material*>(m)->ul_Color);
}

// Blends each saved colour towards a tinted one by a share u; a is the progress and c the
// softness.
void MDF_TriggeredEffect_DissolveColours(uint32_t* colours, const uint32_t* saved, uint32_t first, uint32_t count,
                                         float a, bool alphaMode, float c, uint32_t tint)
{
    // Stretched to 1 + c so that the soft band has passed the highest alpha when a reaches 1.
    const float o = (c + 1.0f) * a;
    const uint32_t end = first + (count < 256 ? count : 256);
    for (uint32_t i = first; i < end; i++)
    {
        const uint32_t s = saved[i];
        float u = o;
        if (alphaMode)
        {
            // Low alpha dissolves first, in a band of width c below o. With c 0.25 and a 0.5, o is
            // 0.625; an alpha of 0.5 gives w = (0.5 - 0.375) / 0.25 = 0.5, so u is 0.5. A softness
            // of 0 makes a hard threshold instead of dividing by zero.
            const float w =
                c != 0.0f ? (float(s >> 24) / 255.0f - (o - c)) / c : (float(s >> 24) / 255.0f > o ? 1.0f : 0.0f);
            u = w <= 0.0f ? 1.0f : 1.0f - std::fmin(w, 1.0f);
        }
        // k is darkness: 0 for white, 1 for black, 765 being three times 255. The fourth power
        // leaves the tint weak only near black: at k 0.5 its weight is still about 0.94, at k 1 it
        // is 0.
        const float k = 1.0f - float((s & 0xFF) + ((s >> 8) & 0xFF) + ((s >> 16) & 0xFF)) / 765.0f;
        const float k4 = k * k * k * k;
        const uint32_t blended = CLR_Blend(s, CLR_Blend(0, tint, 1.0f - k4), u);
        // Alpha is copied from the saved entry, so only the colour changes.
        colours[i] = (blended & 0x00FFFFFFu) | (s & 0xFF000000u);
    }
}

void MDF_TriggeredEffect_StartSpark(MDF_tdst_Modifier* modifier, uint32_t node, uint32_t branch)
{
    MDF_tdst_TriggeredEffect* e = Data(modifier);
    if (e && e->ul_Mode == 0)
        StartSpark(&e->st_Dissolve, modifier->pst_Owner, node, branch);
}

// A spark started during this loop is moved in the same call if its slot comes later in the array;
// one that took an earlier slot waits for the next call.
void MDF_TriggeredEffect_MoveSparks(MDF_tdst_Modifier* modifier, float time)
{
    MDF_tdst_TriggeredEffect* e = Data(modifier);
    if (!e || e->ul_Mode != 0)
        return;
    for (MDF_tdst_EffectSpark& s : e->st_Dissolve.ast_Sparks)
        if (s.uc_Flags & MDF_C_Spark_Active)
            MDF_TriggeredEffect_MoveSpark(&e->st_Dissolve, modifier->pst_Owner, s, time);
}

namespace
{
// A copy of the effect drives particle objects of its own: duplicates in
// the super world, each with its own generator.
OBJ_tdst_GameObject* DuplicateParticles(OBJ_tdst_GameObject* source)
{
    // Null when no duplicate could be made; the caller stores that, and the copy then runs without
    // this particle object.
    OBJ_tdst_GameObject* c = OBJ_GameObject_Duplicate(WOR_gpst_SuperWorld, source, 1, 0, nullptr);
    if (!c)
        return nullptr;
    c->ul_StatusFlags |= OBJ_C_StatusFlag_AlwaysVisible;
    VIS_tdst_Visual* v = OBJ_pst_GetVisual(c);
    GOBJ_tdst_Object* g = v ? v->pst_Object.Get() : nullptr;
    if (g && GOBJ_ul_GetType(g) == GOBJ_C_Type_ParticleGenerator)
        if (GOBJ_tdst_Object* own = PRT_Duplicate(g))
        {
            // The visual's reference passes from the shared generator to the new one. If the
            // generator can't be duplicated, the visual goes on showing the shared one.
            v->pst_Object = GOBJ_AddRef(own);
            GOBJ_Release(g);
        }
    return c;
}
} // namespace

void MDF_TriggeredEffect_Create(OBJ_tdst_GameObject*, MDF_tdst_Modifier* modifier, const void* source)
{
    // Zeroed, so without a source the effect is in mode 0 with its machines idle, and Load can
    // leave out fields that a file version lacks.
    auto* e = static_cast<MDF_tdst_TriggeredEffect*>(MDF_p_AllocZero(sizeof(MDF_tdst_TriggeredEffect)));
    modifier->p_Data = e;
    if (!source)
        return;
    // A plain byte copy, so for a moment both effects hold the same pointers. Whatever Destroy
    // would free or remove must be replaced below, or it would be released twice.
    std::memcpy(e, source, sizeof *e);
    e->ul_Flags |= MDF_C_Effect_Copy;
    if (e->ul_Mode == 1)
    {
        // A burst pending in the source is not carried over.
        e->st_Burst.ul_Start = 0;
        e->st_Burst.f_StartTime = 0.0f;
    }
    else if (e->ul_Mode == 0)
    {
        // The saved palettes belong to the source; the copy saves its own.
        MDF_tdst_EffectDissolve* d = &e->st_Dissolve;
        d->apul_SavedPalette[0] = d->apul_SavedPalette[1] = nullptr;
        d->aul_SavedCount[0] = d->aul_SavedCount[1] = 0;
        // The path is the copy's own too: the source may go first.
        d->dst_Nodes = MDF_CopyArray(d->dst_Nodes.Get(), d->ul_NodeCount);
        // Keeps the count in line with an absent array, as a failed copy has no nodes.
        if (!d->dst_Nodes)
            d->ul_NodeCount = 0;
        for (Ptr32<OBJ_tdst_GameObject>& o : d->apst_Particle)
            o = o ? DuplicateParticles(o.Get()) : nullptr;
    }
}

// Frees what the effect owns before the block that holds the pointers. Particle objects of an
// effect without the copy flag came from the file by key and are left alone.
void MDF_TriggeredEffect_Destroy(MDF_tdst_Modifier* modifier)
{
    MDF_tdst_TriggeredEffect* e = Data(modifier);
    if (e && e->ul_Mode == 0)
    {
        MDF_tdst_EffectDissolve* d = &e->st_Dissolve;
        if (d->dst_Nodes)
            nok::Free(d->dst_Nodes.Get());
        for (Ptr32<uint32_t>& p : d->apul_SavedPalette)
            if (p)
                nok::Free(p.Get());
        // A copy's particle objects are its own; a reset keeps them.
        if ((e->ul_Flags & MDF_C_Effect_Copy) && !WOR_gi_Resetting)
            for (Ptr32<OBJ_tdst_GameObject>& o : d->apst_Particle)
                if (o)
                {
                    if (WOR_gpst_SuperWorld)
                        OBJ_DetachFromWorld(WOR_gpst_SuperWorld, o.Get());
                    OBJ_GameObject_Remove(o.Get(), 0);
                    o = nullptr;
                }
    }
    MDF_FreeDataAndClear(modifier);
}

// Undoes the lasting marks of a finished effect: the bit that holds mode 0 dark, or the draw bit
// that a burst cleared.
void MDF_TriggeredEffect_Reinit(MDF_tdst_Modifier* modifier)
{
    MDF_tdst_TriggeredEffect* e = Data(modifier);
    if (!e)
        return;
    if (e->ul_Mode == 0)
        e->st_Dissolve.ul_Options &= ~MDF_C_Effect_Finished;
    else if (e->ul_Mode == 1)
        if (VIS_tdst_Visual* v = Visual(modifier->pst_Owner))
            v->ul_DrawMask |= 0x8;
}

void MDF_TriggeredEffect_Apply(MDF_tdst_Modifier* modifier, void*)
{
    MDF_tdst_TriggeredEffect* e = Data(modifier);
    if (!e)
        return;
    // Pausing stops mode 0 only, and its timers keep their values as they advance inside Run. Mode
    // 2 has no per-frame work.
    if (e->ul_Mode == 0 && !MDF_b_Paused(modifier))
        MDF_TriggeredEffect_Run(modifier, &e->st_Dissolve);
    else if (e->ul_Mode == 1)
        MDF_TriggeredEffect_Burst(modifier, &e->st_Burst);
    else if (e->ul_Mode == 3)
        MDF_TriggeredEffect_LightTint(modifier);
}

namespace
{
bool LoadNodes(MDF_tdst_EffectDissolve* d, LOA_tdst_Cursor* cursor, uint32_t version)
{
    d->ul_StartNode = LOA_Cursor_Long(cursor);
    const uint32_t n = LOA_Cursor_Long(cursor);
    // Files before version 14 store three branches per node, later ones seven.
    const uint32_t k = version < 14 ? 3 : 7;
    // A node takes at least its start time, its values and next nodes.
    const uint64_t least = 4 + 8ull * k + 1 + k;
    if (cursor->b_Short || uint64_t(n) * least > LOA_Cursor_Left(cursor))
    {
        cursor->b_Short = true;
        return false;
    }
    d->ul_NodeCount = n;
    d->dst_Nodes =
        n ? static_cast<MDF_tdst_EffectPathNode*>(MDF_p_AllocZero(n * sizeof(MDF_tdst_EffectPathNode))) : nullptr;
    for (uint32_t i = 0; i < n; i++)
    {
        MDF_tdst_EffectPathNode& node = d->dst_Nodes[i];
        // Zero is a valid node index, so branches the file doesn't supply must be marked as having
        // no node.
        std::memset(node.auc_Next, MDF_C_Effect_NoNode, sizeof node.auc_Next);
        node.f_StartTime = LOA_Cursor_Float(cursor);
        for (uint32_t b = 0; b < k; b++)
            node.af_Start[b] = LOA_Cursor_Float(cursor);
        for (uint32_t b = 0; b < k; b++)
            node.af_End[b] = LOA_Cursor_Float(cursor);
        // This byte is in the file but not kept; it has to be read for the next nodes to line up.
        LOA_Cursor_Char(cursor);
        for (uint32_t b = 0; b < k; b++)
            node.auc_Next[b] = LOA_Cursor_Char(cursor);
        if (version >= 13)
            node.uc_Mask = LOA_Cursor_Char(cursor);
        if (version >= 15)
        {
            // Nodes from older files keep 0 for both, from the zeroed block.
            node.f_EndTime = LOA_Cursor_Float(cursor);
            node.f_FinalLength = LOA_Cursor_Float(cursor);
        }
    }
    return !cursor->b_Short;
}

// Reads the fields in file order, each behind the version that added it; a field the file lacks
// keeps the value it had from Create. The order of the reads is the format and can't be changed.
void LoadDissolve(MDF_tdst_EffectDissolve* d, LOA_tdst_Cursor* cursor, uint32_t v)
{
    // Index 0 is a real sub-material, so none has to be -1.
    d->l_Dissolved2 = -1;
    d->f_Direction = 1.0f;
    // Finished is a running state and not a setting, so a stored one is dropped.
    d->ul_Options = LOA_Cursor_Long(cursor) & ~MDF_C_Effect_Finished;
    d->f_RiseDuration = LOA_Cursor_Float(cursor);
    if (v >= 3)
        d->f_EndDuration = LOA_Cursor_Float(cursor);
    if (v >= 4 && v <= 7)
        LOA_Cursor_Skip(cursor, 4, LOA_ReadFlag_EditorOnly);
    ReadObject(cursor, &d->apst_Particle[0]);
    if (v >= 5)
        ReadObject(cursor, &d->apst_Particle[1]);
    // The third particle object came into the format before the second but is stored after it.
    if (v >= 1)
        ReadObject(cursor, &d->apst_Particle[2]);
    if (v >= 6)
    {
        d->f_DissolveDuration = LOA_Cursor_Float(cursor);
        d->f_HoldDuration = LOA_Cursor_Float(cursor);
        d->f_Kept = LOA_Cursor_Float(cursor);
    }
    if (v >= 7)
    {
        d->f_Softness = LOA_Cursor_Float(cursor);
        d->ul_Tint = LOA_Cursor_Long(cursor);
    }
    if (v >= 8)
    {
        d->f_FlickerSpeed = LOA_Cursor_Float(cursor);
        d->f_FlickerAmplitude = LOA_Cursor_Float(cursor);
        d->f_DissolveIntensityScale = LOA_Cursor_Float(cursor);
        d->f_RiseIntensityDuration = LOA_Cursor_Float(cursor);
        d->f_GlowOutDuration = LOA_Cursor_Float(cursor);
    }
    if (v >= 10)
        d->ul_Dissolved = LOA_Cursor_Long(cursor);
    if (v >= 17)
        d->l_Dissolved2 = int32_t(LOA_Cursor_Long(cursor));
    // A path that doesn't fit the data has marked the cursor short, so nothing after it can be
    // trusted to line up.
    if (v >= 11 && !LoadNodes(d, cursor, v))
        return;
    if (v >= 12)
        d->f_ProgressOffset = float(LOA_Cursor_Long(cursor));
    if (v >= 16)
        ReadObject(cursor, &d->pst_Target);
}
} // namespace

// Needs the block made by Create. Returns the bytes used, or 0 when the data ran out; an unknown
// mode reads nothing past the three header words.
uint32_t MDF_TriggeredEffect_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* cursor)
{
    MDF_tdst_TriggeredEffect* e = Data(modifier);
    const uint32_t before = LOA_Cursor_Left(cursor);
    const uint32_t v = LOA_Cursor_Long(cursor);
    e->ul_Key = LOA_Cursor_Long(cursor);
    e->ul_Mode = LOA_Cursor_Long(cursor);
    switch (e->ul_Mode)
    {
    case 0:
        LoadDissolve(&e->st_Dissolve, cursor, v);
        break;
    case 1:
    {
        MDF_tdst_EffectBurst* b = &e->st_Burst;
        for (int i = 0; i < 3; i++)
            ReadObject(cursor, &b->apst_Particle[i]);
        b->f_Delay = LOA_Cursor_Float(cursor);
        if (v >= 9)
            for (int i = 0; i < 3; i++)
                LOA_Cursor_Vector(cursor, &b->ast_Offset[i]);
        // The fourth object and its offset were added later and follow the three offsets instead
        // of joining their groups.
        if (v >= 10)
        {
            ReadObject(cursor, &b->apst_Particle[3]);
            LOA_Cursor_Vector(cursor, &b->ast_Offset[3]);
        }
        break;
    }
    case 2:
        LOA_Cursor_Vector(cursor, &e->st_Hold.st_Vector);
        e->st_Hold.f_Value = LOA_Cursor_Float(cursor);
        break;
    case 3:
        e->st_Tint.ul_Colour = LOA_Cursor_Long(cursor);
        e->st_Tint.ul_SubMaterial = LOA_Cursor_Long(cursor);
        break;
    default:
        break;
    }
    return cursor->b_Short ? 0 : before - LOA_Cursor_Left(cursor);
}

// Goes through the owner's modifiers of type 28 by ordinal until none is left, and returns the
// first with that key; those without data are passed over.
MDF_tdst_TriggeredEffect* MDF_TriggeredEffect_Find(OBJ_tdst_GameObject* owner, uint32_t key)
{
    for (uint32_t i = 0;; i++)
    {
        MDF_tdst_Modifier* m = MDF_FindModifier(owner, 28, MDF_C_Find_ByOrdinal, i);
        if (!m)
            return nullptr;
        if (Data(m) && Data(m)->ul_Key == key)
            return Data(m);
    }
}

// Only sets a state; the work starts at the next Apply. Mode 1 treats any kind as its one trigger,
// and the other modes besides 0 ignore the call.
void MDF_TriggeredEffect_Trigger(MDF_tdst_TriggeredEffect* e, uint32_t kind)
{
    if (!e)
        return;
    if (e->ul_Mode == 1)
        e->st_Burst.ul_Start = 1;
    if (e->ul_Mode != 0)
        return;
    MDF_tdst_EffectDissolve* d = &e->st_Dissolve;
    switch (kind)
    {
    case 0:
        // Sent during a rise, this starts it over with the timer and sparks reset.
        d->ul_State = 1;
        break;
    case 1:
        d->ul_DissolveState = 1;
        break;
    case 2:
        d->ul_GlowState = 1;
        break;
    case 3:
        d->ul_GlowState = 3;
        break;
    case 4:
        // Goes straight to the way back, from the current progress and without the hold.
        d->ul_DissolveState = 4;
        break;
    default:
        break;
    }
}

namespace
{
// Maps script parameter numbers to fields, so the numbers must stay as they are. 5 has no field,
// and 12 is left to GetValue because it is computed and can't be set.
float* Parameter(MDF_tdst_EffectDissolve* d, uint32_t n)
{
    switch (n)
    {
    case 0:
        return &d->f_RiseDuration;
    case 1:
        return &d->f_EndDuration;
    case 2:
        return &d->f_DissolveDuration;
    case 3:
        return &d->f_HoldDuration;
    case 4:
        return &d->f_Kept;
    case 6:
        return &d->f_RiseIntensityDuration;
    case 7:
        return &d->f_FlickerSpeed;
    case 8:
        return &d->f_FlickerAmplitude;
    case 9:
        return &d->f_FlickerOffset;
    case 10:
        return &d->f_GlowOutDuration;
    case 11:
        return &d->f_DissolveIntensityScale;
    default:
        return nullptr;
    }
}
} // namespace

void MDF_TriggeredEffect_SetValue(MDF_tdst_TriggeredEffect* e, uint32_t parameter, float value)
{
    if (e && e->ul_Mode == 0)
        if (float* p = Parameter(&e->st_Dissolve, parameter))
            *p = value;
}

float MDF_TriggeredEffect_GetValue(const MDF_tdst_TriggeredEffect* e, uint32_t parameter)
{
    if (!e || e->ul_Mode != 0)
        return 0.0f;
    auto* d = const_cast<MDF_tdst_EffectDissolve*>(&e->st_Dissolve);
    // Share of the rise done, capped at 1: a timer of 3 in a duration of 4 gives 0.75, and a
    // duration of 0 counts as complete.
    if (parameter == 12)
        return d->f_RiseDuration != 0.0f ? std::fmin(d->f_RiseTimer / d->f_RiseDuration, 1.0f) : 1.0f;
    const float* p = Parameter(d, parameter);
    return p ? *p : 0.0f;
}

void MDF_TriggeredEffect_SetOption(MDF_tdst_TriggeredEffect* e, uint32_t bit, bool on)
{
    // Accepts exactly one of these three bits; a combination such as 0x3 is ignored, which keeps
    // the remaining options out of reach of callers.
    if (!e || e->ul_Mode != 0 || (bit != 0x1 && bit != 0x2 && bit != 0x8))
        return;
    if (on)
        e->st_Dissolve.ul_Options |= bit;
    else
        e->st_Dissolve.ul_Options &= ~bit;
}
