// Thread-local slots. Each slot has a generation; a thread's value counts only while its generation is current,
// so TlsFree (and a later TlsAlloc of the same index) clears the slot in every thread at once.
#include <comrt/win32.h>

#include <array>
#include <atomic>
#include <mutex>
#include <vector>

namespace {

constexpr DWORD kSlots = 1088; // as many as Windows offers

struct SlotTable {
    std::mutex mutex;
    std::array<bool, kSlots> used{};
    std::array<std::atomic<uint64_t>, kSlots> generation{};
};

SlotTable& Slots()
{
    static SlotTable table;
    return table;
}

struct Cell {
    uint64_t generation = 0;
    void* value = nullptr;
};
thread_local std::vector<Cell> t_cells;

// Generation of a live slot, or 0 for a bad or free index.
uint64_t LiveGeneration(DWORD index)
{
    if (index >= kSlots)
        return 0;
    return Slots().generation[index].load(std::memory_order_acquire);
}

} // namespace

DWORD TlsAlloc()
{
    SlotTable& t = Slots();
    std::lock_guard lock(t.mutex);
    for (DWORD i = 0; i < kSlots; ++i) {
        if (!t.used[i]) {
            t.used[i] = true;
            // Odd generations are live, even ones free.
            t.generation[i].fetch_add(1, std::memory_order_acq_rel);
            return i;
        }
    }
    SetLastError(ERROR_NO_MORE_ITEMS);
    return TLS_OUT_OF_INDEXES;
}

BOOL TlsFree(DWORD dwTlsIndex)
{
    SlotTable& t = Slots();
    std::lock_guard lock(t.mutex);
    if (dwTlsIndex >= kSlots || !t.used[dwTlsIndex]) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    t.used[dwTlsIndex] = false;
    t.generation[dwTlsIndex].fetch_add(1, std::memory_order_acq_rel);
    return TRUE;
}

LPVOID TlsGetValue(DWORD dwTlsIndex)
{
    const uint64_t gen = LiveGeneration(dwTlsIndex);
    if (gen % 2 == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    SetLastError(ERROR_SUCCESS);
    if (dwTlsIndex >= t_cells.size() || t_cells[dwTlsIndex].generation != gen)
        return nullptr;
    return t_cells[dwTlsIndex].value;
}

BOOL TlsSetValue(DWORD dwTlsIndex, LPVOID lpTlsValue)
{
    const uint64_t gen = LiveGeneration(dwTlsIndex);
    if (gen % 2 == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (dwTlsIndex >= t_cells.size())
        t_cells.resize(dwTlsIndex + 1);
    t_cells[dwTlsIndex] = {gen, lpTlsValue};
    return TRUE;
}
