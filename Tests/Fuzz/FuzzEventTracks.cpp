// Random bytes as an event-track resource, read directly or as out of a
// speed-mode stream, in either byte order; a list that reads is then given
// to an object, resolved, copied and played forwards and backwards. The
// first byte chooses: bit 0 stream form, bit 1 big-endian. Every input ends
// in freed records or a fatal error.
#include "FuzzLoaderRun.h"

#include "AIlinktable.h"
#include "Events/EVEprivate.h"
#include "OBJgameobject.h"
#include "OBJstruct.h"

#include <vector>

namespace
{
void Exercise(EVE_tdst_ListTracksData* data)
{
    OBJ_tdst_GameObject* o = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject);
    *EVE_NewObjectListTracks(o) = host::Addr32(data);
    try
    {
        EVE_InitObjectListTracks(o, 1);
        EVE_tdst_ListTracks* list = o->pst_Extended->pst_Events;
        EVE_SetAllTracksPlaying(list, true);
        for (float dt : {0.3f, 1.7f, -0.9f, -5.0f, 0.0f})
        {
            EVE_gf_FrameTime = dt;
            EVE_PlayListTracks(o, list, nullptr);
        }
        EVE_tdst_ListTracks* copy = EVE_DuplicateListTracks(list);
        EVE_GoToEnd(copy);
        EVE_SetListTime(copy, 2.5f);
        EVE_FreeListTracks(copy);
    }
    catch (const FuzzFatal&)
    {
    }
    EVE_gf_FrameTime = 0.0f;
    OBJ_GameObject_Remove(o, 0);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static bool linked = false;
    if (!linked)
    {
        AI_InitLinkTable();
        LOA_Init();
        linked = true;
    }
    const bool stream = data[0] & 1;
    // A copy of its own, so that a read past the end is seen.
    std::vector<uint8_t> file(data + 1, data + size);

    // The loader's tables are made once: only the requests the resource
    // queues are dropped after each input.
    LOA_gb_BigEndian = data[0] & 2;
    BIG_gb_SpeedModeAllowed = stream;
    BIG_gi_SpeedMode = stream ? BIG_SpeedMode_Streaming : BIG_SpeedMode_Idle;
    try
    {
        EVE_tdst_ListTracksData* list = EVE_pst_ReadListTracks(file.data(), static_cast<uint32_t>(file.size()));
        LOA_DropRequests();
        // Script events hold interpreter code of their own, whose loops are
        // no concern of the reader: they play as empty events. The objects
        // the tracks name are never loaded here.
        for (uint32_t t = 0; t < list->uw_NumTracks; t++)
        {
            EVE_tdst_Track& track = list->pst_AllTracks.Get()[t];
            track.pst_GO = nullptr;
            for (uint32_t i = 0; i < track.uw_NumEvents; i++)
                track.pst_AllEvents.Get()[i].uw_Flags &= ~EVE_C_EventFlag_Script;
        }
        Exercise(list);
    }
    catch (const FuzzFatal&)
    {
    }
    catch (const nok::MemoryException&)
    {
    }
    LOA_DropRequests();
    BIG_gi_SpeedMode = BIG_SpeedMode_Idle;
    BIG_gb_SpeedModeAllowed = 0;
    LOA_gb_BigEndian = false;
    return 0;
}
