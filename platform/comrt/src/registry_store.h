// The hive files: cached snapshots for reading, locked read-modify-write for changes.
#pragma once

#include "registry_tree.h"

#include <functional>
#include <memory>
#include <string>

namespace comrt_registry {

enum class Hive {
    LocalMachine,
    CurrentUser
};

// Status of a store operation, in Win32 error codes.
using Status = std::int32_t;

std::string StorageDirectory();

// The hive as it is on disk now (an empty hive when its file does not exist). The snapshot never changes.
Status Snapshot(Hive hive, std::shared_ptr<const Key>& out);

// Runs `change` on a fresh copy of the hive under the cross-process lock. When it returns 0 and sets `*modified`,
// the hive is written back atomically. Its result is returned.
Status Modify(Hive hive, const std::function<Status(Key& root, bool* modified)>& change);

// Gathers the changes the calling thread makes until the matching EndChange into one: from its first access to the
// store the thread holds the cross-process lock, reads and changes its own copies of the hives, and EndChange
// writes each changed hive back with one atomic replacement. Another reader sees every hive as it was before the
// change or after it, never in between. Pairs nest; the outermost EndChange writes.
Status BeginChange();
Status EndChange();

} // namespace comrt_registry
