// Fuzz target: the dynamic entries of a library file, read as they are before a library is loaded. Any file may be
// handed over, so every input either reads or is named damaged, and what is read lies within the file.
#include "FuzzInput.h"

#include "platform/comrt/src/elf_dynamic.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const int fd = ::memfd_create("elf", MFD_CLOEXEC);
    FUZZ_CHECK(fd >= 0);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        FUZZ_CHECK(n > 0);
        done += static_cast<std::size_t>(n);
    }
    comrt_elf::Dynamic dynamic;
    const std::string why = comrt_elf::ReadDynamic(fd, dynamic);
    ::close(fd);
    // A refusal completes "the library '...' ".
    if (!why.empty()) {
        FUZZ_CHECK(why.rfind("is ", 0) == 0 || why.rfind("could not ", 0) == 0);
        return 0;
    }
    // A name is a whole string of the file: no longer than the file, no NUL inside.
    for (const std::string& name : dynamic.needed)
        FUZZ_CHECK(name.size() < size && name.find('\0') == std::string::npos);
    FUZZ_CHECK(dynamic.runPath.size() < size || dynamic.runPath.empty());
    FUZZ_CHECK(dynamic.hasRunPath || dynamic.runPath.empty());
    return 0;
}
