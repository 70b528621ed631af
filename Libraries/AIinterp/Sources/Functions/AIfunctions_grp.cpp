// Object groups handled as one, the sector registry scripts build from
// chosen objects, and the culling of whatever cannot be seen through windows.
#include "AIfunctions_grp.h"

#include "AIfunctions.h"
#include "AIfunctions_eval.h"
#include "AIfunctions_list.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_objhier.h"
#include "AImain.h"
#include "AIobject.h"
#include "AIstruct.h"
#include "ANImain.h"
#include "ANIskeleton.h"
#include "ANIstruct.h"
#include "COLbvtest.h"
#include "DISdata.h"
#include "GOBJtypes.h"
#include "Math/MATHmatrix.h"
#include "Math/MATHvector.h"
#include "OBJgameobject.h"
#include "OBJstruct.h"
#include "PRT/PRT.h"
#include "VIEWcamera.h"
#include "WORdisplay.h"
#include "VISstruct.h"
#include "WORfrustum.h"
#include "WORlists.h"
#include "WORskeleton.h"
#include "WORstruct.h"

#include <cmath>
#include <cstring>
#include <vector>

// Keeps a registry of up to 50 sectors, each an owner object with a list of up to 100 members, and
// sets or clears the culled bit on groups and sector members. Membership is stored twice, as a
// list entry here and as a sector and slot in the object's extended record, and the two must
// change together. Scripts add owners, AI_SortIntoSector then places objects, and the window
// culling takes its candidates from a group and optionally one sector. Lists are kept dense by
// moving the last entry into a gap, so slots and sector indices can change on removal.
AI_tdst_Sectors AI_gst_Sectors;

namespace
{
// Accepts a null object. The identity flag and the extended record must both be there before the
// group pointer is read, so callers need to test just the result.
GRP_tdst_Group* GroupOf(const OBJ_tdst_GameObject* o)
{
    if (!o || !(o->ul_IdentityFlags & OBJ_C_IdentityFlag_Group) || !o->pst_Extended)
        return nullptr;
    return o->pst_Extended->pst_Group.Get();
}

// Every member of the object's group; free slots are skipped.
template <typename Fn> void ForEachInGroup(const OBJ_tdst_GameObject* o, Fn fn)
{
    const GRP_tdst_Group* g = GroupOf(o);
    if (!g || !g->pst_AllObjects)
        return;
    for (TAB_tdst_PairElem* p = TAB_PairTable_First(g->pst_AllObjects); p < TAB_PairTable_End(g->pst_AllObjects); ++p)
        if (p->ul_Ptr && (p->ul_Ptr & 3) != 1)
            fn(host::FromAddr32<OBJ_tdst_GameObject>(p->ul_Ptr));
}

// Guards every index that comes from a script. An index is valid just while it lies below the
// current owner count, so one handed out earlier can stop being valid after a removal.
bool IsSector(int32_t s)
{
    return s != -1 && s != 0xFFFF && s >= 0 && static_cast<uint32_t>(s) < AI_gst_Sectors.ul_NbOwners;
}

void SetCulled(OBJ_tdst_GameObject* o, bool culled)
{
    if (culled)
        o->ul_StatusFlags |= OBJ_C_StatusFlag_SectoHide;
    else
        o->ul_StatusFlags &= ~OBJ_C_StatusFlag_SectoHide;
}

// The sector the object's record names, when that sector's list agrees.
int32_t PresentSector(const OBJ_tdst_GameObject* o)
{
    // The record alone proves nothing, since it can outlive a cleared or reused sector. The list
    // must hold this very object at the recorded slot. AI_C_NoSector fails the first test because
    // the owner count stays at 50 or less.
    const OBJ_tdst_Extended* e = o->pst_Extended;
    const AI_tdst_Sectors& r = AI_gst_Sectors;
    if (!e || e->uw_ObjectList >= r.ul_NbOwners)
        return -1;
    const uint16_t s = e->uw_ObjectList;
    const uint32_t slot = e->uw_ObjectListSlot;
    if (slot >= r.aul_NbMembers[s] || r.apst_Members[s][slot] != o)
        return -1;
    return s;
}

// Removes in constant time by moving the last member into the gap. With 5 members and slot 1
// leaving, member 4 goes to slot 1, its record is set to 1 and the count becomes 4. The leaving
// object's own record is not reset here, but PresentSector rejects it from then on.
void Leave(OBJ_tdst_GameObject* o, bool clearEntry)
{
    const int32_t s = PresentSector(o);
    if (s < 0)
        return;
    AI_tdst_Sectors& r = AI_gst_Sectors;
    const uint32_t slot = o->pst_Extended->uw_ObjectListSlot;
    const uint32_t last = r.aul_NbMembers[s] - 1;
    OBJ_tdst_GameObject* moved = r.apst_Members[s][last];
    r.apst_Members[s][slot] = moved;
    if (moved->pst_Extended)
        moved->pst_Extended->uw_ObjectListSlot = static_cast<uint16_t>(slot);
    if (clearEntry)
        r.apst_Members[s][last] = nullptr;
    r.aul_NbMembers[s] = last;
}

// Needs an extended record, which the callers check. The culled bit is cleared too, as an object
// outside the sectors would otherwise stay hidden with no sector to show it again.
void Forget(OBJ_tdst_GameObject* o)
{
    o->pst_Extended->uw_ObjectList = AI_C_NoSector;
    o->pst_Extended->uw_ObjectListSlot = AI_C_NoSector;
    SetCulled(o, false);
}

// An owner registered twice is found at its lowest index, as AI_GRPAddSector does not look for
// duplicates.
int32_t OwnerIndex(const OBJ_tdst_GameObject* o)
{
    for (uint32_t i = 0; i < AI_gst_Sectors.ul_NbOwners; ++i)
        if (AI_gst_Sectors.apst_Owners[i] == o)
            return static_cast<int32_t>(i);
    return -1;
}

MATH_tdst_Vector Sub(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

MATH_tdst_Vector Unit(const MATH_tdst_Vector& v)
{
    const float n = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // A zero vector comes back unchanged instead of being divided by zero.
    return n > 0.0f ? MATH_tdst_Vector{v.x / n, v.y / n, v.z / n} : v;
}

float Dot(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

MATH_tdst_Vector Cross(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The three sign flags must match the normal, so a plane's normal should be changed through here.
// A component of exactly zero counts as not positive.
void SetPlane(OBJ_tdst_FrustumPlane* p, const MATH_tdst_Vector& n)
{
    p->st_Normal = n;
    p->auc_Positive[0] = n.x > 0.0f;
    p->auc_Positive[1] = n.y > 0.0f;
    p->auc_Positive[2] = n.z > 0.0f;
}

// Narrows the side planes of the camera's frustum to the window's corners;
// false when a corner lies too far off the view axis to narrow anything.
bool NarrowToWindow(const OBJ_tdst_Frustum& camera, const MATH_tdst_Matrix& m, const MATH_tdst_Vector (&corner)[8],
                    OBJ_tdst_Frustum* out)
{
    MATH_tdst_Vector dir[8];
    for (int k = 0; k < 8; ++k)
    {
        dir[k] = Unit(Sub(corner[k], camera.st_Position));
        // 0.3 is the cosine of about 72.5 degrees, the widest angle from the view axis a corner
        // may have. A corner at the camera position gives a zero direction and fails as well.
        if (Dot(dir[k], m.st_Z) < 0.3f)
            return false;
    }
    *out = camera;
    for (int i = 0; i < 4; ++i)
    {
        const MATH_tdst_Vector& n = camera.ast_Plane[i + 1].st_Normal;
        // Starts above any dot product of two unit vectors, so the first corner inside the plane
        // is taken.
        float least = 10.0f;
        int chosen = -1;
        for (int k = 0; k < 8; ++k)
        {
            const float d = Dot(n, dir[k]);
            // One corner outside this plane means the window reaches past the camera's own edge,
            // so the camera's plane is kept.
            if (d < 0.0f)
            {
                chosen = -1;
                break;
            }
            if (d < least)
                least = d, chosen = k;
        }
        if (chosen < 0)
            continue;
        // The side axis lying in the plane: the plane turns about it until it
        // meets the nearest corner.
        const MATH_tdst_Vector& axis = std::fabs(Dot(n, m.st_X)) < std::fabs(Dot(n, m.st_Y)) ? m.st_X : m.st_Y;
        // The cross product is the normal of the plane through the corner direction and the axis;
        // its sign is then matched to the old normal. With normal (0.7, 0, 0.7), axis Y and corner
        // direction (0, 0, 1) it gives (-1, 0, 0), which is flipped to (1, 0, 0).
        MATH_tdst_Vector w = Unit(Cross(dir[chosen], axis));
        if (Dot(w, n) < 0.0f)
            w = {-w.x, -w.y, -w.z};
        SetPlane(&out->ast_Plane[i + 1], w);
    }
    return true;
}
} // namespace

void AI_GRPSetHidden(OBJ_tdst_GameObject* o, int32_t hidden)
{
    ForEachInGroup(o, [&](OBJ_tdst_GameObject* m) { AI_OBJSetHidden(m, hidden); });
}

static void AI_GRPSetInactive(OBJ_tdst_GameObject* o, int32_t inactive)
{
    ForEachInGroup(o, [&](OBJ_tdst_GameObject* m) { AI_OBJSetInactive(m, inactive); });
}

void AI_GRPSetCulled(OBJ_tdst_GameObject* o, int32_t sector, int32_t culled)
{
    ForEachInGroup(o, [&](OBJ_tdst_GameObject* m) { SetCulled(m, culled != 0); });
    // A sector of -1 limits the change to the group; a valid one is handled even when the object
    // has no group.
    if (!IsSector(sector))
        return;
    for (uint32_t i = 0; i < AI_gst_Sectors.aul_NbMembers[sector]; ++i)
        SetCulled(AI_gst_Sectors.apst_Members[sector][i], culled != 0);
}

void AI_GRPExcludeFromSectors(OBJ_tdst_GameObject* o)
{
    ForEachInGroup(o, [](OBJ_tdst_GameObject* m) { m->ul_StatusFlags |= 0x10000; });
}

int32_t AI_GRPAddSector(OBJ_tdst_GameObject* o, int32_t enable)
{
    AI_tdst_Sectors& r = AI_gst_Sectors;
    // A full registry takes no more owners.
    if (!enable || !o || r.ul_NbOwners >= AI_C_MaxSectors)
        return -1;
    const uint32_t i = r.ul_NbOwners++;
    r.apst_Owners[i] = o;
    // The row may still hold a count from a sector that used this index before, so it starts again
    // at zero.
    r.aul_NbMembers[i] = 0;
    return static_cast<int32_t>(i);
}

// The last sector takes over the freed index: with three sectors, removing 0 turns sector 2 into
// sector 0, and an index 2 kept by a script no longer names it.
void AI_GRPRemoveSector(OBJ_tdst_GameObject* o)
{
    AI_tdst_Sectors& r = AI_gst_Sectors;
    const int32_t found = OwnerIndex(o);
    if (found < 0)
        return;
    const uint32_t i = static_cast<uint32_t>(found), last = r.ul_NbOwners - 1;
    r.apst_Owners[i] = r.apst_Owners[last];
    r.apst_Owners[last] = nullptr;
    r.ul_NbOwners = last;
    // The old members must be released before the last sector's list is copied over theirs.
    for (uint32_t k = 0; k < r.aul_NbMembers[i]; ++k)
        if (r.apst_Members[i][k]->pst_Extended)
            Forget(r.apst_Members[i][k]);
    r.aul_NbMembers[i] = r.aul_NbMembers[last];
    // The whole row is copied. Source and destination are the same row when the last sector is
    // removed, which memmove allows.
    std::memmove(r.apst_Members[i], r.apst_Members[last], sizeof r.apst_Members[i]);
    if (last != i)
        r.aul_NbMembers[last] = 0;
    // Moved members keep their slots, so just the sector number in their records has to follow.
    for (uint32_t k = 0; k < r.aul_NbMembers[i]; ++k)
        if (r.apst_Members[i][k]->pst_Extended)
            r.apst_Members[i][k]->pst_Extended->uw_ObjectList = static_cast<uint16_t>(i);
}

void AI_GRPSetBoneGroup(OBJ_tdst_GameObject* o, int32_t id, OBJ_tdst_GameObject* source)
{
    ANI_tdst_Anim* a = o ? OBJ_pst_GetAnim(o) : nullptr;
    OBJ_tdst_GameObject* bone = a ? ANI_GetBoneById(o, static_cast<uint8_t>(id)) : nullptr;
    if (!bone)
        return;
    const uint8_t index = ANI_GetBoneIndexById(o, static_cast<uint8_t>(id));
    // A source that is null or has no group takes the other branch, which strips the bone of its
    // group and visual.
    if (GRP_tdst_Group* g = GroupOf(source))
    {
        GRP_ObjSetGroup(bone, g);
        ANI_SetBoneVisual(o, index, 0, 0);
    }
    else
    {
        GRP_ObjDetachGroup(bone, 0);
        if (VIS_tdst_Visual* v = OBJ_pst_GetVisual(bone))
        {
            // Both references are given back before the pointers are cleared, so the visual record
            // is not left naming released resources.
            GOBJ_Release(v->pst_Object);
            GOBJ_Release(v->pst_Material);
            v->pst_Object = nullptr;
            v->pst_Material = nullptr;
            PRT_FreeInstance(v);
        }
        const ANI_tdst_BoneVisuals* shape = a->pst_Shape.Get();
        if (shape && index < ANI_C_MaxBones && shape->auc_VisualChoices[index] == ANI_C_Choice_None)
            // Through the flag change, so the emptied visual record goes too.
            OBJ_ChangeIdentityFlags(bone, bone->ul_IdentityFlags & ~OBJ_C_IdentityFlag_Visu, bone->ul_IdentityFlags);
    }
    ANI_UpdateGeometryFlag(o);
}

void AI_GRPCullThroughWindows(OBJ_tdst_GameObject* o, char* windows, int32_t n, int32_t sector)
{
    const WOR_tdst_World* w = WOR_gpst_CurrentWorld;
    if (!GroupOf(o) || !w || n < 0 || static_cast<uint32_t>(n) >= w->ul_NbViews || !w->pst_View)
        return;
    WOR_tdst_View* v = w->pst_View.Get() + n;
    DISP_tdst_DisplayData* d = v->pst_DisplayData.Get();
    if (!d)
        return;
    // The refresh has to come before the view's camera matrix is read below.
    if (v->pfn_Refresh)
        v->pfn_Refresh(v);
    VIEW_tdst_Camera* c = &d->st_Camera;
    VIEW_SetCameraMatrix(c, &v->st_CameraMatrix);
    VIEW_ComputeViewMatrix(c);
    VIEW_ComputeSidePlanes(c);
    OBJ_SetupFrustum(c);
    // OBJ_gst_Frustum is shared state that gets replaced for each window. This copy is the base
    // for every narrowing and is put back on both ways out.
    const OBJ_tdst_Frustum camera = OBJ_gst_Frustum;

    std::vector<OBJ_tdst_GameObject*> candidates;
    ForEachInGroup(o, [&](OBJ_tdst_GameObject* m) { candidates.push_back(m); });
    if (IsSector(sector))
        candidates.insert(candidates.end(), AI_gst_Sectors.apst_Members[sector],
                          AI_gst_Sectors.apst_Members[sector] + AI_gst_Sectors.aul_NbMembers[sector]);

    // Windows are filtered in a pass of their own, while the full camera frustum is still in
    // place. The array is read up to its first null reference. If no window counts, all candidates
    // end up culled.
    std::vector<OBJ_tdst_GameObject*> counted;
    for (int32_t i = 0; windows; ++i)
    {
        uint32_t ref;
        std::memcpy(&ref, AI_GetArrayElement1(AI_C_TypeIdx_Object, windows, i), 4);
        if (!ref)
            break;
        OBJ_tdst_GameObject* win = host::FromAddr32<OBJ_tdst_GameObject>(ref);
        if (!OBJ_IsCulled(win) && !(win->ul_StatusFlags & OBJ_C_StatusFlag_Hidden))
            counted.push_back(win);
    }

    for (OBJ_tdst_GameObject* win : counted)
    {
        if (!win->pst_BV || !win->pst_Matrices)
            continue;
        const MATH_tdst_Vector& t = OBJ_pst_GetGlobalMatrix(win)->st_T;
        const MATH_tdst_Vector lo = win->pst_BV->st_Min, hi = win->pst_BV->st_Max;
        MATH_tdst_Vector corner[8];
        // The bits of k choose the corner: k = 5 takes the high x, low y and high z, each moved by
        // the window's translation.
        for (int k = 0; k < 8; ++k)
            corner[k] = {((k & 1) ? hi.x : lo.x) + t.x, ((k & 2) ? hi.y : lo.y) + t.y, ((k & 4) ? hi.z : lo.z) + t.z};
        OBJ_tdst_Frustum narrowed;
        if (!NarrowToWindow(camera, c->st_Matrix, corner, &narrowed))
        {
            // The window cannot be narrowed to, so the pass stops: objects already seen stay shown
            // and the remaining candidates keep the bit they had.
            OBJ_gst_Frustum = camera;
            return;
        }
        OBJ_gst_Frustum = narrowed;
        // Seen objects are shown and dropped, and the next window tests just the rest. Of 10
        // candidates, if the first window shows 4 and the second 1, the last 5 are culled at the
        // end.
        std::vector<OBJ_tdst_GameObject*> hidden;
        for (OBJ_tdst_GameObject* m : candidates)
            if (OBJ_IsCulled(m))
                hidden.push_back(m);
            else
                SetCulled(m, false);
        candidates.swap(hidden);
    }
    OBJ_gst_Frustum = camera;
    for (OBJ_tdst_GameObject* m : candidates)
        SetCulled(m, true);
}

void AI_SortIntoSector(OBJ_tdst_GameObject* o)
{
    if (!o || !o->pst_Extended)
        return;
    AI_tdst_Sectors& r = AI_gst_Sectors;
    // Where volumes overlap, the lowest sector index wins. An always visible object skips the
    // search and so ends in no sector.
    int32_t into = -1;
    if (!(o->ul_StatusFlags & OBJ_C_StatusFlag_AlwaysVisible))
        for (uint32_t i = 0; i < r.ul_NbOwners && into < 0; ++i)
            if (r.apst_Owners[i] && COL_IsObjectCenterInBV(r.apst_Owners[i], o, 0))
                into = static_cast<int32_t>(i);
    OBJ_tdst_Extended* e = o->pst_Extended;
    // An object that stays in its sector keeps its culled bit; one that changes sector is shown
    // again.
    if (into >= 0 && PresentSector(o) == into)
        return;
    // Must run before the record is rewritten, because the old list entry is found through it.
    Leave(o, false);
    // A full sector keeps the object in none.
    if (into < 0 || r.aul_NbMembers[into] >= AI_C_MaxSectorMembers)
    {
        Forget(o);
        return;
    }
    const uint32_t slot = r.aul_NbMembers[into]++;
    r.apst_Members[into][slot] = o;
    e->uw_ObjectList = static_cast<uint16_t>(into);
    e->uw_ObjectListSlot = static_cast<uint16_t>(slot);
    SetCulled(o, false);
}

void AI_ClearSectors()
{
    // Dropping the owner count is enough to make PresentSector reject every old record. The
    // objects' culled bits are left as they are.
    AI_gst_Sectors.ul_NbOwners = 0;
}

void AI_RemoveFromSector(OBJ_tdst_GameObject* o)
{
    // Clears the vacated entry as well, so the list row keeps no pointer to the object beyond its
    // count.
    if (o)
        Leave(o, true);
}

// The script pass sorts each shown object before its scripts run.
void AI_UpdateObjectZone(OBJ_tdst_GameObject* o)
{
    AI_SortIntoSector(o);
}

void AI_RemoveFromObjectList(OBJ_tdst_GameObject* o)
{
    AI_RemoveFromSector(o);
}

AI_FUNCTIONS_GRP(AI_DEFINE_EVALUATOR, AI_NO_ROW)
