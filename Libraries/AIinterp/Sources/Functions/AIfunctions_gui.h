// The direct forms of the in-game interface built-ins: elements made for
// their owner and named by index, pages opened and closed, list and grid
// pages filled, message boxes, and the game settings word the scripts read.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;
struct MATH_tdst_Vector;
struct AI_tdst_TextRef;
struct AI_tdst_Message;

void AI_GUIRemoveOwnerElements(OBJ_tdst_GameObject* owner);
// The new page's index; the front end learns its name.
int32_t AI_GUICreatePage(OBJ_tdst_GameObject* owner, const char* name);
int32_t AI_GUICreatePressInput(OBJ_tdst_GameObject* owner, int32_t pad, int32_t action);
int32_t AI_GUICreateStickInput(OBJ_tdst_GameObject* owner, int32_t pad, int32_t stick, int32_t direction);

int32_t AI_GUICreateItem(OBJ_tdst_GameObject* owner, const char* name);
int32_t AI_GUICreateVisualSet(OBJ_tdst_GameObject* owner, const char* name);
int32_t AI_GUICreateActionList(OBJ_tdst_GameObject* owner, const char* name, int32_t first, int32_t second);
int32_t AI_GUICreateSelectItemAction(OBJ_tdst_GameObject* owner, const char* name, int32_t item);
int32_t AI_GUICreateCloseAction(OBJ_tdst_GameObject* owner, const char* name, int32_t value, int32_t page,
                                int32_t value2);
int32_t AI_GUICreateOpenPageAction(OBJ_tdst_GameObject* owner, const char* name, int32_t page, int32_t value,
                                   int32_t value2);
int32_t AI_GUICreateMessageAction(OBJ_tdst_GameObject* owner, const char* name, AI_tdst_Message* message);
int32_t AI_GUICreateSoundAction(OBJ_tdst_GameObject* owner, const char* name, int32_t group, uint32_t soundEvent);
int32_t AI_GUICreateAnswerAction(OBJ_tdst_GameObject* owner, const char* name, int32_t value);
int32_t AI_GUICreateTransition(OBJ_tdst_GameObject* owner, const char* name, int32_t kind, int32_t from, int32_t to,
                               float fade, float delay, float total);
int32_t AI_GUIGetPageCurrentItem(int32_t page);
void AI_GUISetMessageBoxPage(int32_t page, int32_t slot);
// The box id.
int32_t AI_GUIShowMessageBox(const char* text, int32_t slot, int32_t selected, const char* a, const char* b,
                             const char* c);
int32_t AI_GUIGetPCMenuAnswer(int32_t box);

int32_t AI_GUIHasActivePage();
// Opens an idle page; the front end is told of the request in every case.
void AI_GUIOpenPage(int32_t page, int32_t value, int32_t value2);
// Page -1 is the top page.
void AI_GUIClosePage(int32_t page, int32_t value);
// The item.
int32_t AI_GUIPageAddItem(int32_t page, int32_t item, int32_t list, int32_t makeCurrent);
void AI_GUIPageAddAction(int32_t page, int32_t action);
void AI_GUIPageAddTransition(int32_t page, int32_t transition, int32_t list);
void AI_GUIItemAddAction(int32_t item, int32_t action);
void AI_GUIItemAddTransition(int32_t item, int32_t transition, int32_t list);
void AI_GUIItemSetVisualSet(int32_t item, int32_t set);
void AI_GUIItemSetNormalVisualSet(int32_t item, int32_t set);
void AI_GUIActionAddChild(int32_t action, int32_t child);
void AI_GUIActionAddInput(int32_t action, int32_t input);
void AI_GUIVisualSetAddElement(OBJ_tdst_GameObject* owner, int32_t set, const char* text, int32_t a, int32_t b,
                               int32_t c, int32_t d, int32_t e, const MATH_tdst_Vector* position,
                               const MATH_tdst_Vector* size);
void AI_GUIVisualSetAddElementNoRefresh(OBJ_tdst_GameObject* owner, int32_t set, const AI_tdst_TextRef* text, int32_t a,
                                        int32_t b, int32_t c, int32_t d, int32_t e,
                                        const MATH_tdst_Vector* position, const MATH_tdst_Vector* size);
void AI_GUIVisualSetAddEffectId(int32_t set, int32_t id);
void AI_GUIVisualSetSetElementValue(int32_t set, int32_t element, const char* text);
// Item -1 is the page's current item.
void AI_GUIPageSetCurrentItem(int32_t page, int32_t item);
void AI_GUIItemShowVisualSet(int32_t item, int32_t show);
// Tutorial frequency in bits 0-1, the two debug switches off in bits 2 and 3,
// tutorials off in bit 9, effects, voices and music volumes (0-15) in bits
// 16-19, 20-23 and 24-27.
int32_t AI_GUIGetGameSettings();

// The text buffer the scripts build long list strings in (256 bytes with
// its end); null until first used.
const char* AI_GUIGetTextBuffer();
