// The sample's test area on the event-script engine: its layout, its two
// bodies and its table routines.
#include "TrainingArea.h"

#include "AIcontext.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_snd.h"
#include "AIinterp.h"
#include "EventScript.h"
#include "LevelKeys.h"
#include "ObjectVars.h"
#include "Ptr32.h"
#include "SCRguard.h"

namespace
{
// Only the done and run words are listed; the on bits are not. The number of entries must agree
// with ul_SavedCount in MakeLayout.
constexpr LEV_tdst_SavedWord Saved[] = {{TrainingAreaVar("mi_DoneBits").ul_Offset},
                                        {TrainingAreaVar("mi_RunBits").ul_Offset}};

constexpr LEV_tdst_EventLayout MakeLayout()
{
    // Value-initialised, so a field not assigned below stays zero or null.
    LEV_tdst_EventLayout l{};
    l.sz_Model = "TrainingArea";
    l.i_Base = 0;
    // Both counts must match the lengths of OnOff and Runs below, one entry each.
    l.i_OnCount = 1;
    l.i_RunCount = 1;
    l.st_On = {TrainingAreaVar("mi_OnBits").ul_Offset};
    l.st_Done = {TrainingAreaVar("mi_DoneBits").ul_Offset};
    l.st_Run = {TrainingAreaVar("mi_RunBits").ul_Offset};
    l.ul_Owner = TrainingAreaVar("mk_owner").ul_Offset;
    l.ul_Hero = TrainingAreaVar("mo_Hero").ul_Offset;
    l.ul_Companion = TrainingAreaVar("mo_Companion").ul_Offset;
    l.pst_Saved = Saved;
    l.ul_SavedCount = 2;
    return l;
}
constexpr LEV_tdst_EventLayout Layout = MakeLayout();

// The block when the area's buffer holds its variables.
OBJ_tdst_GameObject* Block(OBJ_tdst_GameObject* self)
{
    // Null both when the variable cannot be reached and when its value names no object, so
    // ShowBlock needs a single test.
    const auto* block = GameFlow_pObjectVar<Ptr32<OBJ_tdst_GameObject>>(self, TrainingAreaVar("mo_Block"));
    return block ? AI_ActorCodeToObject(block->Get()) : nullptr;
}

void ShowBlock(OBJ_tdst_GameObject* self, bool shown)
{
    if (OBJ_tdst_GameObject* block = Block(self))
        AI_OBJSetHidden(block, shown ? 0 : 1);
}

void SpeakLine(OBJ_tdst_GameObject* self)
{
    // A line of 0 means no voice is set, and nothing is queued.
    if (const int32_t* line = GameFlow_pObjectVar<int32_t>(self, TrainingAreaVar("mk_VoiceLine")); line && *line)
        AI_SNDQueueVoice(self, static_cast<uint32_t>(*line), 0, 0.0f);
}

constexpr LEV_tdst_OnOffBodies OnOff[1] = {{SpeakLine}};
// Showing the block is the run body; TrainingArea_Enter repeats it from the saved bit.
constexpr LEV_tdst_RunBodies Runs[1] = {{[](OBJ_tdst_GameObject* self) { ShowBlock(self, true); }}};
constexpr LEV_tdst_EventScript Script = {&Layout, OnOff, Runs};
} // namespace

int32_t TrainingArea_Setup()
{
    fn_EnableMessageReceiveP100();
    // The block starts hidden, until the run body or TrainingArea_Enter shows it.
    if (OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject)
        ShowBlock(self, false);
    return AI_C_Code_CompiledEnd;
}

int32_t TrainingArea_Enter()
{
    LEV_i_EventEnter(Script);
    // A block shown before the save stays shown after the load.
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    // Read after LEV_i_EventEnter has done its work. Bit 0 stands for the single run entry, whose
    // effect on the block is applied again here; other bits are ignored.
    const int32_t* runs = self ? GameFlow_pObjectVar<int32_t>(self, TrainingAreaVar("mi_RunBits")) : nullptr;
    if (runs && (*runs & 1))
        ShowBlock(self, true);
    return AI_C_Code_CompiledEnd;
}

int32_t TrainingArea_Messages()
{
    // Uses the same Script as TrainingArea_Enter, so both work on one layout and one set of
    // bodies.
    return LEV_i_EventMessages(Script);
}
