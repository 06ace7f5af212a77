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
    StoreFileError(std::string message, bool notFound = false)
        : std::runtime_error(std::move(message)), m_notFound(notFound)
    {}
    bool NotFound() const { return m_notFound; }

private:
    bool m_notFound;
};

StoreData ReadStoreFile(const std::string& path);
// The same from text in memory (name is used in messages).
StoreData ReadStoreText(const std::string& text, const std::string& name);

} // namespace iviconfig
