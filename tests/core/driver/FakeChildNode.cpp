/*
 * Holds the static settings shared by all fake child nodes and finds a node's collection
 * descriptors by its name.
 */
#include "FakeChildNode.h"

std::vector<std::string>* CFakeChildNode::journal = nullptr;
int CFakeChildNode::liveCount = 0;
std::string CFakeChildNode::failInitializeStateOf;
std::vector<std::pair<std::string, const CChildCollectionDescriptor* const*>> CFakeChildNode::childDescriptors;

const CChildCollectionDescriptor* const* CFakeChildNode::descriptorsFor(const std::string& name)
{
    // Just the terminator: an unlisted name means no collections, not null.
    static const CChildCollectionDescriptor* const none[] = {nullptr};
    for (const auto& [child, descriptors] : childDescriptors)
        if (child == name)
            return descriptors;
    return none;
}
