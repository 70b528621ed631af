// The flock bat's weapon test: what its attack zone touches is hurt once
// per attack, three objects at most. On the flying creature the test is
// the creature's own.
#include "AIfunctions_act.h"
#include "AIfunctions_col.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "CreaturesBirdsPrivate.h"
#include "SornFlyerProcs.h"

namespace
{
// Finds what the bat's attack zone touches and sends each new object one damage message. The count
// and object list live in the bat's variables, so they last across the frames of an attack and
// stop repeated hits.
constexpr int32_t AttackZone = 3;
// Bit 3, since 1 << 3 is 8, matching AttackZone.
constexpr int32_t AttackZoneBit = 8;
constexpr int32_t HurtableBits = 0x43;
constexpr uint32_t MostCollected = 255;

struct HitList
{
    int32_t* pi_Count;
    Ptr32<OBJ_tdst_GameObject>* pst_Objects; // three entries
};

// Searches every slot whatever the count says, so an old entry still blocks its object until the
// slot itself is cleared.
bool Listed(const HitList& list, OBJ_tdst_GameObject* o)
{
    for (uint32_t i = 0; i < FlockBat_C_HitSlots; i++)
        if (list.pst_Objects[i].Get() == o)
            return true;
    return false;
}

// Hurts what zone 3 touches.
void Collect(OBJ_tdst_GameObject* self, const HitList& list, const AI_tdst_Message& hit)
{
    uint32_t found[MostCollected];
    int32_t n = AI_COLCollectObjects(self, found, AttackZone, 2, 1, 0, 1);
    // Keeps the loop inside the buffer: -1 becomes 0 and 300 becomes 255.
    n = n < 0 ? 0 : n > int32_t(MostCollected) ? int32_t(MostCollected) : n;
    for (int32_t i = 0; i < n; i++)
    {
        OBJ_tdst_GameObject* o = Ptr32<OBJ_tdst_GameObject>::FromRaw(found[i]).Get();
        if (!o || o == self || !(AI_COLGetZoneValue(o, 2) & HurtableBits) || Listed(list, o))
            continue;
        int32_t& count = *list.pi_Count;
        // A negative count is treated like a full list, so it can't index before the first slot.
        if (count < 0 || count >= int32_t(FlockBat_C_HitSlots))
        {
            BRD_Report("SornBird->fn_CheckForWeaponCollision : Too many objects hit during this attack. Ignoring "
                       "excedent ones",
                       self);
            continue;
        }
        // count refers to the bat's own variable, so the increment lasts beyond this call.
        list.pst_Objects[count++] = o;
        AI_tdst_Message m = hit;
        AI_MSGSend(o, &m);
    }
}

AI_tdst_Message HitMessage(OBJ_tdst_GameObject* self, int32_t id, float damage)
{
    AI_tdst_Message m{};
    m.pst_Sender = self;
    m.i_Type = 1;
    m.i_Id = id;
    m.f_ValueA = damage;
    m.st_VectorB = BRD_st_Sight(self);
    return m;
}
} // namespace

// The flying creature returns the hits its own test reports; the bat returns the running total of
// the attack, even while its zone is off.
int32_t fn_CheckForWeaponCollision(OBJ_tdst_GameObject* bird)
{
    if (BRD_b_HasModel(bird, SornFlyer_C_ModelKey))
    {
        int32_t hits = 0;
        fn_CheckForWeaponCollision(bird, &hits);
        return hits;
    }
    BRD_ENTER(bird, 0);
    const HitList list = {&FB_INT("mi_HitCount"), &FB_OBJ("mo_HitList")};
    if (AI_COLGetActiveZones(self) & AttackZoneBit)
        Collect(self, list, HitMessage(self, FlockBat_C_HitId, FB_FLOAT("mf_Damage")));
    return *list.pi_Count;
}
