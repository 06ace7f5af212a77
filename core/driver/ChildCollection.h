#pragma once
// Repeated capabilities: a child node and the static record that describes one
// kind of child collection.

#include <comrt/com.h>

#include <string>

class CNode;

// Static record supplied by the driver class for each kind of repeated
// capability. The driver class's array of them is empty: this driver has none.
struct CChildCollectionDescriptor {
    const char* name;
    // Returns a new child (no reference taken yet); the collection then takes one.
    CNode* (*create)();
    // Default physical names, ended by an empty string or null.
    const char* const* (*defaultPhysicalNames)();
};
