/*
 * Builds, walks and dismantles the tree of nodes. InitializeNode links a node to its root and
 * parent, then has CreateChildCollection make the children, each of which goes through
 * InitializeNode in turn, so one call on the root builds everything below it. Parents and children
 * hold references on each other, a cycle that reference counting alone can't end;
 * ReleaseChildCollections breaks it from the leaves upward. In between, the other recursive walks
 * pass state calls down the finished tree.
 */
#include "core/driver/Node.h"

#include "core/driver/Driver.h"

CNode::CNode() = default;

CNode::~CNode()
{
    // Entries first, then the maps and lists (members, in reverse order).
    m_attributeCache.clear();
}

HRESULT CNode::FinalConstruct()
{
    return S_OK;
}

// Both links are cleared before their Release, so a call that comes back into this node meanwhile
// finds no stale pointer. After ReleaseChildCollections both are null already and nothing is
// released.
void CNode::FinalRelease()
{
    // The root node has no parent, so it never releases itself here.
    if (m_root != nullptr && m_parent != nullptr) {
        CNode* root = m_root;
        m_root = nullptr;
        root->Release();
    }
    if (m_parent != nullptr) {
        CNode* parent = m_parent;
        m_parent = nullptr;
        parent->Release();
    }
}

HRESULT CNode::ResetState()
{
    return S_OK;
}

void CNode::SetRoot(CNode* root)
{
    if (root == m_root)
        return;
    // A node that is its own root holds no reference on itself.
    if (m_root != nullptr && m_root != this)
        m_root->Release();
    m_root = root;
    if (m_root != nullptr && m_root != this)
        m_root->AddRef();
}

void CNode::SetParent(CNode* parent)
{
    if (parent == m_parent)
        return;
    // The new parent gains its reference before the old one loses its own: releasing the old
    // parent first could destroy a new one that was kept alive only through it.
    CNode* old = m_parent;
    m_parent = parent;
    if (m_parent != nullptr)
        m_parent->AddRef();
    if (old != nullptr)
        old->Release();
}

bool CNode::IsRoot()
{
    return m_root == this;
}

HRESULT CNode::GetExtraPhysicalNames(const std::string& collectionName, std::vector<std::string>& names)
{
    return S_OK;
}

std::string CNode::GetName()
{
    return std::string();
}

HRESULT CNode::InitializeNode(CNode* root, CNode* parent)
{
    // The links come before the children, because CreateChildCollection passes m_root and this
    // node on to each child.
    SetRoot(root);
    SetParent(parent);
    ResetState();

    HRESULT hr = S_OK;
    const CChildCollectionDescriptor* const* descriptors = GetChildCollectionDescriptors();
    for (; descriptors != nullptr && *descriptors != nullptr && SUCCEEDED(hr); ++descriptors)
        hr = CreateChildCollection(**descriptors);
    return hr;
}

HRESULT CNode::CreateChildCollection(const CChildCollectionDescriptor& descriptor)
{
    std::vector<std::string> names;
    if (descriptor.defaultPhysicalNames != nullptr) {
        const char* const* defaults = descriptor.defaultPhysicalNames();
        // An empty name ends the defaults just as a null pointer does.
        for (; defaults != nullptr && *defaults != nullptr && **defaults != '\0'; ++defaults)
            names.emplace_back(*defaults);
    }

    const std::string collectionName = descriptor.name != nullptr ? descriptor.name : "";
    std::vector<std::string> extra;
    HRESULT hr = GetExtraPhysicalNames(collectionName, extra);
    if (FAILED(hr))
        return hr;
    names.insert(names.end(), extra.begin(), extra.end());

    CChildArray children;
    children.reserve(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        CNode* child = descriptor.create != nullptr ? descriptor.create() : nullptr;
        if (child == nullptr) {
            hr = E_OUTOFMEMORY;
            break;
        }
        child->AddRef();
        child->SetPhysicalName(names[i]);
        // Numbering runs on across both sources: two default names and one extra name give indexes
        // 0, 1 and 2.
        child->SetIndex(static_cast<LONG>(i));
        // Stored before its own initialization, so a child that fails there is taken down below
        // with its siblings.
        children.push_back(child);
        hr = child->InitializeNode(m_root, this);
        if (FAILED(hr))
            break;
    }

    if (FAILED(hr)) {
        // The collection is not stored: take the partly built children down again.
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            (*it)->ReleaseChildCollections();
            (*it)->Release();
        }
        return hr;
    }
    m_childCollections[collectionName] = std::move(children);
    return hr;
}

HRESULT CNode::ReleaseChildCollections()
{
    HRESULT hr = S_OK;
    const CChildCollectionDescriptor* const* descriptors = GetChildCollectionDescriptors();
    for (; descriptors != nullptr && *descriptors != nullptr && SUCCEEDED(hr); ++descriptors) {
        const std::string name = (*descriptors)->name != nullptr ? (*descriptors)->name : "";
        auto it = m_childCollections.find(name);
        if (it == m_childCollections.end())
            continue;
        CChildArray& children = it->second;
        while (!children.empty() && SUCCEEDED(hr)) {
            CNode* child = children.front();
            hr = child->ReleaseChildCollections();
            if (FAILED(hr))
                break;
            children.erase(children.begin());
            // Off the array first, since this may destroy the child.
            child->Release();
        }
        if (SUCCEEDED(hr))
            m_childCollections.erase(it);
    }
    // Gives back this node's references on root and parent. The caller needs its own reference on
    // the starting node, because the children have just returned theirs.
    SetRoot(nullptr);
    SetParent(nullptr);
    return hr;
}

HRESULT CNode::InitializeChildren()
{
    for (auto& [name, children] : m_childCollections) {
        for (CNode* child : children) {
            // A node comes up before its children. A failure ends the walk and leaves the nodes
            // already initialized as they are.
            HRESULT hr = child->InitializeState();
            if (SUCCEEDED(hr))
                hr = child->InitializeChildren();
            if (FAILED(hr))
                return hr;
        }
    }
    return S_OK;
}

HRESULT CNode::CloseChildren()
{
    for (auto& [name, children] : m_childCollections) {
        for (CNode* child : children) {
            // Children close before their parent, so a node's CloseState can still rely on the
            // parent's state.
            HRESULT hr = child->CloseChildren();
            if (SUCCEEDED(hr))
                hr = child->CloseState();
            if (FAILED(hr))
                return hr;
        }
    }
    return S_OK;
}

void CNode::ResetChildren()
{
    // Unlike the two walks above, this one includes the node it starts at.
    ResetState();
    for (auto& [name, children] : m_childCollections)
        for (CNode* child : children)
            child->ResetChildren();
}
