// The in-game interface is built by a later issue: until then no element of
// it is ever made.
#include "MNUmenus.h"

// Gives the manager, pages, items, actions and visual sets of the in-game interface bodies that
// build and change nothing. Creators answer -1, lookups answer null and setters return at once, so
// a caller holds no element after any run of these calls. The answers agree with each other: no
// page is on top, a page reports itself idle and a list page reports no strings. No state is read
// or written, so the order of calls does not matter.
void CGUIManager::Update() {}
void CGUIManager::RemoveOwnerElements(void*) {}

// No element of the in-game interface is made yet: creations answer no
// index, lookups no element, and the front end has nothing to answer.
int32_t CGUIManager::CreatePage(void*) { return -1; }
int32_t CGUIManager::CreateItem(void*) { return -1; }
int32_t CGUIManager::CreateVisualSet(void*) { return -1; }
int32_t CGUIManager::CreateActionList(void*, int32_t, int32_t) { return -1; }
int32_t CGUIManager::CreateSelectItemAction(void*, int32_t) { return -1; }
int32_t CGUIManager::CreateCloseAction(void*, int32_t, int32_t, int32_t) { return -1; }
int32_t CGUIManager::CreateOpenPageAction(void*, int32_t, int32_t, int32_t) { return -1; }
int32_t CGUIManager::CreateMessageAction(void*, const void*) { return -1; }
int32_t CGUIManager::CreateSoundAction(void*, int32_t, uint32_t) { return -1; }
int32_t CGUIManager::CreateAnswerAction(void*, int32_t) { return -1; }
// The arguments are dropped, the float times included, so nothing is checked and odd values give
// the same -1 as sensible ones.
int32_t CGUIManager::CreateTransition(void*, int32_t, bool, int32_t, float, float, float) { return -1; }
int32_t CGUIManager::CreatePressInput(void*, int32_t, int32_t) { return -1; }
int32_t CGUIManager::CreateStickInput(void*, int32_t, int32_t, int32_t) { return -1; }
int32_t CGUIManager::CreateReleaseInput(void*, int32_t, int32_t) { return -1; }
int32_t CGUIManager::CreateGridPage(void*, int32_t, int32_t) { return -1; }
int32_t CGUIManager::CreateListPage(void*) { return -1; }
int32_t CGUIManager::CreateInputAction(void*) { return -1; }
// Null whatever the index, so a caller has to test the result before using it, here and in the
// lookups below.
CGUIPage* CGUIManager::GetPage(int32_t) const { return nullptr; }
CGUIListPage* CGUIManager::GetListPage(int32_t) const { return nullptr; }
CGUIGridPage* CGUIManager::GetGridPage(int32_t) const { return nullptr; }
CGUIItem* CGUIManager::GetItem(int32_t) const { return nullptr; }
CGUIInput* CGUIManager::GetInput(int32_t) const { return nullptr; }
CGUIAction* CGUIManager::GetAction(int32_t) const { return nullptr; }
CGUITransition* CGUIManager::GetTransition(int32_t) const { return nullptr; }
CGUIVisualSet* CGUIManager::GetVisualSet(int32_t) const { return nullptr; }
CGUIPage* CGUIManager::GetTopPage() const { return nullptr; }
// 0 and not -1, so this number alone does not tell a caller that there is no page; GetItem(0)
// still gives null.
int32_t CGUIManager::GetPageCurrentItem(int32_t) const { return 0; }
int32_t CGUIManager::IndexOfItem(const CGUIItem*) const { return -1; }
void CGUIManager::SetMessageBoxPage(int32_t, int32_t) {}
// The texts are not read and no box opens; the result is 0 for all kinds.
int32_t CGUIManager::ShowMessageBox(const char*, int32_t, int32_t, const char*, const char*, const char*) { return 0; }
int32_t CGUIManager::CloseMessageBox() { return 0; }
void CGUIManager::AnswerMessageBox(CGUIPage*, int32_t) {}

int32_t CGUIPage::GetState() const { return GUI_C_PageIdle; }
void* CGUIPage::GetOwner() const { return nullptr; }
// Compares with the state that GetState answers, so the two have to change together.
bool CGUIPage::IsInState(int32_t state) const { return state == GUI_C_PageIdle; }
// The page stays idle after this call, so code that waits for another state would not see it come.
void CGUIPage::Open(int32_t, int32_t, CGUIPage*) {}
void CGUIPage::Close(int32_t) {}
void CGUIPage::AddItem(CGUIItem*, int32_t, bool) {}
void CGUIPage::AddAction(CGUIAction*) {}
void CGUIPage::AddTransition(CGUITransition*, int32_t) {}
void CGUIPage::SetCurrentItem(CGUIItem*) {}
CGUIItem* CGUIPage::GetCurrentItem() const { return nullptr; }
int32_t CGUIListPage::GetStringCount() const { return 0; }
void CGUIListPage::RemoveString(const char*) {}
void CGUIListPage::FillItems() {}
int32_t CGUIListPage::GetFirstRowIndex() const { return 0; }
int32_t CGUIListPage::GetScrollPos() const { return 0; }
void CGUIListPage::AddString(const char*) {}
void CGUIListPage::ClearStrings() {}
// Null and not an empty string, in step with the count of 0 from GetStringCount.
const char* CGUIListPage::GetCurrentString() const { return nullptr; }
void CGUIGridPage::SetCell(CGUIItem*, bool, int32_t, int32_t) {}
void CGUIItem::AddAction(CGUIAction*) {}
void CGUIItem::AddTransition(CGUITransition*, int32_t) {}
void CGUIItem::SetFocusVisualSet(CGUIVisualSet*) {}
void CGUIItem::SetNormalVisualSet(CGUIVisualSet*) {}
CGUIVisualSet* CGUIItem::GetVisualSet() const { return nullptr; }
CGUIVisualSet* CGUIItem::GetFocusVisualSet() const { return nullptr; }
void CGUIItem::ShowVisualSet() {}
void CGUIItem::HideVisualSet() {}
void CGUIAction::AddInput(CGUIInput*) {}
void CGUIAction::AddChild(CGUIAction*) {}
void CGUIVisualSet::AddElementAndRefresh(void*, const char*, int32_t, int32_t, int32_t, int32_t, int32_t,
                                         const MATH_tdst_Vector*, const MATH_tdst_Vector*) {}
void CGUIVisualSet::AddElement(void*, uint32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                               const MATH_tdst_Vector*, const MATH_tdst_Vector*) {}
void CGUIVisualSet::AddEffectId(int32_t) {}
// Still 0 after the add calls above, so a loop up to this count makes no pass.
int32_t CGUIVisualSet::GetElementCount() const { return 0; }
void CGUIVisualSet::SetElementValue(int32_t, const char*) {}
void CGUIVisualSet::SetElementsValue(int32_t) {}
void CGUIVisualSet::SetLastValue(uint32_t, int32_t) {}
void CGUIVisualSet::Refresh() {}

int32_t GUI_GetPCMenuAnswer(int32_t) { return 0; }
