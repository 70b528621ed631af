// The stand-ins of the box's tests.
#include "BoxNeighbours.h"

#include "AIfunctions_col.h"
#include "ActorManager.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_dynrot.h"
#include "AIfunctions_grid.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_objcreate.h"
#include "AIfunctions_objhier.h"
#include "AIfunctions_prt.h"
#include "AIhook.h"
#include "GameFlowManagers.h"
#include "HeroProcs.h"
#include "LevelEffects.h"
#include "Ptr32.h"

#include <cmath>

namespace boxtest
{
Surroundings g_Around;

std::pair<int32_t, int32_t> Surroundings::Cell(float x, float y)
{
    return {static_cast<int32_t>(std::floor(x)), static_cast<int32_t>(std::floor(y))};
}
} // namespace boxtest

using boxtest::g_Around;

namespace
{
// Null covers an unknown selector, an object without an entry and an entry whose list is empty. A
// non-null result therefore has a first contact, and the callers rely on that when they take
// front().
const std::vector<boxtest::Contact>* ContactsOf(OBJ_tdst_GameObject* o, int32_t selector)
{
    // Every selector but 64 picks the walls here; the check that follows turns away those that are
    // not 128.
    auto& table = selector == 64 ? g_Around.Ground : g_Around.Walls;
    if (selector != 64 && selector != 128)
        return nullptr;
    // A lookup by find leaves the map as the test set it; operator[] would add an empty list for
    // each object asked about.
    auto it = table.find(o);
    return it == table.end() || it->second.empty() ? nullptr : &it->second;
}

// An object the test gave no vector reads as zero, so a speed or spin never set is the same as
// standing still.
MATH_tdst_Vector Get(const std::map<OBJ_tdst_GameObject*, MATH_tdst_Vector>& m, OBJ_tdst_GameObject* o)
{
    auto it = m.find(o);
    return it == m.end() ? MATH_tdst_Vector{0.0f, 0.0f, 0.0f} : it->second;
}
} // namespace

int32_t AI_COLHasReport(OBJ_tdst_GameObject* object, int32_t selector)
{
    return ContactsOf(object, selector) ? 1 : 0;
}

// With several contacts the first in the list answers, so the order in which a test lists them
// decides which object the box sees.
OBJ_tdst_GameObject* AI_COLGetReportObject(OBJ_tdst_GameObject* object, int32_t selector)
{
    const auto* c = ContactsOf(object, selector);
    return c ? c->front().Other : nullptr;
}

// 0 is returned both for no contact and for a contact without material flags; AI_COLHasReport
// tells the two apart.
int32_t AI_COLGetReportMaterialFlags(OBJ_tdst_GameObject* object, int32_t selector)
{
    const auto* c = ContactsOf(object, selector);
    return c ? c->front().MaterialFlags : 0;
}

// The wall contact whose normal opposes the direction the most, beyond the threshold.
OBJ_tdst_GameObject* AI_COLFindWallAgainstDirectionEx(OBJ_tdst_GameObject* object, MATH_tdst_Vector* d,
                                                      float threshold, int32_t* index)
{
    *index = 0;
    const auto* walls = ContactsOf(object, 128);
    OBJ_tdst_GameObject* found = nullptr;
    // The bar a contact must get under. With a threshold of 0.5 it starts at -0.499: a normal (-1,
    // 0, 0) against the direction (1, 0, 0) gives -1 and passes, a normal at right angles gives 0
    // and does not. The direction is not normalised, so its length scales the product.
    float best = 0.001f - threshold;
    for (size_t i = 0; walls && i < walls->size(); i++)
    {
        const MATH_tdst_Vector& n = (*walls)[i].Normal;
        const float dot = n.x * d->x + n.y * d->y + n.z * d->z;
        // Strictly less, and the bar drops to each contact found, so of two equally opposed walls
        // the earlier one is kept.
        if (dot < best)
        {
            best = dot;
            found = (*walls)[i].Other;
            *index = static_cast<int32_t>(i);
        }
    }
    // The index is 0 both for the first contact and for none; a null result is what says that
    // nothing was found.
    return found;
}

float AI_COLGetZoneSize(OBJ_tdst_GameObject* object, int32_t zone)
{
    auto it = g_Around.ZoneSize.find({object, zone});
    return it == g_Around.ZoneSize.end() ? 0.0f : it->second;
}

void AI_COLActivateZones(OBJ_tdst_GameObject* object, int32_t set, int32_t clear)
{
    // An object without an entry starts from mask 0. The clear bits go first and the set bits
    // after, so a bit in both ends up set: mask 3 with set 1 and clear 3 leaves 1.
    int32_t& mask = g_Around.ActiveZones[object];
    mask = set | (mask & ~clear);
}

int32_t AI_COLGetActiveZones(OBJ_tdst_GameObject* object)
{
    return g_Around.ActiveZones[object];
}

// Moves nothing: push and turn are logged, and the test decides through Tips whether the step
// reports tipping.
int32_t AI_COLBoxStep(OBJ_tdst_GameObject* object, float push, float turn)
{
    AI_ReportBuiltin("AI_COLBoxStep", object, {push, turn});
    return g_Around.Tips[object] ? 1 : 0;
}

int32_t AI_COLBoxAlign(OBJ_tdst_GameObject* object)
{
    AI_ReportBuiltin("AI_COLBoxAlign", object, {});
    return 1;
}

// Only the position is put right, and only for an object with an Upright entry; otherwise the call
// leaves just its log entry.
void AI_COLBoxRealign(OBJ_tdst_GameObject* object)
{
    AI_ReportBuiltin("AI_COLBoxRealign", object, {});
    auto it = g_Around.Upright.find(object);
    if (it != g_Around.Upright.end())
        AI_OBJSetPos(object, &it->second);
}

// Gives the Upright position when there is one, else where the object stands now. Unlike
// AI_COLBoxRealign it does not move the object, so a script can ask for the place without going
// there.
MATH_tdst_Vector* AI_COLBoxGetReseatOrigin(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out)
{
    auto it = g_Around.Upright.find(object);
    if (it == g_Around.Upright.end())
        return AI_OBJGetPos(object, out);
    *out = it->second;
    return out;
}

int32_t AI_COLObjectIsStill(OBJ_tdst_GameObject* object)
{
    // False until a test says otherwise, so a landed box does not come to rest by itself.
    return g_Around.Still[object] ? 1 : 0;
}

void AI_COLSetZonePrevPosition(OBJ_tdst_GameObject* object, MATH_tdst_Vector* p)
{
    AI_ReportBuiltin("AI_COLSetZonePrevPosition", object, {p->x, p->y, p->z});
}

int32_t AI_DYNActivate(OBJ_tdst_GameObject* object)
{
    // A mere switch: no motion is computed from it, and the tests read it to see whether the box
    // left its dynamics on.
    g_Around.DynOn[object] = true;
    return 1;
}

int32_t AI_DYNDeactivate(OBJ_tdst_GameObject* object)
{
    g_Around.DynOn[object] = false;
    return 1;
}

int32_t AI_DYNChangeFlags(OBJ_tdst_GameObject* object, int32_t set, int32_t clear)
{
    // The log holds doubles, which keep 32-bit flags exactly; Args[0] is what was set and Args[1]
    // what was cleared.
    AI_ReportBuiltin("AI_DYNChangeFlags", object, {double(set), double(clear)});
    return 1;
}

void AI_DYNChangeRotationFlags(OBJ_tdst_GameObject* object, int32_t set, int32_t clear)
{
    AI_ReportBuiltin("AI_DYNChangeRotationFlags", object, {double(set), double(clear)});
}

int32_t AI_DYNSetMass(OBJ_tdst_GameObject*, float)
{
    return 1;
}

void AI_DYNSetForce(OBJ_tdst_GameObject* object, MATH_tdst_Vector* force)
{
    AI_ReportBuiltin("AI_DYNSetForce", object, {force->x, force->y, force->z});
}

void AI_DYNSetResponseFactor(OBJ_tdst_GameObject* object, float factor)
{
    g_Around.Response[object] = factor;
}

MATH_tdst_Vector* AI_DYNGetSpeed(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out)
{
    *out = Get(g_Around.Speed, object);
    return out;
}

int32_t AI_DYNSetSpeed(OBJ_tdst_GameObject* object, MATH_tdst_Vector* speed)
{
    g_Around.Speed[object] = *speed;
    return 1;
}

MATH_tdst_Vector* AI_DYNGetAngularMomentum(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out)
{
    *out = Get(g_Around.Spin, object);
    return out;
}

void AI_DYNSetAngularMomentum(OBJ_tdst_GameObject* object, MATH_tdst_Vector* momentum)
{
    g_Around.Spin[object] = *momentum;
}

// In these tests the father of a box is whoever holds it.
OBJ_tdst_GameObject* AI_OBJGetFatherIfChild(OBJ_tdst_GameObject* object)
{
    auto it = g_Around.Father.find(object);
    return it == g_Around.Father.end() ? nullptr : it->second;
}

void AI_OBJDetachFromFather(OBJ_tdst_GameObject* object)
{
    AI_ReportBuiltin("AI_OBJDetachFromFather", object, {});
    // The link goes as well as being logged, so a later AI_OBJGetFatherIfChild answers null.
    // Erasing a missing entry does nothing.
    g_Around.Father.erase(object);
}

// Hands out the prepared copies in order, one a call, and null once they run out. The request is
// logged before that check, so a failed one shows in the log too. The position is logged but not
// applied to the copy.
OBJ_tdst_GameObject* AI_OBJCreateCopy(OBJ_tdst_GameObject* source, MATH_tdst_Vector* p, OBJ_tdst_GameObject*)
{
    AI_ReportBuiltin("AI_OBJCreateCopy", source, {p->x, p->y, p->z});
    if (g_Around.Copies.empty())
        return nullptr;
    OBJ_tdst_GameObject* copy = g_Around.Copies.front();
    g_Around.Copies.erase(g_Around.Copies.begin());
    return copy;
}

int32_t AI_OBJDestroy(OBJ_tdst_GameObject* object)
{
    AI_ReportBuiltin("AI_OBJDestroy", object, {});
    return 1000;
}

void AI_OBJMoveToDefaultWorld(OBJ_tdst_GameObject* object)
{
    AI_ReportBuiltin("AI_OBJMoveToDefaultWorld", object, {});
}

void AI_OBJGeneratorSetFlags(OBJ_tdst_GameObject* object, int32_t set, int32_t clear)
{
    int32_t& flags = g_Around.GeneratorFlags[object];
    // The clear bits win here, the reverse of AI_COLActivateZones: a bit in both set and clear
    // ends up off.
    flags = (flags | set) & ~clear;
}

void AI_OBJGeneratorSetParam(OBJ_tdst_GameObject* object, int32_t parameter, float value)
{
    AI_ReportBuiltin("AI_OBJGeneratorSetParam", object, {double(parameter), value});
}

void AI_OBJGeneratorClone(OBJ_tdst_GameObject* object)
{
    AI_ReportBuiltin("AI_OBJGeneratorClone", object, {});
}

int32_t AI_GRIDGetGridCount(OBJ_tdst_GameObject*)
{
    return g_Around.Grid ? 1 : 0;
}

// The costs in Cells are left alone; the rectangle and the change are logged as x and y of both
// corners, then the delta. Tests of the rectangles read the log, tests of single cells read Cells.
int32_t AI_GRIDAddCostInRect(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* a, const MATH_tdst_Vector* b,
                             int32_t delta)
{
    AI_ReportBuiltin("AI_GRIDAddCostInRect", object, {a->x, a->y, b->x, b->y, double(delta)});
    return 1;
}

int32_t AI_GRIDIsOnGrid(OBJ_tdst_GameObject*, const MATH_tdst_Vector* p)
{
    // A point is on the grid when its cell has an entry, whatever its cost, so a test lays out the
    // walkable area by filling Cells.
    return g_Around.Grid && g_Around.Cells.count(boxtest::Surroundings::Cell(p->x, p->y)) ? 1 : 0;
}

int32_t AI_GRIDGetCellCost(OBJ_tdst_GameObject*, const MATH_tdst_Vector* p)
{
    auto it = g_Around.Cells.find(boxtest::Surroundings::Cell(p->x, p->y));
    // A cell without an entry costs 0, the same as a free one, and the Grid switch is not looked
    // at.
    return it == g_Around.Cells.end() ? 0 : it->second;
}

void AI_GRIDSetCellValue(OBJ_tdst_GameObject*, const MATH_tdst_Vector* p, int32_t value)
{
    // Creates the cell if it is missing, which also puts it on the grid from then on.
    g_Around.Cells[boxtest::Surroundings::Cell(p->x, p->y)] = value;
    g_Around.CellWrites++;
}

void fn_ReleaseHeldObject(OBJ_tdst_GameObject* hero)
{
    AI_ReportBuiltin("fn_ReleaseHeldObject", hero, {});
}

void fn_ScaleBurstKeys(OBJ_tdst_GameObject* effect, float factor)
{
    AI_ReportBuiltin("fn_ScaleBurstKeys", effect, {factor});
}

void fn_GenerateEnvironmentParticles(OBJ_tdst_GameObject* global, int32_t type, int32_t material,
                                     const MATH_tdst_Vector* point, const MATH_tdst_Vector* direction)
{
    // Of the direction only z is kept, as Args[5]; Args[2] to Args[4] are the point.
    AI_ReportBuiltin("fn_GenerateEnvironmentParticles", global,
                     {double(type), double(material), point->x, point->y, point->z, direction->z});
}

void fn_Repulse_At(OBJ_tdst_GameObject*, OBJ_tdst_GameObject* excluded, const MATH_tdst_Vector* point, float radius,
                   float c, float d, float low, float high)
{
    // The point is stored by value, so the entry outlives the caller's vector.
    g_Around.Repulses.push_back({excluded, *point, {radius, c, d, low, high}});
}
