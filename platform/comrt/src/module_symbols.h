// Symbol lookup restricted to one loaded module (dlsym on a handle also searches its dependencies).
#pragma once

// The address of `name` when the module of `handle` defines it itself; null otherwise.
void* ComRtOwnSymbol(void* handle, const char* name);
