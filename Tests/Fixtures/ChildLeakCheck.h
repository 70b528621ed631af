// Death-test children that end with the test's own frames still holding
// memory (an exit from inside the statement) are not leaking: while one of
// these lives, children started again from the top run without the leak
// check. The setting is put back when it goes.
#pragma once

#include <cstdlib>
#include <string>

namespace fix
{
class ChildLeakCheckOff
{
  public:
    ChildLeakCheckOff()
    {
        const char* was = std::getenv("ASAN_OPTIONS");
        m_Had = was != nullptr;
        m_Before = was ? was : "";
        setenv("ASAN_OPTIONS", (m_Before + (m_Before.empty() ? "" : ":") + "detect_leaks=0").c_str(), 1);
    }
    ~ChildLeakCheckOff()
    {
        if (m_Had)
            setenv("ASAN_OPTIONS", m_Before.c_str(), 1);
        else
            unsetenv("ASAN_OPTIONS");
    }
    ChildLeakCheckOff(const ChildLeakCheckOff&) = delete;
    ChildLeakCheckOff& operator=(const ChildLeakCheckOff&) = delete;

  private:
    bool m_Had = false;
    std::string m_Before;
};
} // namespace fix
