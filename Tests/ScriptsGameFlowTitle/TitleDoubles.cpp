// This program's doubles: recorded, or answering what the tests set.
#include "TitleDoubles.h"

#include "AIhook.h"
#include "AIcompiled.h"
#include "AIinterp.h"
#include "SOUNDbinding.h"

#include <deque>
#include <string>

namespace title
{
// The one state that the doubles below share: a test writes the answers into it and reads the
// recorded boxes, lines and components back. It is global, so the menu fixture assigns a fresh
// Doubles in its SetUp to keep one test's values out of the next.
Doubles t;
}

using title::t;

int32_t AI_COLBVContainsObject(OBJ_tdst_GameObject*, OBJ_tdst_GameObject*)
{
    return t.HeroInside ? 1 : 0;
}

int32_t AI_COLGetActiveCobs(OBJ_tdst_GameObject*)
{
    return t.ActiveCobs;
}

void fn_bIsHeroSettled(OBJ_tdst_GameObject*, int32_t* out)
{
    *out = t.Settled;
}

void fn_SetPlayerControl(OBJ_tdst_GameObject* hero, int32_t control)
{
    AI_ReportBuiltin("fn_SetPlayerControl", hero, {double(control)});
}

int32_t AI_GUIShowMessageBox(const char* text, int32_t slot, int32_t selected, const char* a, const char* b,
                             const char* c)
{
    AI_ReportBuiltin("AI_GUIShowMessageBox", nullptr, {double(slot), double(selected)});
    // Null texts are stored as empty strings, because a std::string cannot be built from a null
    // pointer.
    t.Boxes.push_back({text ? text : "", slot, selected, {a ? a : "", b ? b : "", c ? c : ""}});
    return t.NextBox++;
}

void SOUND_PauseAll()
{
    AI_ReportBuiltin("SOUND_PauseAll", nullptr, {});
}

void SOUND_ResumeAll()
{
    AI_ReportBuiltin("SOUND_ResumeAll", nullptr, {});
}

// Text banks: the tests' banks, and "<index>" for every other bank.
const char* AI_GetTextRefString(const AI_tdst_TextRef* ref)
{
    // A deque leaves its elements in place when it grows at the end, so pointers handed out by
    // earlier calls stay valid. A vector could move the strings and break them.
    static std::deque<std::string> kept;
    if (!ref)
        return nullptr;
    // A scripted bank answers null outside its range: with two texts, index 1 gives the second and
    // index 2 gives null.
    if (auto it = t.Banks.find(ref->ul_Key); it != t.Banks.end())
        return ref->i_Index >= 0 && static_cast<size_t>(ref->i_Index) < it->second.size()
                   ? it->second[ref->i_Index].c_str()
                   : nullptr;
    return kept.emplace_back(std::to_string(ref->i_Index)).c_str();
}

int32_t AI_GetTextRefRemaining(const AI_tdst_TextRef* ref)
{
    if (!ref)
        return 0;
    auto it = t.Banks.find(ref->ul_Key);
    if (it == t.Banks.end() || ref->i_Index < 0)
        return 0;
    // Counts the texts from the index to the end, the indexed one included: five texts and index 3
    // leave 2, while index 7 gives -2 and so 0. Unscripted banks report 0, although
    // AI_GetTextRefString answers for them.
    const int32_t n = static_cast<int32_t>(it->second.size()) - ref->i_Index;
    return n > 0 ? n : 0;
}

// The text display's strings.
void AI_TEXTSetString(OBJ_tdst_GameObject*, int32_t string, const char* text)
{
    // The first call for a string number creates its Line with the defaults, so its other fields
    // can be read before anything sets them.
    t.Lines[string].Text = text ? text : "";
}

void AI_TEXTSetLettersColor(OBJ_tdst_GameObject*, int32_t string, int32_t, int32_t, int32_t colour)
{
    t.Lines[string].Colour = static_cast<uint32_t>(colour);
}

void AI_TEXTSetLettersAlpha(OBJ_tdst_GameObject*, int32_t string, int32_t, int32_t, int32_t alpha)
{
    t.Lines[string].Alpha = alpha;
}

void AI_TEXTSetStringPosition(OBJ_tdst_GameObject*, int32_t string, const MATH_tdst_Vector* position)
{
    t.Lines[string].Pos = *position;
}

// Object built-ins the small models reach: recorded, so the bench keeps
// its objects.
int32_t AI_OBJDestroy(OBJ_tdst_GameObject* object)
{
    AI_ReportBuiltin("AI_OBJDestroy", object, {});
    return AI_C_Code_CompiledEnd;
}

void AI_GFXSetScreenEffect(OBJ_tdst_GameObject* object, int32_t effect, int32_t on, int32_t parameter, float value)
{
    AI_ReportBuiltin("AI_GFXSetScreenEffect", object, {double(effect), double(on), double(parameter), value});
}

void AI_GROSetLayerMode(OBJ_tdst_GameObject* object, int32_t material, int32_t layer, int32_t mode)
{
    AI_ReportBuiltin("AI_GROSetLayerMode", object, {double(material), double(layer), double(mode)});
}

MATH_tdst_Vector* AI_VIEWWorldToScreen(int32_t, const MATH_tdst_Vector*, MATH_tdst_Vector* out)
{
    *out = {0.7f, 0.4f, 5.0f};
    return out;
}

void OBJ_SetScale(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* scale)
{
    AI_ReportBuiltin("OBJ_SetScale", object, {scale->x, scale->y, scale->z});
}

int32_t AI_DYNSetSpeed(OBJ_tdst_GameObject* object, MATH_tdst_Vector* speed)
{
    AI_ReportBuiltin("AI_DYNSetSpeed", object, {speed->x, speed->y, speed->z});
    return 0;
}

// The save layer, the movie requests and real time.
void AI_SAVLoadGame(int32_t slot)
{
    AI_ReportBuiltin("AI_SAVLoadGame", nullptr, {double(slot)});
}

void AI_SAVRestoreUniverseVars()
{
    AI_ReportBuiltin("AI_SAVRestoreUniverseVars", nullptr, {});
}

int32_t AI_VIDPlayMovieFile(const char* name, int32_t skippable, int32_t loading)
{
    // The name becomes part of the recorded call name, since the argument list holds only numbers.
    // A test has to search for the whole text, name included.
    const std::string call = std::string("AI_VIDPlayMovieFile ") + name;
    AI_ReportBuiltin(call.c_str(), nullptr, {double(skippable), double(loading)});
    return 1;
}

float AI_VIDGetRealTime()
{
    // Stands still until a test writes it, so real time can run apart from the frame steps.
    return t.RealTime;
}

void AI_INOSetPauseBoxEnable(int32_t value)
{
    AI_ReportBuiltin("AI_INOSetPauseBoxEnable", nullptr, {double(value)});
}

void GFX_OverlaySetCompFlags(OBJ_tdst_GameObject*, int32_t id, int32_t n, uint32_t set, uint32_t clear)
{
    // Bits are cleared before they are set, so a bit in both masks ends up set. Calls for other
    // ids leave no trace.
    if (id == 82)
        t.Components[n] = (t.Components[n] & ~clear) | set;
}

MATH_tdst_Vector* AI_INOGetMoveStick(int32_t, MATH_tdst_Vector* out)
{
    *out = t.MoveStick;
    return out;
}

MATH_tdst_Vector* AI_INOGetLookStick(int32_t, MATH_tdst_Vector* out)
{
    *out = {0.0f, 0.0f, 0.0f};
    return out;
}
