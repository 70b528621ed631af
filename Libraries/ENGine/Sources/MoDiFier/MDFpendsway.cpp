// Gizmo pendulums swing the owner's additional matrices; bump sway draws the
// owner once more at each of its swinging placements, pushed by the dynamic
// objects near them.
#include <cstring>
#include <type_traits>

#include "AIobject.h"
#include "COLstruct.h"
#include "DISdata.h"
#include "DISobject.h"
#include "LOAcursor.h"
#include "MDFarrays.h"
#include "MDFpendulum.h"
#include "MDFprivate.h"
#include "MDFvec.h"
#include "Math/MATHmatrix.h"
#include "Math/TABles.h"
#include "OBJstruct.h"
#include "SOUNDbinding.h"
#include "VISstruct.h"
#include "base/memory/Allocator.h"

using namespace mdfv;

namespace
{
// Draw-mask bit that MDF_BumpSway_Apply sets on the owner's visual while it draws the swinging
// placements, and clears afterwards.
constexpr uint32_t c_ul_VisualSwayDraw = 0x8;

// Points into the owner's own matrix array, so a write through the result moves the gizmo
// directly. Owners whose additional matrices are pointers get null, because the array is indexed
// here as contiguous matrices. Both callers skip the element on null.
MATH_tdst_Matrix* AddMatrix(const OBJ_tdst_GameObject* o, uint32_t index)
{
    if (!(o->ul_IdentityFlags & OBJ_C_IdentityFlag_AdditionalMatrix) ||
        (o->ul_IdentityFlags & OBJ_C_IdentityFlag_AddMatArePointer) || !o->pst_Base)
        return nullptr;
    const OBJ_tdst_AddMatrices* a = o->pst_Base->pst_AddMatrices.Get();
    // An index from the file past the matrices names none.
    if (!a || !a->p_Array || index >= a->ul_Count)
        return nullptr;
    return reinterpret_cast<MATH_tdst_Matrix*>(a->p_Array.Get()) + index;
}

// The limits are a separate allocation per element and go first, since their pointers live in the
// element array. A null array is accepted whatever the count.
template <class E> void FreeElements(E* elements, uint32_t count)
{
    for (uint32_t i = 0; elements && i < count; i++)
        if (elements[i].st_Pendulum.dst_Limits)
            nok::Free(elements[i].st_Pendulum.dst_Limits);
    if (elements)
        nok::Free(elements);
}

// The elements of a copy: the same fields, limits of their own.
template <class E> E* CopyElements(const E* from, uint32_t count)
{
    E* to = MDF_CopyArray(from, count);
    // Gives every copied pendulum its own limits. FreeElements frees limits through each block, so
    // two blocks sharing a pointer would free it twice.
    for (uint32_t i = 0; to && i < count; i++)
        MDF_Pendulum_CopyRecord(&to[i].st_Pendulum, &from[i].st_Pendulum);
    return to;
}

// The elements of a block made from a source: copies of their own.
template <class B> void CopyBlockElements(B* to, const void* source)
{
    const auto* from = static_cast<const B*>(source);
    if (!from)
        return;
    to->dst_Elements = CopyElements(from->dst_Elements, from->ul_NumElements);
    // The count follows the copy: without an array it is 0, so loops over the elements never index
    // null.
    to->ul_NumElements = to->dst_Elements ? from->ul_NumElements : 0;
}

// Elements must go before the data block, which holds the pointer to them. A modifier without data
// skips that step.
template <class B> void DestroyBlock(MDF_tdst_Modifier* modifier)
{
    if (auto* b = static_cast<B*>(modifier->p_Data))
        FreeElements(b->dst_Elements, b->ul_NumElements);
    MDF_FreeDataAndClear(modifier);
}

// Replaces the block's elements by n zeroed ones.
template <class B> void NewElements(B* b, uint32_t n)
{
    FreeElements(b->dst_Elements, b->ul_NumElements);
    b->dst_Elements = MDF_NewArray<std::remove_pointer_t<decltype(b->dst_Elements)>>(n);
    b->ul_NumElements = n;
}

// Compares the swinging axis of the current and the rest orientation, both relative to the pivot.
// With unit axes the result is 1 at rest and falls as the swing widens. X is tested before Y, and
// Z is the fallback, the same precedence as in MDF_Pendulum_Step.
float Cosine(const MDF_tdst_BumpSwayElement& e)
{
    const uint32_t f = e.st_Pendulum.ul_Flags;
    if (f & MDF_C_Pendulum_AxisX)
        return Dot(e.st_M1.st_X, e.st_M0.st_X);
    if (f & MDF_C_Pendulum_AxisY)
        return Dot(e.st_M1.st_Y, e.st_M0.st_Y);
    return Dot(e.st_M1.st_Z, e.st_M0.st_Z);
}

// Squared distance, so thresholds must be squared too: 64 stands for 8 units, 9 for 3.
float Distance2(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    const MATH_tdst_Vector d = Sub(a, b);
    return Dot(d, d);
}
} // namespace

// Gizmo pendulum.

void MDF_GizmoPendulum_Create(OBJ_tdst_GameObject*, MDF_tdst_Modifier* modifier, const void* source)
{
    modifier->ul_Flags = MDF_C_Flag_DisplayPass;
    auto* g = static_cast<MDF_tdst_GizmoPendulum*>(MDF_p_AllocZero(sizeof(MDF_tdst_GizmoPendulum)));
    CopyBlockElements(g, source);
    modifier->p_Data = g;
}

void MDF_GizmoPendulum_Destroy(MDF_tdst_Modifier* modifier)
{
    DestroyBlock<MDF_tdst_GizmoPendulum>(modifier);
}

// Returns the number of bytes read. A version other than 1 stops after the version word and keeps
// the present elements.
uint32_t MDF_GizmoPendulum_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* cursor)
{
    auto* g = static_cast<MDF_tdst_GizmoPendulum*>(modifier->p_Data);
    const uint32_t before = LOA_Cursor_Left(cursor);
    if (LOA_Cursor_Long(cursor) != 1)
        return before - LOA_Cursor_Left(cursor);
    const uint32_t n = LOA_Cursor_Long(cursor);
    // The value is read and dropped to keep the cursor aligned with the elements that follow.
    LOA_Cursor_Float(cursor);
    // Each element takes at least its index, its matrix and a pendulum head.
    if (!LOA_Cursor_Has(cursor, (4ull + 68ull + 32ull) * n))
        return 0;
    // The elements are installed before they are filled. If a later pendulum is refused, the
    // zeroed remainder has null limits and the block can still be destroyed normally.
    NewElements(g, n);
    for (uint32_t i = 0; i < n; i++)
    {
        MDF_tdst_GizmoPendulumElement& e = g->dst_Elements[i];
        e.ul_Index = LOA_Cursor_Long(cursor);
        LOA_Cursor_Matrix(cursor, &e.st_Rest);
        if (!MDF_Pendulum_Load(&e.st_Pendulum, cursor))
            return MDF_RefuseBlock(cursor);
    }
    return before - LOA_Cursor_Left(cursor);
}

// Puts the gizmos back to their loaded rest matrices before measuring them, so rest length and
// axis come from the rest pose and not from a swing in progress.
void MDF_GizmoPendulum_Reinit(MDF_tdst_Modifier* modifier)
{
    auto* g = static_cast<MDF_tdst_GizmoPendulum*>(modifier->p_Data);
    OBJ_tdst_GameObject* o = modifier->pst_Owner;
    const MATH_tdst_Matrix* gm = OBJ_pst_GetGlobalMatrix(o);
    for (uint32_t i = 0; i < g->ul_NumElements; i++)
    {
        MDF_tdst_GizmoPendulumElement& e = g->dst_Elements[i];
        MATH_tdst_Matrix* a = AddMatrix(o, e.ul_Index);
        if (!a)
            continue;
        *a = e.st_Rest;
        MATH_tdst_Matrix wg;
        // Local times parent gives the world matrix. MDF_Pendulum_Init needs the world matrix for
        // the axis and the local one for the bob, with the owner acting as father.
        MATH_MulMatrix(&wg, a, gm);
        MDF_Pendulum_Init(&e.st_Pendulum, &wg, a, gm);
    }
}

void MDF_GizmoPendulum_Apply(MDF_tdst_Modifier* modifier, void*)
{
    auto* g = static_cast<MDF_tdst_GizmoPendulum*>(modifier->p_Data);
    OBJ_tdst_GameObject* o = modifier->pst_Owner;
    if (MDF_b_Paused(modifier) || !g || !o)
        return;
    const MATH_tdst_Matrix* gm = OBJ_pst_GetGlobalMatrix(o);
    MATH_tdst_Matrix gi;
    // One inverse serves all elements, because stepping them changes the additional matrices and
    // not the owner's global matrix.
    MATH_InvertMatrix(&gi, gm);
    for (uint32_t i = 0; i < g->ul_NumElements; i++)
    {
        MDF_tdst_GizmoPendulumElement& e = g->dst_Elements[i];
        MATH_tdst_Matrix* a = AddMatrix(o, e.ul_Index);
        if (!a)
            continue;
        MATH_tdst_Matrix wg;
        // Starting from the current placement matters when the frame has no time: the step then
        // leaves wg untouched, and the conversion below gives back the same local matrix.
        MATH_MulMatrix(&wg, a, gm);
        MDF_Pendulum_Step(&e.st_Pendulum, &wg, &e.st_Rest, gm, o, nullptr, 0);
        // The step works in world space, while the additional matrix is relative to the owner,
        // hence the inverse.
        MATH_MulMatrix(a, &wg, &gi);
    }
}

// Bump sway.

void MDF_BumpSway_Create(OBJ_tdst_GameObject*, MDF_tdst_Modifier* modifier, const void* source)
{
    modifier->ul_Flags = MDF_C_Flag_DisplayPass;
    MDF_tdst_BumpSway d{};
    d.f_RangeSquared = 1.0f;
    d.f_PushFactor = 2.0f;
    d.f_VerticalPush = -8.0f;
    d.ul_Sound = 0xFFFFFFFFu;
    // Compared with the squared length of a push, so 225 means a push of length 15.
    d.f_SoundThreshold = 225.0f;
    auto* b = MDF_NewData<MDF_tdst_BumpSway>(source, d);
    // With a source, the block copy brings over the source's element pointer. It is dropped here
    // and replaced by copies, so that destroying one block leaves the other intact.
    b->dst_Elements = nullptr;
    b->ul_NumElements = 0;
    CopyBlockElements(b, source);
    modifier->p_Data = b;
}

void MDF_BumpSway_Destroy(MDF_tdst_Modifier* modifier)
{
    DestroyBlock<MDF_tdst_BumpSway>(modifier);
}

// Fills st_M0 and st_M2 but not st_M1, which MDF_BumpSway_Reinit derives, so Reinit has to run
// after a load and before Apply. Versions 0 and 1 carry no sound fields and keep those already in
// the block.
uint32_t MDF_BumpSway_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* cursor)
{
    auto* b = static_cast<MDF_tdst_BumpSway*>(modifier->p_Data);
    const uint32_t before = LOA_Cursor_Left(cursor);
    const uint32_t version = LOA_Cursor_Long(cursor);
    if (version > 2)
        return before - LOA_Cursor_Left(cursor);
    if (version == 2)
    {
        b->ul_Sound = LOA_Cursor_Long(cursor);
        b->f_SoundThreshold = LOA_Cursor_Float(cursor);
    }
    b->f_RangeSquared = LOA_Cursor_Float(cursor);
    b->f_PushFactor = LOA_Cursor_Float(cursor);
    b->f_VerticalPush = LOA_Cursor_Float(cursor);
    const uint32_t n = LOA_Cursor_Long(cursor);
    // Two matrices of 68 bytes and a pendulum head of 32 make at least 168 bytes per element. The
    // product is 64-bit, so a huge count cannot wrap around and pass.
    if (!LOA_Cursor_Has(cursor, (68ull * 2 + 32ull) * n))
        return 0;
    NewElements(b, n);
    for (uint32_t i = 0; i < n; i++)
    {
        MDF_tdst_BumpSwayElement& e = b->dst_Elements[i];
        LOA_Cursor_Matrix(cursor, &e.st_M0);
        LOA_Cursor_Matrix(cursor, &e.st_M2);
        if (!MDF_Pendulum_Load(&e.st_Pendulum, cursor))
            return MDF_RefuseBlock(cursor);
    }
    return before - LOA_Cursor_Left(cursor);
}

void MDF_BumpSway_Reinit(MDF_tdst_Modifier* modifier)
{
    auto* b = static_cast<MDF_tdst_BumpSway*>(modifier->p_Data);
    for (uint32_t i = 0; i < b->ul_NumElements; i++)
    {
        MDF_tdst_BumpSwayElement& e = b->dst_Elements[i];
        // The swing starts at the rest orientation; the world matrix is then st_M1 times the pivot
        // matrix.
        e.st_M1 = e.st_M0;
        MATH_tdst_Matrix wg;
        MATH_MulMatrix(&wg, &e.st_M1, &e.st_M2);
        MDF_Pendulum_Init(&e.st_Pendulum, &wg, &e.st_M1, &e.st_M2);
    }
    // A play handle of -1 marks a slot as free. Zeroed slots do not count as free, so this reset
    // is what makes them available to MDF_BumpSway_StartSound.
    for (MDF_tdst_BumpSwaySlot& s : b->ast_Slots)
        s = {nullptr, -1};
}

// Not a plain query: away from camera and hero it also stops the element's velocity. Apply uses
// the result to choose between a full step, a quiet return and no step at all.
int32_t MDF_BumpSway_Activity(MDF_tdst_BumpSwayElement* e)
{
    const MATH_tdst_Vector& at = e->st_M2.st_T;
    const DISP_tdst_DisplayData* d = DISP_gpst_Current;
    if (d && Distance2(d->st_Camera.st_Matrix.st_T, at) < 64.0f)
        return 1;
    const OBJ_tdst_GameObject* hero = AI_gapst_MainActors[0];
    // Without a hero its distance counts as 0.
    if (!hero || Distance2(OBJ_pst_GetGlobalMatrix(hero)->st_T, at) < 9.0f)
        return 1;
    const float c = Cosine(*e);
    // A cosine of 0.99 is about 8 degrees from rest. That is close enough to freeze the element
    // where it stands.
    if (c >= 0.99f)
    {
        e->st_Pendulum.st_Velocity = V(0.0f, 0.0f, 0.0f);
        return 0;
    }
    // Within about 15 degrees the velocity is cleared on each call, so the bob creeps back under
    // the force of a single frame instead of swinging through rest.
    if (c > 0.965f)
        e->st_Pendulum.st_Velocity = V(0.0f, 0.0f, 0.0f);
    return 2;
}

// A pusher that already holds a slot starts nothing, which keeps the sound from restarting on each
// frame of contact. Otherwise the last free slot is taken: with 0 and 2 free, it is 2. With all
// three busy the push stays silent.
void MDF_BumpSway_StartSound(MDF_tdst_BumpSway* b, OBJ_tdst_GameObject* pusher)
{
    int32_t free = -1;
    for (uint32_t i = 0; i < MDF_C_BumpSway_Slots; i++)
    {
        if (b->ast_Slots[i].pst_Object == pusher)
            return;
        if (b->ast_Slots[i].l_Play == -1)
            free = static_cast<int32_t>(i);
    }
    if (free < 0)
        return;
    b->ast_Slots[free].l_Play = SOUND_PlayEventEx(1, pusher, 2, b->ul_Sound, 0);
    b->ast_Slots[free].pst_Object = pusher;
}

// Uses the owner's global matrix as scratch space: every element writes its placement there and
// draws the owner. The matrix and the draw mask are restored at the end, so a return added in
// between would leave both altered.
void MDF_BumpSway_Apply(MDF_tdst_Modifier* modifier, void*)
{
    auto* b = static_cast<MDF_tdst_BumpSway*>(modifier->p_Data);
    OBJ_tdst_GameObject* o = modifier->pst_Owner;
    VIS_tdst_Visual* visual = o ? OBJ_pst_GetVisual(o) : nullptr;
    if (MDF_b_Paused(modifier) || !b || !visual)
        return;
    visual->ul_DrawMask |= c_ul_VisualSwayDraw;
    MATH_tdst_Matrix* g = OBJ_pst_GetGlobalMatrix(o);
    const MATH_tdst_Matrix kept = *g;
    // Slots whose sound has ended are released first, so the same object can be heard again this
    // frame.
    if (b->ul_Sound != 0xFFFFFFFFu)
        for (MDF_tdst_BumpSwaySlot& s : b->ast_Slots)
            if (s.l_Play != -1 && !SOUND_IsPlaying(s.l_Play))
                s = {nullptr, -1};
    const COL_tdst_ObjectCollision* col = o->pst_Extended ? o->pst_Extended->pst_Col.Get() : nullptr;
    const COL_tdst_OverlapList* overlap = col ? col->pst_Overlap.Get() : nullptr;
    const uint32_t nbCandidates =
        overlap && overlap->ppst_Objects
            ? (overlap->ul_Count < COL_C_OverlapCapacity ? overlap->ul_Count : COL_C_OverlapCapacity)
            : 0;
    for (uint32_t i = 0; i < b->ul_NumElements; i++)
    {
        MDF_tdst_BumpSwayElement& e = b->dst_Elements[i];
        MATH_tdst_Vector scale;
        MATH_GetScale(&scale, &e.st_M2);
        // The scale is set aside so that the products and inverses below work on an unscaled
        // pivot. It is put back before drawing.
        e.st_M2.ul_Type &= ~MATH_Cul_Scale;
        MATH_tdst_Matrix wc, ri;
        MATH_MulMatrix(&wc, &e.st_M1, &e.st_M2);
        MATH_InvertMatrix(&ri, &e.st_M0);
        const int32_t activity = MDF_BumpSway_Activity(&e);
        if (activity != 0)
        {
            MATH_tdst_Matrix m2i;
            MATH_InvertMatrix(&m2i, &e.st_M2);
            MATH_tdst_Vector push = V(0.0f, 0.0f, 0.0f);
            // Candidates are looked at for activity 1 alone; an element swinging back far from
            // view gets a zero push.
            for (uint32_t c = 0; activity == 1 && c < nbCandidates; c++)
            {
                const uint32_t raw = overlap->ppst_Objects.Get()[c].Raw();
                if (TAB_IsFreeOrEmpty(raw))
                    continue;
                OBJ_tdst_GameObject* v = host::FromAddr32<OBJ_tdst_GameObject>(raw);
                const DYN_tdst_Dyna* dyna = (v->ul_IdentityFlags & OBJ_C_IdentityFlag_Dyna) && v->pst_Base
                                                ? v->pst_Base->pst_Dyna.Get()
                                                : nullptr;
                // The distance is taken from the bob's world position, not from the pivot, so the
                // range travels with the swing.
                if (v == o || !dyna || Distance2(wc.st_T, OBJ_pst_GetGlobalMatrix(v)->st_T) >= b->f_RangeSquared)
                    continue;
                // Momentum times inverse mass is the object's velocity. With the default factors,
                // a speed of 7 along x gives (14, 0, -8), squared length 260, above 225 and heard;
                // a speed of 5 gives 164 and stays silent.
                MATH_tdst_Vector one = Mul(Mul(dyna->st_Momentum, dyna->f_InvMass), b->f_PushFactor);
                one.z += b->f_VerticalPush;
                // Pushes add up, the vertical part included: two objects in range press down
                // twice.
                push = Add(push, one);
                if (b->ul_Sound != 0xFFFFFFFFu && Dot(one, one) > b->f_SoundThreshold)
                    MDF_BumpSway_StartSound(b, v);
            }
            MDF_Pendulum_Step(&e.st_Pendulum, &wc, &e.st_M0, &e.st_M2, o, &push, activity == 2);
            // Stores the stepped orientation relative to the pivot again, ready for the next
            // frame.
            MATH_MulMatrix(&e.st_M1, &wc, &m2i);
        }
        // Inverse rest times current gives just the swing. At rest st_M1 equals st_M0, they
        // cancel, and the owner is drawn exactly in the pivot's orientation.
        MATH_MulMatrix(g, &ri, &wc);
        // The owner is placed at the pivot itself; the bob's position serves the simulation and is
        // not drawn.
        g->st_T = e.st_M2.st_T;
        g->ul_Type |= MATH_Cul_Translation;
        MATH_SetScale(&e.st_M2, &scale);
        MATH_SetScale(g, &scale);
        DISP_DrawObject(o);
    }
    visual->ul_DrawMask &= ~c_ul_VisualSwayDraw;
    *g = kept;
}
