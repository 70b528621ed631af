// A group of objects for the modifiers that name group members by index.
#pragma once

#include <vector>

#include "Math/TABles.h"
#include "OBJstruct.h"
#include "WORlists.h"

class TestGroup
{
public:
    explicit TestGroup(const std::vector<OBJ_tdst_GameObject*>& members)
    {
        m_group = new GRP_tdst_Group{};
        // The test owns the group: objects letting go of it never free it.
        m_group->l_NbRefs = 1 << 20;
        m_group->pst_AllObjects = new TAB_tdst_Table{};
        const auto n = static_cast<uint32_t>(members.size());
        TAB_PairTable_Init(m_group->pst_AllObjects, n, 1.0f);
        TAB_tdst_PairElem* pairs = TAB_PairTable_First(m_group->pst_AllObjects);
        for (uint32_t i = 0; i < n; i++)
            pairs[i].ul_Ptr = host::Addr32(members[i]);
        m_group->pst_AllObjects->p_NextElem = reinterpret_cast<uint32_t*>(pairs + n);
        m_group->pst_AllObjects->ul_NbElems = n;
    }
    ~TestGroup()
    {
        TAB_Destroy(m_group->pst_AllObjects);
        delete m_group->pst_AllObjects.Get();
        delete m_group;
    }
    TestGroup(const TestGroup&) = delete;
    TestGroup& operator=(const TestGroup&) = delete;
    GRP_tdst_Group* Get() const { return m_group; }

private:
    GRP_tdst_Group* m_group;
};
