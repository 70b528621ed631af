// Vertex springs: the block, the node step, contacts and the points that
// follow the nodes.
#include "MDFvsprings.h"

#include <cstring>

#include "COLload.h"
#include "COLlineevt.h"
#include "COLreport.h"
#include "COLstruct.h"
#include "CVCRManager.h"
#include "GEOstruct.h"
#include "LOAcursor.h"
#include "MDFdeform.h"
#include "MDFarrays.h"
#include "MDFprivate.h"
#include "MDFvec.h"
#include "MDFwind.h"
#include "Math/MATHmatrix.h"
#include "OBJstruct.h"
#include "SOUNDbinding.h"
#include "WORstruct.h"
#include "base/memory/Allocator.h"

using namespace mdfv;

namespace
{
// Simulates a row of nodes with fixed ends that sags under a base force, wind and the objects on
// it, and bends the drawn and collision geometry to match. Apply integrates, restores the link
// lengths and handles contacts, then turns node positions into displacements that the bound points
// follow. Forces from contacts wait in the node array until the next Integrate, which uses and
// clears them for the inner nodes. Reinit has to run before the first Apply, since it sets the
// time step and puts the nodes at rest. During a rewind the nodes are not stepped, but the
// geometry still follows them.
constexpr float c_f_TargetDt = 0.033333335f;
constexpr uint32_t c_ul_ContactNeeds = COL_C_Report_Ground;
// One of these bits is enough to rule a report out, even when the ground bit is set.
constexpr uint32_t c_ul_ContactRefuses = 0x80043000u;
constexpr uint16_t c_uw_OnSprings = 0x4;

MDF_tdst_VertexSprings* Data(MDF_tdst_Modifier* modifier)
{
    return static_cast<MDF_tdst_VertexSprings*>(modifier->p_Data);
}

// Pointers and counts are cleared together, so loops over the nodes or bindings do nothing
// afterwards and a second call frees nothing.
void FreeArrays(MDF_tdst_VertexSprings* s)
{
    void* const arrays[] = {s->dst_RestPos, s->dst_Pos,           s->dst_OldPos,    s->dst_Disp,
                            s->dst_Force,   s->dst_VertexBinding, s->dst_CobBinding};
    for (void* p : arrays)
        if (p)
            nok::Free(p);
    s->dst_RestPos = s->dst_Pos = s->dst_OldPos = s->dst_Disp = s->dst_Force = nullptr;
    s->dst_VertexBinding = s->dst_CobBinding = nullptr;
    s->ul_NumNodes = s->ul_NumVertexBindings = s->ul_NumCobBindings = 0;
}

// The row runs along X or Y of the owner's space. Across reads the same flag, so the two have to
// agree on the axis.
float AlongAxis(const MDF_tdst_VertexSprings* s, const MATH_tdst_Vector& v)
{
    return (s->ul_Flags & MDF_C_VertexSprings_AlongY) ? v.y : v.x;
}

// Drops the component along the node axis.
MATH_tdst_Vector Across(const MDF_tdst_VertexSprings* s, MATH_tdst_Vector v)
{
    if (s->ul_Flags & MDF_C_VertexSprings_AlongY)
        v.y = 0.0f;
    else
        v.x = 0.0f;
    return v;
}

// The displacement at a binding; a binding on the last node takes that
// node's displacement, one past the row moves nothing.
bool BindingDisplacement(const MDF_tdst_VertexSprings* s, const MDF_tdst_SpringBinding& b, MATH_tdst_Vector* out)
{
    // Between two nodes the displacement is blended by f_T: -1 at node k and -3 at the next with
    // f_T 0.25 give -1.5.
    const uint32_t k = b.uc_Node;
    if (k >= s->ul_NumNodes)
        return false;
    if (k + 1 >= s->ul_NumNodes)
    {
        *out = s->dst_Disp[k];
        return true;
    }
    *out = Add(s->dst_Disp[k], Mul(Sub(s->dst_Disp[k + 1], s->dst_Disp[k]), b.f_T));
    return true;
}

bool ReadBindings(LOA_tdst_Cursor* cursor, uint32_t* count, MDF_tdst_SpringBinding** out)
{
    const uint32_t n = LOA_Cursor_Long(cursor);
    // A binding takes 5 bytes, one for the node and four for the float. The 64-bit product cannot
    // wrap for a huge count, and the test comes before the allocation. On failure the caller's
    // count and pointer are untouched.
    if (!LOA_Cursor_Has(cursor, 5ull * n))
        return false;
    *count = n;
    *out = MDF_NewArray<MDF_tdst_SpringBinding>(n);
    for (uint32_t i = 0; i < n; i++)
    {
        (*out)[i].uc_Node = LOA_Cursor_Char(cursor);
        (*out)[i].f_T = LOA_Cursor_Float(cursor);
    }
    return true;
}

void Integrate(MDF_tdst_VertexSprings* s, OBJ_tdst_GameObject* owner)
{
    // Wind is added only when the owner has extended data and the lookup reports some; w is not
    // read otherwise.
    MATH_tdst_Vector f = s->st_BaseForce, w;
    if (owner->pst_Extended &&
        MDF_WindSources_GetWind(MDF_WindSources_GetTable(), owner, owner->pst_Extended->pst_WindSlot.Get(), &w))
        f = Add(Mul(w, s->f_WindFactor), s->st_BaseForce);
    const float h2 = s->f_Dt * s->f_Dt;
    // The first and last nodes are left out and so hold the row up; force added to them has no
    // effect. Writing i + 1 < n also keeps an empty row from wrapping below zero.
    for (uint32_t i = 1; i + 1 < s->ul_NumNodes; i++)
    {
        const MATH_tdst_Vector a = Mul(Add(s->dst_Force[i], f), h2);
        const MATH_tdst_Vector p = s->dst_Pos[i];
        // With z -1, old z -0.9, total force -90 and a step of 1/30 the result is -2 + 0.9 - 0.1 =
        // -1.2.
        s->dst_Pos[i] = Add(Sub(Mul(p, 2.0f), s->dst_OldPos[i]), a);
        s->dst_OldPos[i] = p;
        s->dst_Force[i] = V(0.0f, 0.0f, 0.0f);
    }
}

// Brings neighbouring nodes back to the rest length in three passes, since mending one link
// stretches or squeezes the next. Each correction is used at once by the link after it.
void Constrain(MDF_tdst_VertexSprings* s)
{
    const uint32_t n = s->ul_NumNodes;
    if (n < 2)
        return;
    MATH_tdst_Vector* p = s->dst_Pos;
    for (int pass = 0; pass < 3; pass++)
        for (uint32_t i = 0; i + 1 < n; i++)
        {
            const MATH_tdst_Vector d = Sub(p[i + 1], p[i]);
            const float l2 = Dot(d, d);
            // Nodes at the same place give no direction to push in, and the divisions below need a
            // length above zero.
            if (!(l2 > 0.0f))
                continue;
            const float len = std::sqrt(l2);
            const bool firstFixed = i == 0, lastFixed = i + 2 == n;
            // A row of two nodes has both ends fixed, so nothing may move.
            if (firstFixed && lastFixed)
                continue;
            if (firstFixed)
                p[1] = Sub(p[1], Mul(d, (len - s->f_RestLength) / len));
            else if (lastFixed)
                p[i] = Add(p[i], Mul(d, (len - s->f_RestLength) / len));
            else
            {
                // Both nodes are free and share the error. With rest length 1 and a gap of 1.5, c
                // is 1/6 and each node moves 0.25, which leaves a gap of 1.
                const float c = (len - s->f_RestLength) * 0.5f / len;
                p[i] = Add(p[i], Mul(d, c));
                p[i + 1] = Sub(p[i + 1], Mul(d, c));
            }
        }
}

// Only compares pointers with the list of the last step and does not look into the objects.
bool WasContact(const MDF_tdst_VertexSprings* s, const OBJ_tdst_GameObject* o)
{
    for (uint32_t i = 0; i < s->ul_NumOldContacts; i++)
        if (s->apst_OldContacts[i] == o)
            return true;
    return false;
}

// Gathers the objects on the row, presses the nodes down under them and carries them along with
// the row. Objects added through AddContact since the last step are handled together with those
// from the collision reports.
void Contacts(MDF_tdst_VertexSprings* s, OBJ_tdst_GameObject* owner)
{
    const WOR_tdst_World* world = owner->pst_World;
    const COL_tdst_Report* reports = world ? COL_pst_Reports(world) : nullptr;
    const uint32_t nb = reports ? world->st_Collision.ul_NbReports : 0;
    for (uint32_t i = 0; i < nb && i < static_cast<uint32_t>(COL_C_MaxReports); i++)
    {
        const COL_tdst_Report& r = reports[i];
        if (!(r.ul_Flags & c_ul_ContactNeeds) || (r.ul_Flags & c_ul_ContactRefuses))
            continue;
        // The owner can stand on either side of a report; the other side is the contact.
        if (r.pst_A.Get() == owner && r.pst_B)
            MDF_VertexSprings_AddContact(s, r.pst_B);
        else if (r.pst_B.Get() == owner && r.pst_A)
            MDF_VertexSprings_AddContact(s, r.pst_A);
    }
    const MATH_tdst_Matrix* g = OBJ_pst_GetGlobalMatrix(owner);
    MATH_tdst_Matrix inv;
    MATH_InvertMatrix(&inv, g);
    for (uint32_t c = 0; c < s->ul_NumContacts; c++)
    {
        OBJ_tdst_GameObject* o = s->apst_Contacts[c];
        MATH_tdst_Matrix* m = OBJ_pst_GetGlobalMatrix(o);
        MATH_tdst_Vector local;
        MATH_TransformPoint(&local, &inv, &m->st_T);
        uint32_t k;
        float t;
        MDF_VertexSprings_FindSegment(s, &local, &k, &t);
        // FindSegment gives the node count for a point off the row. Otherwise k + 1 is a valid
        // node.
        if (k >= s->ul_NumNodes)
            continue;
        // The load is split by nearness: a force of 60 at t 0.25 puts 45 on node k and 15 on the
        // next. It acts in the next Integrate, as this step's has already run.
        s->dst_Force[k].z -= (1.0f - t) * s->f_ContactForce;
        s->dst_Force[k + 1].z -= t * s->f_ContactForce;
        const MATH_tdst_Vector v0 = Sub(s->dst_Pos[k], s->dst_OldPos[k]);
        const MATH_tdst_Vector v1 = Sub(s->dst_Pos[k + 1], s->dst_OldPos[k + 1]);
        // The contact gets the blended motion of its two nodes in this step, without the part
        // along the row, so it is not pushed towards an end. The move is in the owner's space and
        // has to be turned to global before it is added.
        MATH_tdst_Vector move = Across(s, Add(v0, Mul(Sub(v1, v0), t)));
        MATH_TransformVector(&move, g, &move);
        m->st_T = Add(m->st_T, move);
        const COL_tdst_ObjectCollision* col = o->pst_Extended ? o->pst_Extended->pst_Col.Get() : nullptr;
        const COL_tdst_DetectionZoneSet* zones = col ? col->pst_Zones.Get() : nullptr;
        // The previous position moves too, so the carry does not show up as a difference between
        // it and the current one.
        if (zones && zones->pst_PreviousMatrix)
            zones->pst_PreviousMatrix->st_T = m->st_T;
        // The sound plays on arrival only; an object that was in the last step's list stays
        // silent.
        if (!WasContact(s, o))
            SOUND_PlayEventEx(1, owner, 2, MDF_C_VertexSprings_StepSound, 0);
    }
    s->ul_NumOldContacts = s->ul_NumContacts;
    std::memcpy(s->apst_OldContacts, s->apst_Contacts, sizeof s->apst_Contacts);
    // The list is gathered afresh for each step, so an object that is not reported or added again
    // drops out.
    s->ul_NumContacts = 0;
}

// Only the first cob of the collision map follows the row. A gap anywhere on the way to it gives
// null, and Apply then skips FollowCob.
COL_tdst_Cob* FirstCob(const OBJ_tdst_GameObject* owner)
{
    if (!(owner->ul_IdentityFlags & OBJ_C_IdentityFlag_ColMap) || !owner->pst_Extended || !owner->pst_Extended->pst_Col)
        return nullptr;
    const COL_tdst_ColMap* map = owner->pst_Extended->pst_Col->pst_ColMap.Get();
    return map && map->uc_NbCobs && map->ppst_Cobs ? map->ppst_Cobs.Get()[0].Get() : nullptr;
}

void FollowCob(const MDF_tdst_VertexSprings* s, COL_tdst_Cob* cob)
{
    if (COL_tdst_TriangleMesh* mesh = COL_pst_GetMesh(cob); mesh && s->ul_NumCobBindings)
    {
        // The displacement is added to the saved points, not the current ones, so it does not pile
        // up from pass to pass.
        if (!mesh->pst_SavedPoints)
            COL_Mesh_SaveOriginalPoints(cob);
        const MATH_tdst_Vector* saved = mesh->pst_SavedPoints.Get();
        MATH_tdst_Vector* pts = mesh->pst_Points.Get();
        // Binding i belongs to point i, so the shorter of the two lists sets the range.
        const uint32_t n = s->ul_NumCobBindings < mesh->ul_NbPoints ? s->ul_NumCobBindings : mesh->ul_NbPoints;
        MATH_tdst_Vector d;
        for (uint32_t i = 0; saved && pts && i < n; i++)
            if (BindingDisplacement(s, s->dst_CobBinding[i], &d))
                pts[i] = Add(saved[i], d);
    }
    const COL_tdst_LineEvtList* lines = cob->pst_LineEvts.Get();
    for (uint32_t i = 0; lines && lines->ppst_Events && i < lines->ul_Count; i++)
    {
        // Only edges that keep their rest ends can follow from them.
        auto* e = dynamic_cast<COL_LineEvtTurnableSegment*>(lines->ppst_Events.Get()[i].Get());
        if (!e)
            continue;
        const MATH_tdst_Vector* rest[2] = {&e->st_RestEnd0, &e->st_RestEnd1};
        MATH_tdst_Vector* end[2] = {&e->st_End0, &e->st_End1};
        for (int j = 0; j < 2; j++)
        {
            uint32_t k;
            float t;
            // Edge ends have no stored bindings, so their segment is searched for in each pass
            // from the rest position. An end off the row is not written.
            MDF_VertexSprings_FindSegment(s, rest[j], &k, &t);
            if (k < s->ul_NumNodes)
                *end[j] = Add(*rest[j], Add(s->dst_Disp[k], Mul(Sub(s->dst_Disp[k + 1], s->dst_Disp[k]), t)));
        }
    }
}
} // namespace

void MDF_VertexSprings_Create(OBJ_tdst_GameObject*, MDF_tdst_Modifier* modifier, const void* source)
{
    auto* s = MDF_NewData<MDF_tdst_VertexSprings>(source, {});
    modifier->p_Data = s;
    modifier->ul_Flags = 0;
    if (source)
    {
        // The copy owns its arrays.
        const uint32_t n = s->ul_NumNodes;
        // After the plain copy both blocks point to the same arrays. Without these duplicates,
        // destroying one would free the arrays the other still uses.
        s->dst_RestPos = MDF_CopyArray(s->dst_RestPos, n);
        s->dst_Pos = MDF_CopyArray(s->dst_Pos, n);
        s->dst_OldPos = MDF_CopyArray(s->dst_OldPos, n);
        s->dst_Disp = MDF_CopyArray(s->dst_Disp, n);
        s->dst_Force = MDF_CopyArray(s->dst_Force, n);
        s->dst_VertexBinding = MDF_CopyArray(s->dst_VertexBinding, s->ul_NumVertexBindings);
        s->dst_CobBinding = MDF_CopyArray(s->dst_CobBinding, s->ul_NumCobBindings);
    }
    s->ul_Flags = MDF_C_VertexSprings_AlongY;
    s->st_BaseForce = V(0.0f, 0.0f, -25.0f);
    s->f_RestLength = 0.0f;
    s->f_ContactForce = 60.0f;
    s->f_WindFactor = 20.0f;
}

void MDF_VertexSprings_Destroy(MDF_tdst_Modifier* modifier)
{
    // The arrays go first, because their pointers are kept in the block itself.
    if (MDF_tdst_VertexSprings* s = Data(modifier))
        FreeArrays(s);
    MDF_FreeDataAndClear(modifier);
}

// Returns the bytes read. A first value other than 0 ends the read there and keeps the block as it
// was; too little data gives no nodes.
uint32_t MDF_VertexSprings_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* cursor)
{
    MDF_tdst_VertexSprings* s = Data(modifier);
    const uint32_t before = LOA_Cursor_Left(cursor);
    if (LOA_Cursor_Long(cursor) != 0)
        return before - LOA_Cursor_Left(cursor);
    // Lets a block that already has arrays, such as a copy, be loaded without leaking them.
    FreeArrays(s);
    s->ul_Flags = LOA_Cursor_Long(cursor);
    const uint32_t n = LOA_Cursor_Long(cursor);
    s->f_RestLength = LOA_Cursor_Float(cursor);
    s->f_ContactForce = LOA_Cursor_Float(cursor);
    s->f_WindFactor = LOA_Cursor_Float(cursor);
    LOA_Cursor_Vector(cursor, &s->st_BaseForce);
    // A node is three floats, 12 bytes. The count is stored only after this test, so a refused
    // load leaves it at zero.
    if (!LOA_Cursor_Has(cursor, 12ull * n))
        return 0;
    s->ul_NumNodes = n;
    s->dst_RestPos = MDF_NewArray<MATH_tdst_Vector>(n);
    s->dst_Pos = MDF_NewArray<MATH_tdst_Vector>(n);
    s->dst_OldPos = MDF_NewArray<MATH_tdst_Vector>(n);
    s->dst_Disp = MDF_NewArray<MATH_tdst_Vector>(n);
    s->dst_Force = MDF_NewArray<MATH_tdst_Vector>(n);
    for (uint32_t i = 0; i < n; i++)
    {
        LOA_Cursor_Vector(cursor, &s->dst_RestPos[i]);
        // Equal current and old positions mean the nodes start without speed.
        s->dst_Pos[i] = s->dst_OldPos[i] = s->dst_RestPos[i];
    }
    LOA_Cursor_Long(cursor, LOA_ReadFlag_EditorOnly);
    if (!ReadBindings(cursor, &s->ul_NumVertexBindings, &s->dst_VertexBinding) ||
        !ReadBindings(cursor, &s->ul_NumCobBindings, &s->dst_CobBinding))
    {
        FreeArrays(s);
        return MDF_RefuseBlock(cursor);
    }
    return before - LOA_Cursor_Left(cursor);
}

void MDF_VertexSprings_Reinit(MDF_tdst_Modifier* modifier)
{
    MDF_tdst_VertexSprings* s = Data(modifier);
    for (uint32_t i = 0; i < s->ul_NumNodes; i++)
        s->dst_Pos[i] = s->dst_OldPos[i] = s->dst_RestPos[i];
    s->ul_NumContacts = 0;
    // Apply reads both of these, and neither Create nor Load gives them a value of its own.
    s->f_DtSmoothing = 0.05f;
    s->f_Dt = c_f_TargetDt;
    s->ul_Flags &= ~MDF_C_VertexSprings_Rewound;
    if (OBJ_tdst_GameObject* o = modifier->pst_Owner; o && o->pst_Extended)
    {
        o->pst_Extended->uw_FlagsA |= c_uw_OnSprings;
        o->pst_Extended->uw_FlagsAInit |= c_uw_OnSprings;
    }
}

void MDF_VertexSprings_Apply(MDF_tdst_Modifier* modifier, void* geometry)
{
    MDF_tdst_VertexSprings* s = Data(modifier);
    OBJ_tdst_GameObject* owner = modifier->pst_Owner;
    auto* g = static_cast<GEO_tdst_Object*>(geometry);
    if (MDF_b_Paused(modifier) || !s || !owner)
        return;
    // Moves the step towards 1/30 s by the smoothing share: 0.05 would become 0.0475 + 0.00167 =
    // 0.04917. The frame time is not used, so after Reinit the step stays at about 1/30.
    s->f_Dt = (1.0f - s->f_DtSmoothing) * s->f_Dt + s->f_DtSmoothing * c_f_TargetDt;
    const bool rewinding = CVCRManager::IsRewinding();
    if (rewinding)
        s->ul_Flags |= MDF_C_VertexSprings_Rewound;
    COL_tdst_Cob* cob = FirstCob(owner);
    MATH_tdst_Vector* points = MDF_WorkPoints(g);
    if (!rewinding)
    {
        Integrate(s, owner);
        Constrain(s);
        Contacts(s, owner);
    }
    // Has to come after the step and before the points and the cob, which both read these
    // displacements.
    for (uint32_t i = 0; i < s->ul_NumNodes; i++)
        s->dst_Disp[i] = Across(s, Sub(s->dst_Pos[i], s->dst_RestPos[i]));
    const uint32_t nbPoints = points ? static_cast<uint32_t>(g->l_NbPoints) : 0;
    MATH_tdst_Vector d;
    for (uint32_t i = 0; i < nbPoints && i < s->ul_NumVertexBindings; i++)
        if (BindingDisplacement(s, s->dst_VertexBinding[i], &d))
            points[i] = Add(points[i], d);
    if (cob)
        FollowCob(s, cob);
    if (rewinding)
    {
        // Drops the speed while rewinding, so the nodes do not shoot off when the step resumes.
        for (uint32_t i = 0; i < s->ul_NumNodes; i++)
            s->dst_OldPos[i] = s->dst_Pos[i];
        return;
    }
    // Reached in the first pass after a rewind. Swapping current and old positions reverses the
    // speed: a node that went from 0 to -0.1 is put back at 0 and heads for 0.1 before forces.
    if (s->ul_Flags & MDF_C_VertexSprings_Rewound)
    {
        s->ul_Flags &= ~MDF_C_VertexSprings_Rewound;
        for (uint32_t i = 0; i < s->ul_NumNodes; i++)
        {
            const MATH_tdst_Vector p = s->dst_Pos[i];
            s->dst_Pos[i] = s->dst_OldPos[i];
            s->dst_OldPos[i] = p;
        }
    }
}

MDF_tdst_VertexSprings* MDF_GetVertexSpringsData(OBJ_tdst_GameObject* object)
{
    if (!object || !(object->ul_IdentityFlags & OBJ_C_IdentityFlag_ExtendedObject) || !object->pst_Extended)
        return nullptr;
    MDF_tdst_Modifier* m = MDF_FindModifier(object, 29, MDF_C_Find_ByOrdinal, 0);
    return m ? Data(m) : nullptr;
}

// An object is listed once however often it is reported, so its force and carry count once a step.
// When the list is full, further objects are left out.
void MDF_VertexSprings_AddContact(MDF_tdst_VertexSprings* s, OBJ_tdst_GameObject* object)
{
    for (uint32_t i = 0; i < s->ul_NumContacts; i++)
        if (s->apst_Contacts[i] == object)
            return;
    if (s->ul_NumContacts < MDF_C_VertexSprings_MaxContacts)
        s->apst_Contacts[s->ul_NumContacts++] = object;
}

// Finds the nodes on either side of the point and the fraction t between them. k is the node count
// when the point is off the row, and a point exactly on an end node counts as off. The nodes have
// to be in rising order along the axis.
void MDF_VertexSprings_FindSegment(const MDF_tdst_VertexSprings* s, const MATH_tdst_Vector* point, uint32_t* k,
                                   float* t)
{
    const uint32_t n = s->ul_NumNodes;
    *k = n;
    *t = 0.0f;
    if (n < 2)
        return;
    const float c = AlongAxis(s, *point);
    if (!(c > AlongAxis(s, s->dst_Pos[0]) && c < AlongAxis(s, s->dst_Pos[n - 1])))
        return;
    uint32_t lo = 0, hi = n - 1;
    // Node lo stays at or before the point and node hi after it. For nodes at 0, 1, 2, 3 and a
    // point at 2.25, lo goes 0, 1, 2, and the result is k 2, t 0.25.
    while (hi - lo > 1)
    {
        const uint32_t mid = (lo + hi) / 2;
        if (AlongAxis(s, s->dst_Pos[mid]) <= c)
            lo = mid;
        else
            hi = mid;
    }
    const float a = AlongAxis(s, s->dst_Pos[lo]), b = AlongAxis(s, s->dst_Pos[lo + 1]);
    *k = lo;
    *t = b > a ? (c - a) / (b - a) : 0.0f;
}
