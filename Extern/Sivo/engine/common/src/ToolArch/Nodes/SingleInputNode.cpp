/*
 * Keeps a node's single input link: Connect fills the slot only while it is empty and the format
 * passes both checks, and time calls go straight to the input.
 */
#include "SingleInputNode.h"

int32_t SingleInputNode::Connect(ToolNode* input)
{
    if (!input || m_ulInputCount == 1)
        return -1;
    SndFormat format;
    input->GetFormat(&format);
    if (!AcceptsFormat(&format) || OnConnect(format) != 0)
        return -1;
    m_pInput = input;
    m_ulInputCount = 1;
    return 0;
}

int32_t SingleInputNode::Reconnect(ToolNode* input, int32_t key)
{
    ToolNode* previous = m_pInput;
    // The old input has to go first, since Connect refuses while m_ulInputCount is 1.
    if (Disconnect(key) == 0)
        return 0;
    if (Connect(input) == 0)
        return 1;
    if (previous)
        Connect(previous);
    return 0;
}

int32_t SingleInputNode::Disconnect(int32_t key)
{
    if (key != 0 || m_ulInputCount == 0)
        return 0;
    m_pInput = nullptr;
    m_ulInputCount = 0;
    return 1;
}

void SingleInputNode::SeekTime(SndReal time)
{
    if (m_pInput)
        m_pInput->SeekTime(time);
}

SndReal SingleInputNode::GetTime()
{
    return m_pInput ? m_pInput->GetTime() : SND_C_UnknownTime;
}
