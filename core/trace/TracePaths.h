// Path and environment helpers of the trace writer. None of them fails: an empty string stands for "unknown".
#pragma once

#include <string>
#include <string_view>

// The longest path the trace writer builds or accepts (the platform's PATH_MAX).
inline constexpr size_t kTraceMaxPath = 4096;

// The IVI standard root folder: HKEY_LOCAL_MACHINE "SOFTWARE\IVI" value "IviStandardRootDir" (string values only,
// not expanded).
std::string GetIviStandardRootDir();
// "CompanyName" of this library's version record.
std::string GetModuleCompanyName();
// "CompanyName" of a file's version record.
std::string GetFileCompanyName(const std::string& path);
// One string of a file's version record.
std::string GetVersionInfoString(const std::string& path, const std::string& key);
// The style sheets' folder: <root>/Components/<company> when it exists (Components itself for an empty company
// name), else the kit's folder <root>/Components/Tessaly.
std::string StylesheetDirectoryFor(const std::string& root, const std::string& company);
// The extension of the last path component, with its dot ("" when there is none).
std::string GetPathExtension(std::string_view path);

// Joins a folder and a path as the trace writer does: an absolute `more` stands alone, an empty folder adds
// nothing. Empty when the result would be too long.
std::string CombineTracePath(std::string_view folder, std::string_view more);
// True when the path names an existing file system entry (a folder included).
bool TracePathExists(const std::string& path);
// True when the path names an existing entry that is not a folder.
bool TraceFileExists(const std::string& path);
// Case-insensitive ASCII comparison.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);
