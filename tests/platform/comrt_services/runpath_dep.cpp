// The library that runpath_server loads through its run path; it loads runpath_leaf through its own.
#include <cstdint>

extern "C" int RunPathLeafValue();

// CLASS_E_CLASSNOTAVAILABLE once the leaf answered: the server passes it on, which shows the whole chain loaded.
extern "C" std::int32_t RunPathDepAnswer()
{
    return RunPathLeafValue() == 0x111 ? static_cast<std::int32_t>(0x80040111u)
                                       : static_cast<std::int32_t>(0x80004005u);
}
