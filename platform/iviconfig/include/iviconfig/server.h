// The store's class object: registered with the COM runtime when this library is loaded, under CLSID_IviConfigStore.
// A test that wants a process without any configuration store revokes it, and may register it again.
#pragma once

#include <comrt/com.h>

// Environment variable naming the process-default store file (ProcessDefaultLocation).
inline constexpr const char* kIviConfigStoreEnvVar = "IVI_CONFIG_STORE";
// Files larger than this are refused without being parsed.
inline constexpr size_t kIviConfigStoreMaxFileBytes = 16u << 20;

extern "C" {
// Both are idempotent and thread-safe. S_OK, or the runtime's failure.
__attribute__((visibility("default"))) HRESULT IviConfigServerRegister();
__attribute__((visibility("default"))) HRESULT IviConfigServerRevoke();
}
