#pragma once
// The driver as the benchmarks' users call it: objects of the coclass, IVI-C sessions, and the user's own code
// around the direct-I/O members (the block's header read and its data swapped, the list's text parsed).

#include "c_api/include/dorvex.h"
#include "com/driver/Dorvex.h"

#include <string>
#include <vector>

// A driver object initialised on the resource with the options, or the failure as text.
HRESULT OpenDriver(const std::string& resource, const char* options, CComPtr<IIviDmm>& dmm, std::string& failure);

// The library's class object in the run-time class table (once for the process), as registration would make the
// coclass creatable for dorvex_init.
bool CoclassCreatable();
// The status shown when it is not; no IVI-C status means it.
inline constexpr ViStatus kNotCreatable = -1;
// A C session's failure as "<status> <text>".
std::string ErrorText(ViSession vi, ViStatus status);

// "BLOCK?" through IDorvexSystem::WriteString, the reply through ReadBytes, its header read and the doubles swapped
// in place in the array (at *data, header first); false on any failure or a reply that is no definite block.
bool ReadBlockThroughSystem(IDorvexSystem* system, SAFEARRAY** data, std::size_t& dataOffset);
// "LIST?" through IDorvexSystem::WriteString, the reply through ReadString, its text narrowed and parsed with
// std::from_chars.
bool ReadListThroughSystem(IDorvexSystem* system, std::string& text, std::vector<double>& values);
