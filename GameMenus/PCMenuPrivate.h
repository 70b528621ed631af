// What only the front end's own files share: the page names, the box pages'
// handlers, text insertion and the way the glue reaches the game's interface.
// Private to GameMenus.
#pragma once

#include <cstdint>
#include <string>

class PCMenuManager;
class MNU_CElement;
class MNU_CPage;
class CGUIPage;

// The name of a front-end page inside its package; null for the reserved
// index and indexes past the table.
const char* PCMenu_PageName(int32_t page);
// The package that holds a page.
int32_t PCMenu_PackageOf(int32_t page);

// The answer, plain, timed and info box handlers of pages 4, 5, 6, 9, 10.
void PCMenuBoxes_Register(PCMenuManager& manager);
// Copies the text with "{0}" to "{2}" replaced by the inserts; any other
// three-character brace group is dropped.
std::string PCMenu_InsertStrings(const char* text, const std::string (&inserts)[3]);
// Lays a message box page out around the centre line (y = 240).
void PCMenu_LayOutBox(MNU_CPage* page);
// A printf-like format from the text settings with one whole number: only
// "%d"-style conversions take the number and "%%" gives "%"; anything else
// is copied, so that texts never reach a real printf.
std::string PCMenu_FormatCount(const char* format, int32_t n);
// Single-byte text to UTF-16, byte values as code points.
std::u16string PCMenu_Widen(const std::string& text);
// Sets the text of a text widget or the caption of a button instance.
void PCMenu_SetElementText(MNU_CElement* element, const std::u16string& text);

// The game's interface as the glue sees it: its top page, that page's owner
// and the answer to a page's message box. Test programs may stand in.
struct PCMenuGlue_tdst_GameInterface
{
    CGUIPage* (*pfn_GetTopPage)();
    void* (*pfn_GetOwner)(CGUIPage* page);
    void (*pfn_AnswerMessageBox)(CGUIPage* page, int32_t answer);
};
extern PCMenuGlue_tdst_GameInterface PCMenuGlue_gst_GameInterface;

// The game settings tell the scripts of their changes through the glue.
void PCMenuGlue_ConnectSettings();
// Forgets the last target object and the group-1 play (a new manager).
void PCMenuGlue_Reset();
