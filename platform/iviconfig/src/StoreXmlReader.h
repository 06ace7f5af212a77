// Reads a store file of our own XML schema (docs/config-store.md) into StoreData.
//
// Defensive: the file is read with a size limit, parsed without network access, DTD loading or entity
// substitution, and a document with a DTD is refused. Every problem throws StoreFileError with the file, the line
// and what is wrong.
#pragma once

#include "StoreData.h"

#include <stdexcept>
#include <string>

namespace iviconfig {

class StoreFileError : public std::runtime_error {
public:
    enum Kind {
        Unreadable, // malformed, too large, no regular file, or not readable
        NotFound,
        Untrusted // another user could have written it (comrt/trusted_file.h)
    };
    StoreFileError(std::string message, Kind kind = Unreadable) : std::runtime_error(std::move(message)), m_kind(kind)
    {}
    Kind Cause() const { return m_kind; }

private:
    Kind m_kind;
};

// A relative path names a file below the current folder. The file is read only when no other user could have written
// it or could replace it: it decides what a session does.
StoreData ReadStoreFile(const std::string& path);
// The same from text in memory (name is used in messages).
StoreData ReadStoreText(const std::string& text, const std::string& name);

} // namespace iviconfig
