// A one-line text field: a field area drawn with the text as its caption and
// a caret area drawn after the character the caret stands before.
#pragma once

#include "MNU_Link.h"
#include "MNU_State.h"
#include "MNU_Util.h"
#include "MNU_Widget.h"

#include <cstdint>
#include <string>

class MNU_CText;
class MNU_CFocusable;

class MNU_CEditBox : public MNU_CWidget
{
public:
    // The caret is a 16-bit index: no text grows past it, limit or not.
    static constexpr size_t MAX_LENGTH = 32767;

    MNU_CEditBox() : MNU_CWidget(new MNU_CState) {}

    void Accept(MNU_CWidgetVisitor* pVisitor) override { pVisitor->VisitEditBox(this); }
    void Draw() override;
    int GetType() const override { return MNU_WT_EDITBOX; }
    void GetRect(MNU_SRect& rect) const override;
    void Update(float fTime) override;
    bool OnKeyDown(MNU_CElement* pElement, const MNU_SKeyEvent& event) override;
    bool OnPointerDown(MNU_CElement* pElement, const MNU_SPointerEvent& event) override;
    bool OnPointerEnter(MNU_CElement* pElement) override;
    bool OnPointerLeave(MNU_CElement* pElement) override;
    void OnStateChanged(MNU_CElement* pElement) override;

    void SetText(const std::u16string& text);
    const std::u16string& GetText() const { return m_Text; }
    int16_t GetCaret() const { return m_wCaret; }
    bool IsEditing() const { return m_isEditing; }
    void PlaceCaret(const MNU_SPointerEvent& pointer);
    void BeginEdit();

    MNU_CAreaLink m_FieldLink;
    MNU_CAreaLink m_CaretLink;
    int16_t m_wLimit = 0;

private:
    MNU_CText* FieldText() const;
    int16_t Length() const { return static_cast<int16_t>(m_Text.size()); }
    void StopEditing();

    float m_fAreaTime = 0.0f;
    float m_fLastUpdate = 0.0f;
    std::u16string m_Text;
    int16_t m_wCaret = 0;
    bool m_isEditing = false;
    std::u16string m_SavedText;
};
