// The menu library, the front-end menu manager and the in-game interface as
// the engine starts, updates and closes them.
#pragma once

class MNU_CPageStack
{
public:
    // Per-frame update of the visible pages.
    void Update(float frameSeconds);
};

class MNU_CMenuSystem
{
public:
    MNU_CMenuSystem();
    void Shutdown();
    MNU_CPageStack* GetPageStack() { return &m_PageStack; }

private:
    MNU_CPageStack m_PageStack;
};

class PCMenuManager
{
public:
    void Start();
    // Either of the two release flags is set.
    bool HasPendingReleases() const;
    void ReleasePendingPages();
};

class CGUIManager
{
public:
    void Update();
    // Removes the elements of the owner (every ownerless one with null).
    void RemoveOwnerElements(void* owner);
};
