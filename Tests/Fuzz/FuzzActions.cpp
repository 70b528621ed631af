// Random bytes as an action or an action-kit file, read directly or as out
// of a speed-mode stream, in either byte order; an action that reads has
// its transitions looked up, is given to an animated object with animations
// of a few fixed lengths (none among them), started, played forwards and
// backwards and through its transitions, and released again. The first
// byte chooses: bit 0 stream form, bit 1 big-endian, bit 2 a kit. Every
// input ends in freed records or a fatal error.
#include "FuzzLoaderRun.h"

#include "ACTmain.h"
#include "ANImain.h"
#include "ANIplay.h"
#include "ANIskeleton.h"
#include "ANIstruct.h"
#include "EventTrackWriter.h"
#include "Events/EVEtracks.h"
#include "MDFmodifier.h"
#include "OBJgameobject.h"
#include "OBJstruct.h"
#include "WORlists.h"

#include "base/memory/Allocator.h"

#include <cstring>
#include <vector>

namespace
{
// Root tracks of 0, 1 and 2 key events, kept for every input.
EVE_tdst_ListTracksData* Animation(uint32_t which)
{
    static EVE_tdst_ListTracksData* s_data[3] = {};
    if (!s_data[which])
    {
        fix::EventListFile list;
        fix::EventTrackFile t;
        t.KeySize = 64;
        for (uint32_t i = 0; i < which; ++i)
            t.Events.push_back({30, 0x0080, true, fix::KeyPoints({{float(i), 0, 0}})});
        if (which == 0)
            t.Events.push_back({0, 0x0080, true, fix::KeyPoints({{0, 0, 0}})});
        list.Tracks = {t};
        const std::vector<uint8_t> bytes = fix::WriteEventList(list);
        s_data[which] = EVE_pst_ReadListTracks(bytes.data(), static_cast<uint32_t>(bytes.size()));
        s_data[which]->ul_NbUsers = 1000; // never released by an input
    }
    return s_data[which];
}

void Play(ACT_tdst_Action* action, const std::vector<uint8_t>& file)
{
    for (uint32_t i = 0; i < action->uc_ItemCount; ++i)
        ACT_pst_Items(action)[i].apst_Tracks[0] = Animation((i + file.size()) % 3);
    auto* kit = static_cast<ACT_tdst_ActionKit*>(Allocator::MallocOrThrow(
        nok::GetMainAllocator(), sizeof(ACT_tdst_ActionKit) + 2 * sizeof(Ptr32<ACT_tdst_Action>)));
    std::memset(static_cast<void*>(kit), 0, sizeof(ACT_tdst_ActionKit) + 2 * sizeof(Ptr32<ACT_tdst_Action>));
    kit->uw_ActionCount = 2;
    ACT_pst_Actions(kit)[0] = action;
    ACT_pst_Actions(kit)[1] = action;

    OBJ_tdst_GameObject* o = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Anims |
                                                   OBJ_C_IdentityFlag_FlashMatrix);
    ANI_tdst_Anim* a = OBJ_pst_GetAnim(o);
    GRP_tdst_Group* skeleton = GRP_Create();
    GRP_AddRef(skeleton);
    a->pst_Skeleton = skeleton;
    a->pst_ActionKit = kit;
    ANI_StartAtAttach(o, a);
    for (uint32_t step = 0; step < 12; ++step)
    {
        if (step % 4 == 3)
            ACT_SetAction(o, (step & 4) ? 0x80000001u : 0u, 0, nullptr);
        EVE_gf_FrameTime = (step % 3 == 2) ? -0.4f : 0.7f;
        ANI_UpdateObject(o);
    }
    EVE_gf_FrameTime = 0.0f;
    OBJ_GameObject_Remove(o, 0);
}

void Exercise(ACT_tdst_Action* action, const std::vector<uint8_t>& file)
{
    // A kit of the one action, on the stack only for the look-ups.
    struct
    {
        ACT_tdst_ActionKit head;
        Ptr32<ACT_tdst_Action> action;
    } kit{{1, 0, nullptr}, action};
    for (uint32_t item = 0; item <= action->uc_ItemCount; ++item)
        for (uint32_t key : {0u, 1u, 2u, ACT_C_Key_BlendIn, ACT_C_Key_BlendOut})
            if (const ACT_tdst_Transition* t = ACT_FindTransition(&kit.head, 0, item, key))
                (void)t->uc_Blend;
    Play(action, file);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // A copy of its own, so that a read past the end is seen.
    std::vector<uint8_t> file(data + 1, data + size);
    FuzzWithLoader(data[0] & 1, data[0] & 2,
                   [&]
                   {
                       if (data[0] & 4)
                       {
                           Ptr32<ACT_tdst_ActionKit> kit =
                               ACT_pst_ReadActionKit(file.data(), static_cast<uint32_t>(file.size()));
                           ACT_FreeActionKit(&kit, 0);
                           return;
                       }
                       if (ACT_tdst_Action* a = ACT_pst_ReadAction(file.data(), static_cast<uint32_t>(file.size())))
                           Exercise(a, file);
                   });
    return 0;
}
