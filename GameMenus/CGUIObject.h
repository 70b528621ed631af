// What every object of the in-game interface has: its owner, the game
// object of the script that made it, which removals go by.
#pragma once

class CGUIObject
{
public:
    explicit CGUIObject(void* owner) : m_p_Owner(owner) {}
    virtual ~CGUIObject() = default;
    CGUIObject(const CGUIObject&) = delete;
    CGUIObject& operator=(const CGUIObject&) = delete;

    void* GetOwner() const { return m_p_Owner; }
    // Drops every reference to an object that is about to be deleted, so
    // that objects of other owners never point at freed memory.
    virtual void Forget(const CGUIObject*) {}

protected:
    void* m_p_Owner;
};
