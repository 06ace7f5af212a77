// The Win32 registry functions over the hive store.
#include <comrt/registry.h>

#include "registry_store.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_set>

using namespace comrt_registry;

// An open key: which view it belongs to and the path from that view's root.
struct HKEY__ {
    enum class Root {
        ClassesRoot,
        LocalMachine,
        CurrentUser
    } root;
    // Empty for the view's root itself. Under HKCR it leaves out the Software\Classes prefix,
    // which ClassesPath adds when a hive is searched.
    std::string path;
    // The rights asked for at opening. They are checked when a key is created below the handle and
    // when a value is set or deleted.
    REGSAM access;
};

namespace {

constexpr std::string_view kClassesPrefix = "Software\\Classes";

// Guards the set and the life of the objects in it: a handle is dereferenced only under this lock
// and while it is in the set.
std::mutex g_handlesMutex;
std::unordered_set<HKEY>& Handles()
{
    static auto* handles = new std::unordered_set<HKEY>; // usable from other libraries' static destructors
    return *handles;
}

// A copy of what a handle names, taken under the handle lock so that a concurrent RegCloseKey cannot pull it away.
bool Resolve(HKEY h, HKEY__& out)
{
    // The three predefined roots are constants, not objects in the set, so they are answered
    // without the lock and with full access.
    if (h == HKEY_CLASSES_ROOT) {
        out = HKEY__{HKEY__::Root::ClassesRoot, "", KEY_ALL_ACCESS};
        return true;
    }
    if (h == HKEY_LOCAL_MACHINE) {
        out = HKEY__{HKEY__::Root::LocalMachine, "", KEY_ALL_ACCESS};
        return true;
    }
    if (h == HKEY_CURRENT_USER) {
        out = HKEY__{HKEY__::Root::CurrentUser, "", KEY_ALL_ACCESS};
        return true;
    }
    std::lock_guard<std::mutex> lock(g_handlesMutex);
    // The set is searched by pointer value before the handle is dereferenced, so a value that is
    // not in it is refused without being read.
    if (!Handles().count(h))
        return false;
    out = *h;
    return true;
}

// Puts a backslash only between parts: "A" and "B\C" give "A\B\C", and an empty base with "B"
// gives "B" without a leading separator. A sub-path without parts returns the base unchanged.
std::string Join(const std::string& base, std::string_view sub)
{
    std::string out = base;
    for (std::string_view part : SplitPath(sub)) {
        if (!out.empty())
            out += '\\';
        out += part;
    }
    return out;
}

// Turns a path below HKCR into the path inside either hive: "CLSID" becomes
// "Software\Classes\CLSID", and the empty path becomes the prefix without a trailing backslash.
std::string ClassesPath(const std::string& path)
{
    return path.empty() ? std::string(kClassesPrefix) : std::string(kClassesPrefix) + "\\" + path;
}

// Callers pass the joined path, so the depth limit counts from the view's root and not from the
// handle. Exactly kMaxDepth parts still pass.
LONG CheckPath(std::string_view path)
{
    auto parts = SplitPath(path);
    if (parts.size() > kMaxDepth)
        return ERROR_INVALID_PARAMETER;
    for (std::string_view p : parts)
        if (p.size() > kMaxKeyNameLength)
            return ERROR_INVALID_PARAMETER;
    return ERROR_SUCCESS;
}

// The keys that a view shows at a path; they stay valid as long as the snapshots are held.
struct View {
    // These own the trees that the two raw pointers below point into.
    std::shared_ptr<const Key> machine, user;
    const Key* primary = nullptr;   // the key whose values are seen
    const Key* secondary = nullptr; // HKLM's key under HKCR, when HKCU's is primary: only its sub-keys are merged
};

// A missing key is no error here: the result is ERROR_SUCCESS with a null primary, and each caller
// picks the code for it. Other results mean that a hive could not be read.
LONG Read(const HKEY__& k, View& view)
{
    switch (k.root) {
    case HKEY__::Root::LocalMachine:
        if (LONG s = Snapshot(Hive::LocalMachine, view.machine))
            return s;
        view.primary = Find(*view.machine, k.path);
        break;
    case HKEY__::Root::CurrentUser:
        if (LONG s = Snapshot(Hive::CurrentUser, view.user))
            return s;
        view.primary = Find(*view.user, k.path);
        break;
    case HKEY__::Root::ClassesRoot: {
        if (LONG s = Snapshot(Hive::LocalMachine, view.machine))
            return s;
        if (LONG s = Snapshot(Hive::CurrentUser, view.user))
            return s;
        std::string full = ClassesPath(k.path);
        const Key* user = Find(*view.user, full);
        const Key* machine = Find(*view.machine, full);
        // HKCU's key hides the values of HKLM's key at the same path, even those that it lacks
        // itself. HKLM's key alone becomes primary, so a secondary never exists without a primary.
        view.primary = user ? user : machine;
        view.secondary = user ? machine : nullptr;
        break;
    }
    }
    return ERROR_SUCCESS;
}

// Where a change through a handle lands: the hive and the full path of the handle's key in it.
struct Target {
    Hive hive;
    std::string path;
};

// Under HKCR the hive depends on what exists at the time of the call, so it is worked out for each
// change and not stored in the handle. When HKCU has Software\Classes\X, a change through HKCR\X
// lands there; otherwise it lands in HKLM.
LONG TargetOf(const HKEY__& k, Target& t)
{
    switch (k.root) {
    case HKEY__::Root::LocalMachine:
        t = {Hive::LocalMachine, k.path};
        return ERROR_SUCCESS;
    case HKEY__::Root::CurrentUser:
        t = {Hive::CurrentUser, k.path};
        return ERROR_SUCCESS;
    case HKEY__::Root::ClassesRoot: {
        t = {Hive::LocalMachine, ClassesPath(k.path)};
        // HKCR's own root stays with HKLM even when HKCU has a Software\Classes key, and the
        // user's hive is not read for it.
        if (k.path.empty())
            return ERROR_SUCCESS;
        std::shared_ptr<const Key> user;
        if (LONG s = Snapshot(Hive::CurrentUser, user))
            return s;
        if (Find(*user, t.path))
            t.hive = Hive::CurrentUser;
        return ERROR_SUCCESS;
    }
    }
    return ERROR_INVALID_HANDLE;
}

// Tells the cases where a missing key means "empty so far" from those where it means "deleted":
// HKCR's root can be open while no Software\Classes key exists in a hive.
bool IsRootPath(const HKEY__& k)
{
    return k.path.empty();
}

// Returns null when memory runs out, for the object or for its place in the set. Otherwise the
// caller owns the handle until RegCloseKey.
HKEY NewHandle(HKEY__::Root root, std::string path, REGSAM access)
{
    HKEY h = new (std::nothrow) HKEY__{root, std::move(path), access};
    if (!h)
        return nullptr;
    std::lock_guard<std::mutex> lock(g_handlesMutex);
    try {
        Handles().insert(h);
    } catch (...) {
        delete h;
        return nullptr;
    }
    return h;
}

// Copies `len` bytes to a caller's buffer with the Win32 size protocol.
LONG CopyOut(const std::uint8_t* data, std::size_t len, LPBYTE buffer, LPDWORD size)
{
    if (buffer && !size)
        return ERROR_INVALID_PARAMETER;
    if (!size)
        return ERROR_SUCCESS;
    // The capacity is saved before the size is overwritten with the full length. For a 10-byte
    // value and a capacity of 4, the caller reads 10 and gets ERROR_MORE_DATA, with the buffer
    // untouched; without a buffer it reads 10 and gets ERROR_SUCCESS.
    DWORD have = *size;
    *size = static_cast<DWORD>(len);
    if (!buffer)
        return ERROR_SUCCESS;
    if (have < len)
        return ERROR_MORE_DATA;
    // An empty vector may return a null data pointer, which memcpy does not accept even for zero
    // bytes.
    if (len)
        std::memcpy(buffer, data, len);
    return ERROR_SUCCESS;
}

// Copies a name with the character-count protocol of the enumeration functions.
LONG CopyName(const std::string& name, LPSTR buffer, LPDWORD count)
{
    if (!buffer || !count)
        return ERROR_INVALID_PARAMETER;
    // The count includes the terminator on the way in and leaves it out on the way back: "Test"
    // needs 5 and returns 4. With 4 the call fails, the buffer becomes an empty string and the
    // count keeps its value.
    if (*count <= name.size()) {
        if (*count)
            buffer[0] = '\0';
        return ERROR_MORE_DATA;
    }
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    *count = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

// A null name and "" become the same empty name.
std::string_view NameOf(LPCSTR name)
{
    return name ? std::string_view(name) : std::string_view();
}

} // namespace

// Looks for the key in the view first and changes a hive only when it is missing there. The result
// handle stays null on failure, since it is set only after all steps have succeeded.
extern "C" LONG RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, LPSTR, DWORD, REGSAM samDesired,
                                LPSECURITY_ATTRIBUTES, PHKEY phkResult, LPDWORD lpdwDisposition)
{
    if (!phkResult)
        return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    HKEY__ k;
    if (!Resolve(hKey, k))
        return ERROR_INVALID_HANDLE;
    if (!lpSubKey)
        return ERROR_INVALID_PARAMETER;
    std::string path = Join(k.path, lpSubKey);
    if (LONG s = CheckPath(path))
        return s;

    // An existing key is opened without a write, so that reading callers do not need a writable directory.
    View view;
    HKEY__ child{k.root, path, samDesired};
    if (LONG s = Read(child, view))
        return s;
    bool created = false;
    if (!view.primary) {
        // The right to create comes from the parent handle, not from samDesired, and it is needed
        // only when the key is missing.
        if (!(k.access & KEY_CREATE_SUB_KEY))
            return ERROR_ACCESS_DENIED;
        // The parent decides the hive, because the child is in neither hive yet and would always
        // lead to HKLM. A new key below a key that HKCU holds thus stays in HKCU.
        Target t;
        if (LONG s = TargetOf(k, t))
            return s;
        // The tree may have changed since the view was read, so the parent is looked up again. If
        // the key has appeared meanwhile, nothing is made and the disposition says that it was
        // opened.
        LONG s = Modify(t.hive, [&](Key& root, bool* modified) -> LONG {
            // The parent must still exist (a hive root, and HKCR's root, always do).
            Key* key = Find(root, t.path);
            std::string rest = lpSubKey;
            if (!key) {
                if (!IsRootPath(k))
                    return ERROR_KEY_DELETED;
                key = &root;
                // Creation restarts at the hive root with the full path: "X" under HKCR becomes
                // "Software\Classes\X", so the missing prefix keys are made on the way.
                rest = Join(t.path, lpSubKey);
            }
            for (std::string_view part : SplitPath(rest)) {
                bool made = false;
                key = &key->ChildOrCreate(part, &made);
                // One new level is enough: for "A\B" with A present and B missing, the key counts
                // as created.
                created |= made;
            }
            *modified = created;
            return ERROR_SUCCESS;
        });
        if (s)
            return s;
    }
    HKEY h = NewHandle(k.root, std::move(path), samDesired);
    if (!h)
        return ERROR_OUTOFMEMORY;
    *phkResult = h;
    if (lpdwDisposition)
        *lpdwDisposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
}

// A null or empty sub-key gives a second handle to the same key, with its own access rights and
// its own RegCloseKey.
extern "C" LONG RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, REGSAM samDesired, PHKEY phkResult)
{
    if (!phkResult)
        return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    HKEY__ k;
    if (!Resolve(hKey, k))
        return ERROR_INVALID_HANDLE;
    std::string path = Join(k.path, NameOf(lpSubKey));
    if (LONG s = CheckPath(path))
        return s;
    View view;
    HKEY__ child{k.root, path, samDesired};
    if (LONG s = Read(child, view))
        return s;
    // The view's root opens even when no hive holds a key for it, as with HKCR before the first
    // class is registered.
    if (!view.primary && !path.empty())
        return ERROR_FILE_NOT_FOUND;
    HKEY h = NewHandle(k.root, std::move(path), samDesired);
    if (!h)
        return ERROR_OUTOFMEMORY;
    *phkResult = h;
    return ERROR_SUCCESS;
}

extern "C" LONG RegCloseKey(HKEY hKey)
{
    if (hKey == HKEY_CLASSES_ROOT || hKey == HKEY_LOCAL_MACHINE || hKey == HKEY_CURRENT_USER)
        return ERROR_SUCCESS;
    {
        std::lock_guard<std::mutex> lock(g_handlesMutex);
        // Test and removal are one step under the lock, so of two threads closing the same handle
        // only one goes on to the delete.
        if (!Handles().erase(hKey))
            return ERROR_INVALID_HANDLE;
    }
    // Calls still running with this handle work on the copy that Resolve gave them, so the object
    // can go without waiting for them.
    delete hKey;
    return ERROR_SUCCESS;
}

extern "C" LONG RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD, LPDWORD lpType, LPBYTE lpData,
                                 LPDWORD lpcbData)
{
    HKEY__ k;
    if (!Resolve(hKey, k))
        return ERROR_INVALID_HANDLE;
    if (lpData && !lpcbData)
        return ERROR_INVALID_PARAMETER;
    View view;
    if (LONG s = Read(k, view))
        return s;
    // A root without a key reads as a key without values; below the root, the handle has outlived
    // its key.
    if (!view.primary)
        return IsRootPath(k) ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED;
    const Value* v = view.primary->FindValue(NameOf(lpValueName));
    if (!v)
        return ERROR_FILE_NOT_FOUND;
    // The type is set before the data is copied, so the caller has it even when CopyOut reports
    // ERROR_MORE_DATA.
    if (lpType)
        *lpType = v->type;
    return CopyOut(v->data.data(), v->data.size(), lpData, lpcbData);
}

namespace {

// Runs a change on the key that a handle names, in the hive where changes through it land.
LONG ChangeKey(const HKEY__& k, const std::function<LONG(Key& key, bool* modified)>& change)
{
    Target t;
    if (LONG s = TargetOf(k, t))
        return s;
    // The key is looked up by path in the tree that Modify passes in, since the pointers of a View
    // lead into read-only snapshots.
    return Modify(t.hive, [&](Key& root, bool* modified) -> LONG {
        Key* key = Find(root, t.path);
        if (!key) {
            // A hive root, and HKLM\Software\Classes under HKCR's root, exist implicitly.
            if (!IsRootPath(k))
                return ERROR_KEY_DELETED;
            // For HKCR's root this makes Software and then Classes. It does not set *modified;
            // that is left to the change itself.
            key = &root;
            for (std::string_view part : SplitPath(t.path))
                key = &key->ChildOrCreate(part);
        }
        return change(*key, modified);
    });
}

} // namespace

extern "C" LONG RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData, DWORD cbData)
{
    HKEY__ k;
    if (!Resolve(hKey, k))
        return ERROR_INVALID_HANDLE;
    if (!(k.access & KEY_SET_VALUE))
        return ERROR_ACCESS_DENIED;
    if (!lpData && cbData)
        return ERROR_INVALID_PARAMETER;
    std::string_view name = NameOf(lpValueName);
    if (name.size() > kMaxValueNameLength)
        return ERROR_INVALID_PARAMETER;
    // Null data is accepted with a count of zero only, and the pointer range is then empty, which
    // stores a value without bytes.
    std::vector<std::uint8_t> data(lpData, lpData + (lpData ? cbData : 0));
    return ChangeKey(k, [&](Key& key, bool* modified) -> LONG {
        // The data is moved into the key, so this change is good for one run.
        key.SetValue(name, dwType, std::move(data));
        *modified = true;
        return ERROR_SUCCESS;
    });
}

extern "C" LONG RegDeleteValueA(HKEY hKey, LPCSTR lpValueName)
{
    HKEY__ k;
    if (!Resolve(hKey, k))
        return ERROR_INVALID_HANDLE;
    if (!(k.access & KEY_SET_VALUE))
        return ERROR_ACCESS_DENIED;
    std::string_view name = NameOf(lpValueName);
    return ChangeKey(k, [&](Key& key, bool* modified) -> LONG {
        // A missing value returns before *modified is set, so the failed deletion reports no
        // change.
        if (!key.RemoveValue(name))
            return ERROR_FILE_NOT_FOUND;
        *modified = true;
        return ERROR_SUCCESS;
    });
}

namespace {

// Removes the sub-key at `sub` below the handle's key; with `tree` its sub-keys go too.
LONG DeleteSubKey(const HKEY__& k, std::string_view sub, bool tree)
{
    auto parts = SplitPath(sub);
    // Without a part the path would name the handle's own key, which cannot be removed through
    // itself.
    if (parts.empty())
        return ERROR_INVALID_PARAMETER;
    HKEY__ child{k.root, Join(k.path, sub), k.access};
    if (LONG s = CheckPath(child.path))
        return s;
    // Under HKCR the key is removed from the hive whose key the view shows.
    Target t;
    // The child decides the hive here, unlike in RegCreateKeyExA. Once HKCU's key is gone, HKLM's
    // key at the same path shows through HKCR again.
    if (LONG s = TargetOf(child, t))
        return s;
    return Modify(t.hive, [&](Key& root, bool* modified) -> LONG {
        // "Software\Classes\X" splits into the parent "Software\Classes" and the leaf "X"; a path
        // without a backslash has the hive root as its parent.
        std::size_t cut = t.path.rfind('\\');
        Key* parent = cut == std::string::npos ? &root : Find(root, std::string_view(t.path).substr(0, cut));
        std::string_view leaf =
            cut == std::string::npos ? std::string_view(t.path) : std::string_view(t.path).substr(cut + 1);
        Key* key = parent ? parent->Child(leaf) : nullptr;
        if (!key)
            return ERROR_FILE_NOT_FOUND;
        // Only sub-keys in the hive being changed count. Under HKCR, sub-keys that the view merges
        // in from HKLM do not stop the removal of HKCU's key.
        if (!tree && !key->subkeys.empty())
            return ERROR_ACCESS_DENIED;
        parent->subkeys.erase(parent->subkeys.find(leaf));
        *modified = true;
        return ERROR_SUCCESS;
    });
}

} // namespace

extern "C" LONG RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey)
{
    HKEY__ k;
    if (!Resolve(hKey, k))
        return ERROR_INVALID_HANDLE;
    if (!lpSubKey)
        return ERROR_INVALID_PARAMETER;
    return DeleteSubKey(k, lpSubKey, false);
}

// Without a sub-key, the handle's key is emptied of sub-keys and values but stays itself, so the
// handle remains usable. With one, the named key goes too.
extern "C" LONG RegDeleteTreeA(HKEY hKey, LPCSTR lpSubKey)
{
    HKEY__ k;
    if (!Resolve(hKey, k))
        return ERROR_INVALID_HANDLE;
    if (lpSubKey && !SplitPath(lpSubKey).empty())
        return DeleteSubKey(k, lpSubKey, true);
    return ChangeKey(k, [&](Key& key, bool* modified) -> LONG {
        *modified = !key.subkeys.empty() || !key.values.empty();
        key.subkeys.clear();
        key.values.clear();
        return ERROR_SUCCESS;
    });
}

// Each call takes its own view and counts from the start, so an index may name a different key
// once keys were added or removed between two calls.
extern "C" LONG RegEnumKeyExA(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName, LPDWORD, LPSTR lpClass,
                              LPDWORD lpcchClass, PFILETIME)
{
    HKEY__ k;
    if (!Resolve(hKey, k))
        return ERROR_INVALID_HANDLE;
    View view;
    if (LONG s = Read(k, view))
        return s;
    if (!view.primary)
        return IsRootPath(k) ? ERROR_NO_MORE_ITEMS : ERROR_KEY_DELETED;

    // Points into the snapshots that the view holds, so the name must be copied out before the
    // view goes.
    const std::string* found = nullptr;
    if (!view.secondary) {
        if (dwIndex < view.primary->subkeys.size())
            found = &std::next(view.primary->subkeys.begin(), dwIndex)->second->name;
    } else {
        // Merge the two sorted lists; a name in both counts once, with HKCU's spelling.
        auto a = view.primary->subkeys.begin(), ae = view.primary->subkeys.end();
        auto b = view.secondary->subkeys.begin(), be = view.secondary->subkeys.end();
        // The merge needs the order by which both maps are sorted. With B and D in HKCU and A, b
        // and C in HKLM, where b equals B under NameLess, the indexes 0 to 3 give A, B, C and D,
        // and 4 ends the list.
        NameLess less;
        for (DWORD i = 0;; ++i) {
            const std::string* next = nullptr;
            if (a != ae && (b == be || !less(b->first, a->first))) {
                // Neither name sorts before the other, so they are equal: HKLM's entry is skipped
                // and HKCU's is returned.
                if (b != be && !less(a->first, b->first))
                    ++b;
                next = &(a++)->second->name;
            } else if (b != be) {
                next = &(b++)->second->name;
            } else {
                break;
            }
            if (i == dwIndex) {
                found = next;
                break;
            }
        }
    }
    if (!found)
        return ERROR_NO_MORE_ITEMS;
    if (LONG s = CopyName(*found, lpName, lpcchName))
        return s;
    // The class is reported as empty; the terminator is written only when the buffer has room for
    // one.
    if (lpClass && lpcchClass && *lpcchClass)
        lpClass[0] = '\0';
    if (lpcchClass)
        *lpcchClass = 0;
    return ERROR_SUCCESS;
}

// Under HKCR only the primary key's values are listed, without a merge, which matches what
// RegQueryValueExA finds.
extern "C" LONG RegEnumValueA(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName, LPDWORD,
                              LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData)
{
    HKEY__ k;
    if (!Resolve(hKey, k))
        return ERROR_INVALID_HANDLE;
    if (lpData && !lpcbData)
        return ERROR_INVALID_PARAMETER;
    View view;
    if (LONG s = Read(k, view))
        return s;
    if (!view.primary)
        return IsRootPath(k) ? ERROR_NO_MORE_ITEMS : ERROR_KEY_DELETED;
    if (dwIndex >= view.primary->values.size())
        return ERROR_NO_MORE_ITEMS;
    const Value& v = view.primary->values[dwIndex];
    // A name buffer that is too small ends the call before the type and data are touched. If only
    // the data buffer is too small, the name and type have already been delivered.
    if (LONG s = CopyName(v.name, lpValueName, lpcchValueName))
        return s;
    if (lpType)
        *lpType = v.type;
    return CopyOut(v.data.data(), v.data.size(), lpData, lpcbData);
}

namespace {

// Every root other than HKCU maps to the machine hive, HKCR included.
Hive HiveOf(HKEY root)
{
    return root == HKEY_CURRENT_USER ? Hive::CurrentUser : Hive::LocalMachine;
}

std::string Quoted(const std::string& path)
{
    return "'" + path + "'";
}

} // namespace

std::string ComRtRegistryDirectory(HKEY hive)
{
    return HiveFolder(HiveOf(hive));
}

std::string ComRtDefaultRegistryDirectory(HKEY hive)
{
    return DefaultHiveFolder(HiveOf(hive));
}

std::string ComRtNoUserRegistryReason()
{
    return NoUserRegistryReason();
}

std::string ComRtRegistryFolders()
{
    if (FolderFromEnvironment())
        return "the registry folder " + Quoted(HiveFolder(Hive::LocalMachine));
    // An empty folder means that this process has no user registry; the text then gives the reason
    // in place of a second folder.
    const std::string user = HiveFolder(Hive::CurrentUser);
    if (user.empty())
        return "the registry folder " + Quoted(HiveFolder(Hive::LocalMachine)) +
               " (machine-wide; this process has no registry of its own: " + NoUserRegistryReason() + ")";
    return "the registry folders " + Quoted(HiveFolder(Hive::LocalMachine)) + " (machine-wide) and " + Quoted(user) +
           " (this user's)";
}

LONG ComRtRegBeginChange()
{
    return comrt_registry::BeginChange();
}

LONG ComRtRegEndChange()
{
    return comrt_registry::EndChange();
}

LONG ComRtRegGetString(HKEY root, const std::string& subKey, const std::string& valueName, std::string& out)
{
    // Cleared first, so that a failure leaves an empty string and not the caller's old text.
    out.clear();
    HKEY__ k;
    if (!Resolve(root, k))
        return ERROR_INVALID_HANDLE;
    HKEY__ key{k.root, Join(k.path, subKey), KEY_READ};
    if (LONG s = CheckPath(key.path))
        return s;
    // The key and its value from one snapshot: a key removed meanwhile is missing, never half there.
    View view;
    if (LONG s = Read(key, view))
        return s;
    if (!view.primary)
        return ERROR_FILE_NOT_FOUND;
    const Value* v = view.primary->FindValue(valueName);
    if (!v)
        return ERROR_FILE_NOT_FOUND;
    if (v->type != REG_SZ && v->type != REG_EXPAND_SZ)
        return ERROR_INVALID_DATA;
    // The text ends at the first null byte or, when none was stored, at the end of the data: the
    // four bytes of "abc" with its terminator give "abc".
    std::string data(v->data.begin(), v->data.end());
    if (auto nul = data.find('\0'); nul != std::string::npos)
        data.resize(nul);
    out = std::move(data);
    return ERROR_SUCCESS;
}

LONG ComRtRegSetString(HKEY root, const std::string& subKey, const std::string& valueName, const std::string& value)
{
    HKEY key = nullptr;
    if (LONG s = RegCreateKeyExA(root, subKey.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr))
        return s;
    // The added one stores the terminator, so "abc" takes four bytes.
    LONG s = RegSetValueExA(key, valueName.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                            static_cast<DWORD>(value.size() + 1));
    // The result is held back until the handle is closed, so a failed write does not leak it.
    RegCloseKey(key);
    return s;
}
