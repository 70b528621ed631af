// Hears the sound engine's error reports while a test runs.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "sndwin.h"

// The hook is a plain function without context, so reports go to a static list. Keep one log at a
// time: a second clears the first one's reports, and destroying either removes the hook.
class ErrorLog
{
public:
    ErrorLog()
    {
        s_Reports.clear();
        SND_fn_vSetErrorHookSnd(&Hear);
    }
    ~ErrorLog() { SND_fn_vSetErrorHookSnd(nullptr); }
    const std::vector<std::pair<int, std::string>>& Reports() const { return s_Reports; }
    bool Has(int code) const
    {
        for (const auto& r : s_Reports)
            if (r.first == code)
                return true;
        return false;
    }

private:
    static void Hear(int32_t code, const char* text) { s_Reports.emplace_back(code, text); }
    static inline std::vector<std::pair<int, std::string>> s_Reports;
};
