// Random bytes as a menu package: read with the library's reader over
// factories that make every widget the library owns, then every area is
// timed, updated, measured and drawn and every focusable element hears keys
// and the pointer. Data errors are reported, never fatal.
#include "FNT_Font.h"
#include "MNU_Area.h"
#include "MNU_Check.h"
#include "MNU_DisplayStack.h"
#include "MNU_Element.h"
#include "MNU_Factory.h"
#include "MNU_Image.h"
#include "MNU_Instance.h"
#include "MNU_LoadVisitor.h"
#include "MNU_Material.h"
#include "MNU_MenuSystem.h"
#include "MNU_Package.h"
#include "MNU_Text.h"

#include <cstdint>
#include <string>

namespace
{
// Texture loads always fail, yet a fixed 64 by 64 size is reported, so measuring and drawing have
// nonzero dimensions without image files.
class NoTextureMaterial : public MNU_CMaterial
{
public:
    bool LoadTexture(const char*, const char*) override { return false; }
    void ShareTexture(MNU_CMaterial*, MNU_CMaterial*) override {}
    void GetTextureSize(int& w, int& h) const override { w = h = 64; }
};

// A font that draws nothing, loaded under any name.
class WidthFont : public FNT_CFont
{
public:
    bool Load(const char*, const char* szName) override
    {
        SetName(szName);
        m_ucNominalSize = 12;
        return true;
    }
    void DrawText(const char16_t*, float, float, float, uint32_t, bool, bool, bool, int) override {}
    int GetCharWidth(char16_t c) const override { return c < 32 ? 0 : 7; }
    int GetTextWidth(const char16_t* p) const override
    {
        // The first unit below 32 ends the measure, a line break as well as the terminator:
        // "ab\ncd" gives 14, not 28.
        int w = 0;
        for (; *p >= 32; ++p)
            w += 7;
        return w;
    }
    bool HasNominalSize() const override { return true; }
    int GetKind() const override { return FNT_KIND_PIXMAP; }
};

// Replaces pixmap fonts only; other kinds still come from the library's own factory.
class Fonts : public FNT_CFontFactory
{
public:
    FNT_CFont* CreateFont(int eKind) override
    {
        return eKind == FNT_KIND_PIXMAP ? new WidthFont : FNT_CFontFactory::CreateFont(eKind);
    }
};

class Widgets : public MNU_CWidgetFactory
{
public:
    MNU_CWidget* CreateImage() override { return new MNU_CImage; }
    MNU_CWidget* CreateText() override { return new MNU_CText; }
    MNU_CWidget* CreatePlaceholder() override { return new MNU_CPlaceholder; }
    MNU_CMaterial* CreateMaterial() override { return new NoTextureMaterial; }
};

class Readers : public MNU_CVisitorFactory
{
public:
    MNU_CLoadVisitor* CreateLoadVisitor(MNU_CPackage* p, const std::string& root, MNU_CMenuSystem* s) override
    {
        return new MNU_CLoadVisitor(p, root, &s->GetPackages());
    }
};

// Sets the area's time and marks it playing before the update, then measures and draws it, and
// only afterwards sends events to its focusable elements.
void Exercise(MNU_CArea* pArea)
{
    pArea->SetTime(0.3f, true);
    pArea->m_bPlaying = true;
    pArea->Update(0.7f);
    MNU_SRect bounds;
    pArea->GetBounds(bounds);
    pArea->Draw();
    for (MNU_CElement* pElement : pArea->GetElements())
    {
        MNU_CFocusable* pFocusable = MNU_CUtil::AsFocusable(pElement);
        if (!pFocusable)
            continue;
        MNU_CWidget* pWidget = pFocusable->GetWidget();
        pFocusable->Focus();
        for (int iKey : {0, 8, 13, 27, 35, 36, 37, 38, 39, 40, 127})
        {
            pWidget->OnKeyDown(pFocusable, {iKey, 'a'});
            pWidget->OnKeyUp(pFocusable, {iKey, 0});
        }
        // Starts at zero in case the widget leaves the hot spot unset. The events then form a
        // short drag, pressed at the spot and released 3 units to the right; the cast brings the
        // sum back to 16 bits, so 32767 becomes -32766.
        int16_t x = 0, y = 0;
        pWidget->GetHotSpot(x, y);
        pWidget->OnPointerEnter(pFocusable);
        pWidget->OnPointerDown(pFocusable, {1, x, y});
        pWidget->OnPointerMove(pFocusable, {1, static_cast<int16_t>(x + 3), y});
        pWidget->OnPointerUp(pFocusable, {1, static_cast<int16_t>(x + 3), y});
        pWidget->OnPointerLeave(pFocusable);
        pFocusable->Unfocus();
        pElement->Draw();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Built on the first input and kept for all later ones, so its package list is shared between
    // runs while each input gets a package of its own.
    static MNU_CMenuSystem* s_pSystem = []
    {
        MNU_SetErrorSink([](const char*) {});
        return new MNU_CMenuSystem(new Readers, new Widgets, new Fonts);
    }();
    auto* pPackage = new MNU_CPackage("fuzz");
    {
        // The inner scope ends the reader before the areas are exercised and the package is
        // deleted. Only text that parsed is visited.
        MNU_CLoadVisitor reader(pPackage, "/nonexistent-menu-root", &s_pSystem->GetPackages());
        if (reader.LoadText(std::string(reinterpret_cast<const char*>(data), size)))
            pPackage->Accept(&reader);
    }
    for (MNU_CArea* pArea : pPackage->GetAreas())
        Exercise(pArea);
    // Whatever drawing puts on the display stack must be taken off again; a leftover entry would
    // carry over into the next input, so it traps here.
    if (MNU_CDisplayStack::GetCount() != 0)
        __builtin_trap();
    delete pPackage;
    return 0;
}
