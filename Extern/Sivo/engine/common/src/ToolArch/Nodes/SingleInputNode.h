// The base of the nodes that take exactly one input: the connection
// bookkeeping, and time requests passed on to the input.
#pragma once

#include <cstdint>

#include "sndtool.h"

class SingleInputNode : public ToolNode
{
public:
    // One input whose format passes AcceptsFormat; key 0, else -1.
    int32_t Connect(ToolNode* input) override;
    // Disconnects `key` and connects `input`; on failure the previous input
    // comes back and 0 is answered.
    int32_t Reconnect(ToolNode* input, int32_t key) override;
    // Only key 0; 1 when an input was connected.
    int32_t Disconnect(int32_t key) override;
    void SeekTime(SndReal time) override;
    // The input's time; unknown without one.
    SndReal GetTime() override;

    ToolNode* GetInput() const { return m_pInput; }

protected:
    // Called once the input's format was accepted: 0 keeps it, -1 refuses.
    virtual int32_t OnConnect(const SndFormat&) { return 0; }

    uint32_t m_ulInputCount = 0;
    ToolNode* m_pInput = nullptr;
};
