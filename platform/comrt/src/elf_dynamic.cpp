#include "elf_dynamic.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

// The ELF header of this library as loaded (the linker's name for it): its machine is the running process's.
extern "C" __attribute__((visibility("hidden"))) const ElfW(Ehdr) __ehdr_start;

namespace comrt_elf {

namespace {

using Ehdr = ElfW(Ehdr);
using Phdr = ElfW(Phdr);
using Dyn = ElfW(Dyn);
using Addr = ElfW(Addr);

// Bounds on what a library may make this check read; real ones stay far below.
constexpr std::size_t kMaxSegments = 4096;
constexpr std::size_t kMaxDynamicEntries = 65536;
constexpr std::uint64_t kMaxStringTable = 64u << 20;

#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr unsigned char kNativeData = ELFDATA2LSB;
#else
constexpr unsigned char kNativeData = ELFDATA2MSB;
#endif
constexpr unsigned char kNativeClass = sizeof(Addr) == 8 ? ELFCLASS64 : ELFCLASS32;

// The fields of an ELF header that decide whether the loader takes the file for this process; they lie at the same
// offsets in either class.
struct Ident {
    unsigned char ident[EI_NIDENT];
    std::uint16_t type;
    std::uint16_t machine;
};

class Reader {
public:
    Reader(int fd, std::uint64_t size) : fd_(fd), size_(size) {}

    // Whether [offset, offset + length) lies within the file.
    bool Holds(std::uint64_t offset, std::uint64_t length) const { return offset <= size_ && length <= size_ - offset; }
    // Reads [offset, offset + length) whole, or says why not.
    std::string Read(std::uint64_t offset, void* into, std::size_t length) const
    {
        if (!Holds(offset, length))
            return "is truncated (it ends before the byte " + std::to_string(offset) + "+" + std::to_string(length) +
                   " that it refers to)";
        auto* at = static_cast<char*>(into);
        while (length > 0) {
            const ssize_t n = ::pread(fd_, at, length, static_cast<off_t>(offset));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return n < 0 ? std::string("could not be read (") + std::strerror(errno) + ")" : "is truncated";
            at += n;
            offset += static_cast<std::uint64_t>(n);
            length -= static_cast<std::size_t>(n);
        }
        return {};
    }

private:
    int fd_;
    std::uint64_t size_;
};

// The loadable segments, through which the loader sees the file's addresses.
class Image {
public:
    explicit Image(std::vector<Phdr> loads) : loads_(std::move(loads)) {}

    // The segment whose file bytes hold the address `address` (null when none does), where the file holds it, and
    // how many of the segment's file bytes follow it.
    const Phdr* Locate(Addr address, std::uint64_t& offset, std::uint64_t& available) const
    {
        for (const Phdr& ph : loads_) {
            if (address >= ph.p_vaddr && address - ph.p_vaddr < ph.p_filesz) {
                offset = ph.p_offset + (address - ph.p_vaddr);
                available = ph.p_filesz - (address - ph.p_vaddr);
                return &ph;
            }
        }
        return nullptr;
    }

private:
    std::vector<Phdr> loads_;
};

std::string CheckHeader(const Ehdr& eh)
{
    if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0)
        return "is no ELF file";
    if (eh.e_ident[EI_CLASS] != kNativeClass || eh.e_ident[EI_DATA] != kNativeData ||
        eh.e_machine != __ehdr_start.e_machine)
        return "is an ELF file of another kind of machine";
    if (eh.e_type != ET_DYN)
        return "is no shared library (ELF type " + std::to_string(eh.e_type) + ")";
    if (eh.e_phentsize != sizeof(Phdr))
        return "is malformed (its program headers are " + std::to_string(eh.e_phentsize) + " bytes each)";
    if (eh.e_phnum == 0 || eh.e_phnum > kMaxSegments || eh.e_phnum == PN_XNUM)
        return "is malformed (it has " + std::to_string(eh.e_phnum) + " program headers)";
    return {};
}

// The loadable segments and the address of the dynamic entries (0 when there are none).
std::string ReadSegments(const Reader& reader, const Ehdr& eh, std::vector<Phdr>& loads, Addr& dynamic)
{
    std::vector<Phdr> headers(eh.e_phnum);
    if (std::string why = reader.Read(eh.e_phoff, headers.data(), headers.size() * sizeof(Phdr)); !why.empty())
        return why;
    int dynamics = 0;
    dynamic = 0;
    for (const Phdr& ph : headers) {
        if (ph.p_type == PT_DYNAMIC) {
            ++dynamics;
            dynamic = ph.p_vaddr;
        } else if (ph.p_type == PT_LOAD) {
            if (!reader.Holds(ph.p_offset, ph.p_filesz) || ph.p_memsz < ph.p_filesz ||
                ph.p_vaddr + ph.p_memsz < ph.p_vaddr)
                return "is malformed (a loadable segment lies outside the file)";
            for (const Phdr& other : loads)
                if (ph.p_vaddr < other.p_vaddr + other.p_memsz && other.p_vaddr < ph.p_vaddr + ph.p_memsz)
                    return "is malformed (two loadable segments overlap)";
            loads.push_back(ph);
        }
    }
    if (dynamics > 1)
        return "is malformed (it has " + std::to_string(dynamics) + " dynamic segments)";
    return {};
}

// The dynamic entries from `address` up to DT_NULL.
std::string ReadEntries(const Reader& reader, const Image& image, Addr address, std::vector<Dyn>& entries)
{
    std::uint64_t offset = 0;
    std::uint64_t available = 0;
    const Phdr* segment = image.Locate(address, offset, available);
    if (segment == nullptr)
        return "is malformed (its dynamic entries lie in no loadable segment)";
    for (;;) {
        if (available < sizeof(Dyn)) {
            // In memory the segment's zeros follow its file bytes: the loader meets a DT_NULL there.
            if (available == 0 && segment->p_memsz > segment->p_filesz)
                return {};
            return "is malformed (its dynamic entries have no end)";
        }
        if (entries.size() == kMaxDynamicEntries)
            return "is malformed (it has more than " + std::to_string(kMaxDynamicEntries) + " dynamic entries)";
        Dyn entry{};
        if (std::string why = reader.Read(offset, &entry, sizeof entry); !why.empty())
            return why;
        if (entry.d_tag == DT_NULL)
            return {};
        entries.push_back(entry);
        offset += sizeof(Dyn);
        available -= sizeof(Dyn);
    }
}

// Whether `entries` hold one entry of `tag` at most.
bool Single(const std::vector<Dyn>& entries, ElfW(Sxword) tag)
{
    int count = 0;
    for (const Dyn& entry : entries)
        count += entry.d_tag == tag;
    return count <= 1;
}

} // namespace

bool ForAnotherMachine(int fd)
{
    Ident id{};
    ssize_t n = 0;
    do
        n = ::pread(fd, &id, sizeof id, 0);
    while (n < 0 && errno == EINTR);
    if (n != static_cast<ssize_t>(sizeof id) || std::memcmp(id.ident, ELFMAG, SELFMAG) != 0)
        return false;
    if (id.ident[EI_CLASS] != kNativeClass)
        return true;
    // A file of the other byte order stops the loader, as does whatever is no ELF file.
    return id.ident[EI_DATA] == kNativeData && id.machine != __ehdr_start.e_machine;
}

std::string ReadDynamic(int fd, Dynamic& out)
{
    out = Dynamic{};
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return std::string("could not be examined (") + std::strerror(errno) + ")";
    const Reader reader(fd, static_cast<std::uint64_t>(st.st_size));
    Ehdr eh{};
    if (!reader.Holds(0, sizeof eh))
        return "is no ELF file (it is shorter than an ELF header)";
    if (std::string why = reader.Read(0, &eh, sizeof eh); !why.empty())
        return why;
    if (std::string why = CheckHeader(eh); !why.empty())
        return why;
    std::vector<Phdr> loads;
    Addr dynamicAddress = 0;
    if (std::string why = ReadSegments(reader, eh, loads, dynamicAddress); !why.empty())
        return why;
    if (dynamicAddress == 0)
        return {}; // loads nothing
    const Image image(std::move(loads));
    std::vector<Dyn> entries;
    if (std::string why = ReadEntries(reader, image, dynamicAddress, entries); !why.empty())
        return why;

    for (const ElfW(Sxword) tag : {DT_STRTAB, DT_STRSZ, DT_RUNPATH, DT_RPATH})
        if (!Single(entries, tag))
            return "is malformed (it has more than one dynamic entry of tag " + std::to_string(tag) + ")";
    Addr table = 0;
    std::uint64_t tableSize = 0;
    bool named = false;
    for (const Dyn& entry : entries) {
        if (entry.d_tag == DT_STRTAB)
            table = entry.d_un.d_ptr;
        else if (entry.d_tag == DT_STRSZ)
            tableSize = entry.d_un.d_val;
        named = named || entry.d_tag == DT_NEEDED || entry.d_tag == DT_RUNPATH || entry.d_tag == DT_RPATH;
    }
    if (!named)
        return {};
    std::uint64_t tableOffset = 0;
    std::uint64_t available = 0;
    if (tableSize == 0 || tableSize > kMaxStringTable || image.Locate(table, tableOffset, available) == nullptr ||
        available < tableSize)
        return "is malformed (its string table lies outside its loadable segments)";
    std::string strings(static_cast<std::size_t>(tableSize), '\0');
    if (std::string why = reader.Read(tableOffset, strings.data(), strings.size()); !why.empty())
        return why;
    // A name of the table: it must begin inside it and end there.
    const auto name = [&](const Dyn& entry, std::string& into) {
        const auto at = entry.d_un.d_val;
        if (at >= strings.size() || strings.find('\0', static_cast<std::size_t>(at)) == std::string::npos)
            return false;
        into = strings.c_str() + static_cast<std::size_t>(at);
        return true;
    };
    bool hasRpath = false;
    std::string rpath;
    for (const Dyn& entry : entries) {
        std::string text;
        if ((entry.d_tag == DT_NEEDED || entry.d_tag == DT_RUNPATH || entry.d_tag == DT_RPATH) && !name(entry, text))
            return "is malformed (a name of its dynamic entries lies outside its string table)";
        if (entry.d_tag == DT_NEEDED) {
            out.needed.push_back(std::move(text));
        } else if (entry.d_tag == DT_RUNPATH) {
            out.runPath = std::move(text);
            out.hasRunPath = out.isRunPath = true;
        } else if (entry.d_tag == DT_RPATH) {
            rpath = std::move(text);
            hasRpath = true;
        }
    }
    // The loader ignores DT_RPATH beside a DT_RUNPATH.
    if (!out.isRunPath && hasRpath) {
        out.runPath = std::move(rpath);
        out.hasRunPath = true;
    }
    return {};
}

} // namespace comrt_elf
