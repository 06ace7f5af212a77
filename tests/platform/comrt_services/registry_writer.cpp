// Child process of the registry tests: writes <count> values "<prefix>-<n>" under HKLM\Software\ComRtTest\Shared,
// one change per call, so that two such processes race on the same hive file.
#include <comrt/registry.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    std::string prefix = argv[1];
    int count = std::atoi(argv[2]);
    for (int i = 0; i < count; ++i) {
        std::string name = prefix + "-" + std::to_string(i);
        if (ComRtRegSetString(HKEY_LOCAL_MACHINE, "Software\\ComRtTest\\Shared", name, name) != ERROR_SUCCESS) {
            std::fprintf(stderr, "write %s failed\n", name.c_str());
            return 1;
        }
    }
    return 0;
}
