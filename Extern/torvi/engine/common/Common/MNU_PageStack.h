// The pages on screen, bottom first. Pages from the most recent exclusive
// entry up are updated and drawn; only the top page hears events.
#pragma once

#include "MNU_Events.h"

#include <cstdint>
#include <vector>

class MNU_CPage;

class MNU_CPageStack
{
public:
    MNU_CPageStack(bool bNotifyHandlers, bool bPlayAnimations)
        : m_bNotifyHandlers(bNotifyHandlers), m_bPlayAnimations(bPlayAnimations)
    {
    }

    void Push(MNU_CPage* pPage, bool bExclusive);
    // Removes one entry, or with bAll the overlays together with the exclusive page they lie on.
    // Does nothing on an empty stack.
    void RemoveTop(bool bAll);
    void Update(float fDt);
    void Draw();
    // Returns the lowest visible page or the top one, and null when the stack is empty.
    MNU_CPage* GetPage(bool bFirstVisible) const;

    void OnKeyDown(const MNU_SKeyEvent* pEvent);
    void OnKeyUp(const MNU_SKeyEvent* pEvent);
    void OnPointerDown(const MNU_SPointerEvent* pEvent);
    void OnPointerUp(const MNU_SPointerEvent* pEvent);
    void OnDoubleClick(const MNU_SPointerEvent* pEvent);
    void OnPointerMove(const MNU_SPointerEvent* pEvent);
    void RefreshPointer(int16_t x, int16_t y);

    int32_t GetCount() const { return m_nEntries; }
    int32_t GetFirstVisible() const { return m_iFirstVisible; }
    // No range check: i must lie between 0 and GetCount() - 1.
    bool IsExclusive(int32_t i) const { return m_Entries[i].m_bExclusive; }
    MNU_CPage* GetEntry(int32_t i) const { return m_Entries[i].m_pPage; }
    void FreeStorage();

private:
    struct SEntry
    {
        MNU_CPage* m_pPage;
        bool m_bExclusive;
    };

    void SendPointer(MNU_CPage* pPage);
    void ComputeFirstVisible();
    template <class TEvent, class TCall>
    void ToTop(const TEvent* pEvent, TCall call);

    std::vector<SEntry> m_Entries;
    // Equals m_Entries.size() except in the middle of a push or a pop.
    int32_t m_nEntries = 0;
    // Index of the topmost exclusive entry, or 0 when empty.
    int32_t m_iFirstVisible = 0;
    bool m_bNotifyHandlers;
    bool m_bPlayAnimations;
    // Last pointer position seen, replayed to a page that reaches the top.
    int16_t m_wPointerX = 0;
    int16_t m_wPointerY = 0;
};
