// Reading what a library asks the loader for, from a file anyone may have made: a damaged or crafted one is named
// as such, and nothing outside the file is read (the sanitizer build catches a read past what was read in).
#include "elf_dynamic.h"
#include "runpath_layout.h"

#include <comrt/trusted_library.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <elf.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <link.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

using Ehdr = ElfW(Ehdr);
using Phdr = ElfW(Phdr);
using Dyn = ElfW(Dyn);

class ElfDynamic : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "comrt-elf-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        base = pattern;
        ::chmod(base.c_str(), 0755);
        std::ifstream in(RUNPATH_SERVER_PATH, std::ios::binary);
        server.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        ASSERT_GT(server.size(), sizeof(Ehdr));
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(base, ignored);
    }

    // What ReadDynamic makes of `bytes`: its refusal, or "needed <names> runpath <text>".
    std::string Read(const std::string& bytes) const
    {
        const std::string path = base + "/lib.so";
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        comrt_elf::Dynamic dynamic;
        std::string why = comrt_elf::ReadDynamic(fd, dynamic);
        ::close(fd);
        if (!why.empty())
            return why;
        std::string out = "needed";
        for (const std::string& name : dynamic.needed)
            out += " " + name;
        return out + (dynamic.isRunPath ? " runpath " : " rpath ") + dynamic.runPath.substr(0, 20);
    }

    template <class T>
    static T& At(std::string& bytes, std::size_t offset)
    {
        return *reinterpret_cast<T*>(bytes.data() + offset);
    }
    // The file offset of the server's dynamic entry with `tag` (its PT_DYNAMIC lies where its address says).
    static std::size_t Entry(std::string& bytes, ElfW(Sxword) tag)
    {
        const Ehdr& eh = At<Ehdr>(bytes, 0);
        for (std::size_t i = 0; i < eh.e_phnum; ++i) {
            const Phdr& ph = At<Phdr>(bytes, eh.e_phoff + i * sizeof(Phdr));
            if (ph.p_type != PT_DYNAMIC)
                continue;
            for (std::size_t at = ph.p_offset; at + sizeof(Dyn) <= ph.p_offset + ph.p_filesz; at += sizeof(Dyn))
                if (At<Dyn>(bytes, at).d_tag == tag)
                    return at;
        }
        ADD_FAILURE() << "no dynamic entry " << tag;
        return 0;
    }
    static std::size_t Segment(std::string& bytes, ElfW(Word) type)
    {
        const Ehdr& eh = At<Ehdr>(bytes, 0);
        for (std::size_t i = 0; i < eh.e_phnum; ++i)
            if (At<Phdr>(bytes, eh.e_phoff + i * sizeof(Phdr)).p_type == type)
                return eh.e_phoff + i * sizeof(Phdr);
        ADD_FAILURE() << "no segment " << type;
        return 0;
    }

    std::string base;
    std::string server;
};

TEST_F(ElfDynamic, ReadsWhatTheLoaderReads)
{
    const std::string read = Read(server);
    EXPECT_EQ(read.rfind("needed ", 0), 0u) << read;
    EXPECT_NE(read.find(" libcomrt_runpath_dep.so "), std::string::npos) << read;
    EXPECT_TRUE(read.ends_with(" runpath $ORIGIN/runpath-deps")) << read;
}

TEST_F(ElfDynamic, ADamagedOrCraftedFileIsNamedAsSuch)
{
    const struct {
        const char* label;
        std::function<void(std::string&)> damage;
        std::string says; // the start of the refusal
    } cases[] = {
        {"empty", [](std::string& b) { b.clear(); }, "is no ELF file (it is shorter than an ELF header)"},
        {"no ELF", [](std::string& b) { b[1] = 'X'; }, "is no ELF file"},
        {"another class", [](std::string& b) { b[EI_CLASS] = ELFCLASS32; }, "is an ELF file of another kind"},
        {"another machine",
         [](std::string& b) {
             At<Ehdr>(b, 0).e_machine = At<Ehdr>(b, 0).e_machine == EM_AARCH64 ? EM_X86_64 : EM_AARCH64;
         },
         "is an ELF file of another kind"},
        {"an executable", [](std::string& b) { At<Ehdr>(b, 0).e_type = ET_EXEC; }, "is no shared library (ELF type 2)"},
        {"cut after the header", [](std::string& b) { b.resize(sizeof(Ehdr) + 10); }, "is truncated"},
        {"cut inside what is loaded",
         [](std::string& b) {
             const Ehdr& eh = At<Ehdr>(b, 0);
             std::size_t end = 0;
             for (std::size_t i = 0; i < eh.e_phnum; ++i) {
                 const Phdr& ph = At<Phdr>(b, eh.e_phoff + i * sizeof(Phdr));
                 if (ph.p_type == PT_LOAD)
                     end = std::max<std::size_t>(end, ph.p_offset + ph.p_filesz);
             }
             b.resize(end - 1);
         },
         "is malformed (a loadable segment lies outside the file)"},
        {"program headers beyond the end", [](std::string& b) { At<Ehdr>(b, 0).e_phoff = ~ElfW(Off){0} - 8; },
         "is truncated"},
        {"too many program headers", [](std::string& b) { At<Ehdr>(b, 0).e_phnum = PN_XNUM; },
         "is malformed (it has 65535 program headers)"},
        {"program headers of another size", [](std::string& b) { At<Ehdr>(b, 0).e_phentsize = 7; },
         "is malformed (its program headers are 7 bytes each)"},
        {"dynamic entries at no loaded address",
         [](std::string& b) { At<Phdr>(b, Segment(b, PT_DYNAMIC)).p_vaddr = ~ElfW(Addr){0} - 100; },
         "is malformed (its dynamic entries lie in no loadable segment)"},
        {"a huge string table", [](std::string& b) { At<Dyn>(b, Entry(b, DT_STRSZ)).d_un.d_val = ~ElfW(Xword){0}; },
         "is malformed (its string table lies outside its loadable segments)"},
        {"a name outside the string table",
         [](std::string& b) { At<Dyn>(b, Entry(b, DT_NEEDED)).d_un.d_val = 1u << 30; },
         "is malformed (a name of its dynamic entries lies outside its string table)"},
        {"a name without its end",
         [](std::string& b) {
             At<Dyn>(b, Entry(b, DT_NEEDED)).d_un.d_val = At<Dyn>(b, Entry(b, DT_STRSZ)).d_un.d_val - 1;
             At<Dyn>(b, Entry(b, DT_STRSZ)).d_un.d_val -= 1;
         },
         "is malformed (a name of its dynamic entries lies outside its string table)"},
        {"two run paths", [](std::string& b) { At<Dyn>(b, Entry(b, DT_NEEDED)).d_tag = DT_RUNPATH; },
         "is malformed (it has more than one dynamic entry of tag 29)"},
        {"dynamic entries without an end",
         [](std::string& b) {
             // Its segment ends in the file, no zeros after it, and every entry up to there is a DT_DEBUG.
             const Phdr& dynamic = At<Phdr>(b, Segment(b, PT_DYNAMIC));
             const Ehdr& eh = At<Ehdr>(b, 0);
             for (std::size_t i = 0; i < eh.e_phnum; ++i) {
                 Phdr& load = At<Phdr>(b, eh.e_phoff + i * sizeof(Phdr));
                 if (load.p_type != PT_LOAD || dynamic.p_vaddr < load.p_vaddr ||
                     dynamic.p_vaddr - load.p_vaddr >= load.p_filesz)
                     continue;
                 load.p_memsz = load.p_filesz;
                 for (std::size_t at = dynamic.p_offset; at + sizeof(Dyn) <= load.p_offset + load.p_filesz;
                      at += sizeof(Dyn))
                     At<Dyn>(b, at).d_tag = DT_DEBUG;
             }
         },
         "is malformed (its dynamic entries have no end)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::string bytes = server;
        c.damage(bytes);
        const std::string outcome = Read(bytes);
        EXPECT_EQ(outcome.rfind(c.says, 0), 0u) << outcome;
    }
}

// A library whose dependencies cannot be read is not loaded: the refusal names it.
TEST_F(ElfDynamic, ALibraryThatCannotBeReadIsRefused)
{
    const RunPathLayout layout = LayRunPath(base, false, RUNPATH_SERVER_PATH, RUNPATH_DEP_PATH, RUNPATH_LEAF_PATH);
    fs::resize_file(layout.dep, 100);
    const ComRtTrustedFile file = ComRtOpenTrustedLibrary(layout.server);
    EXPECT_EQ(file.outcome, ComRtTrustedFile::Refused);
    EXPECT_EQ(file.refusal.rfind("the library '" + layout.dep + "' is truncated (it ends before the byte 64+", 0), 0u)
        << file.refusal;
    EXPECT_TRUE(file.refusal.ends_with(" that it refers to), so what it would load cannot be checked")) << file.refusal;
}

} // namespace
