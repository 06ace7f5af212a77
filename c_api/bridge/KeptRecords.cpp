/*
 * Keeps, under one mutex, a queue of strings for each session and each record list. A record put
 * back goes to the front of its queue and is taken from there, so it comes out before the others.
 * Closing a session must dispose of it first and drop its records afterwards, because keeping a
 * record checks under the same mutex that the session still exists.
 */
#include "c_api/bridge/KeptRecords.h"

#include <ivicshared/ivisession.h>

#include <array>
#include <deque>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace {

// Must cover each RecordList value, since IndexOf turns the enumerator straight into an array
// index without a range check.
constexpr std::size_t kLists = 2;

struct KeptLists {
    std::array<std::deque<std::string>, kLists> lists;
};

struct KeptTable {
    std::mutex mutex;
    std::unordered_map<ViSession, KeptLists> sessions;
};

KeptTable& Table()
{
    static KeptTable table;
    return table;
}

std::size_t IndexOf(RecordList list)
{
    return static_cast<std::size_t>(list);
}

} // namespace

bool TakeKeptRecord(ViSession vi, RecordList list, std::string& record)
{
    KeptTable& table = Table();
    const std::lock_guard lock(table.mutex);
    const auto it = table.sessions.find(vi);
    if (it == table.sessions.end())
        return false;
    auto& kept = it->second.lists[IndexOf(list)];
    if (kept.empty())
        return false;
    record = std::move(kept.front());
    kept.pop_front();
    return true;
}

void KeepRecord(ViSession vi, RecordList list, std::string record)
{
    KeptTable& table = Table();
    const std::lock_guard lock(table.mutex);
    // Checked under the table's lock: a close that disposed of the session drops its records after the disposal,
    // so nothing is kept for a session that is gone.
    ViAddr data = nullptr;
    if (IviSession_GetDataPtr(vi, &data) != VI_SUCCESS)
        return;
    // The first record kept for a session creates its entry here.
    table.sessions[vi].lists[IndexOf(list)].push_front(std::move(record));
}

void DropKeptRecords(ViSession vi, RecordList list) noexcept
{
    KeptTable& table = Table();
    const std::lock_guard lock(table.mutex);
    if (const auto it = table.sessions.find(vi); it != table.sessions.end())
        it->second.lists[IndexOf(list)].clear();
}

// Erasing a session that has no entry does nothing.
void DropKeptRecords(ViSession vi) noexcept
{
    KeptTable& table = Table();
    const std::lock_guard lock(table.mutex);
    table.sessions.erase(vi);
}
