// The hive files: cached snapshots for reading, locked read-modify-write for changes.
#pragma once

#include "registry_failure.h"
#include "registry_folders.h"
#include "registry_tree.h"

#include <functional>
#include <memory>
#include <string>

namespace comrt_registry {

// Each entry point below that fails over a file or folder of the registry leaves a description of it in the
// thread's COM error slot (registry_failure.h).

// The hive as it is on disk now (an empty hive when its file does not exist). The snapshot never changes.
Status Snapshot(Hive hive, std::shared_ptr<const Key>& out);

// Runs `change` on a fresh copy of the hive under the cross-process lock. When it returns 0 and sets `*modified`,
// the hive is written back atomically. Its result is returned.
Status Modify(Hive hive, const std::function<Status(Key& root, bool* modified)>& change);

// Gathers the changes the calling thread makes until the matching EndChange into one: from its first access to the
// store the thread holds the cross-process locks (the machine folder's from the first access, so that two changes
// never wait for each other; the user folder's from its first use), reads and changes its own copies of the hives, and EndChange
// writes each changed hive back with one atomic replacement. Another reader sees every hive as it was before the
// change or after it, never in between. Pairs nest; the outermost EndChange writes.
Status BeginChange();
Status EndChange();

} // namespace comrt_registry
