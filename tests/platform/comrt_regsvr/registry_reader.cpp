// Prints what the probe recorded (Software\RegsvrProbe, value "call") in each hive of the registry this process
// reads, so that a test sees the registry as another user's process does.
#include <comrt/registry.h>

#include <cstdio>
#include <string>

int main()
{
    const struct {
        const char* label;
        HKEY hive;
    } hives[] = {{"machine", HKEY_LOCAL_MACHINE}, {"user", HKEY_CURRENT_USER}};
    for (const auto& h : hives) {
        std::string value;
        const LONG s = ComRtRegGetString(h.hive, "Software\\RegsvrProbe", "call", value);
        std::printf("%s: %s\n", h.label, s == ERROR_SUCCESS ? value.c_str() : ("error " + std::to_string(s)).c_str());
    }
    return 0;
}
