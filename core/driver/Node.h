/*
 * Gives the objects of the driver a common base that combines tree upkeep with instrument I/O and
 * error reporting. Derived classes supply the pure virtuals, while linking, child ownership and
 * the tree walks are ordinary members. A node's life runs in pairs: InitializeNode builds the
 * links and children and InitializeChildren brings up their state; CloseChildren ends that state
 * and ReleaseChildCollections takes the links and children down. Commands reach the I/O members
 * through a stack: a CCommandScope pushes the text, the send or query made inside it works on the
 * head, and the end of the scope pops it.
 */
#pragma once
// A node of the driver's object tree. The driver object is the root node;
// repeated capabilities would hang further nodes below it in named child
// collections. The node carries its place in the tree, the command and
// response-format stacks, the attribute cache, node-level I/O and reporting.
//
// The order of the virtual operations is a contract between the
// core, the driver class and its wrappers: do not reorder.

#include "core/cache/CacheEntry.h"
#include "core/driver/ChildCollection.h"
#include "contracts/ICallContextProvider.h"
#include "contracts/IInstrErrorPoller.h"
#include "contracts/MessageInserts.h"

#include <comrt/com.h>

#include <list>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

// Just pointers to these types appear below, so forward declarations are enough here; code that
// uses the objects needs their headers.
class CDriver;
class CTraceLog;
class CCoercionRecordList;
class IErrorReporter;
class IIoSession;

// Lifetime is by reference count, and the counts form cycles: a parent holds one reference per
// child, and each child holds one on its parent and one on the root. Dropping the last outside
// reference therefore doesn't free a tree with children; ReleaseChildCollections has to run first.
// The root node is the exception in that it is its own root and takes no reference on itself.
class CNode : public IUnknown, public IInstrErrorPoller, public ICallContextProvider {
public:
    using CChildArray = std::vector<CNode*>; // one reference held per child
    using CChildCollections = std::map<std::string, CChildArray>;
    using CStringStack = std::list<std::string>; // head = newest
    using CAttributeCache = std::unordered_map<std::string, std::unique_ptr<CCacheEntryBase>>;

    // A new node is outside any tree: root and parent are null, and IsRoot is false until
    // InitializeNode. The driver node becomes the root by passing itself as root and null as
    // parent.
    CNode();
    // A copy would duplicate the counted root, parent and child pointers without adding
    // references, and each would then be released twice.
    CNode(const CNode&) = delete;
    CNode& operator=(const CNode&) = delete;

    // QueryInterface, AddRef and Release come from IUnknown; the COM object supplies them.
    virtual ~CNode();
    virtual HRESULT FinalConstruct();
    // An override has to call the base version, which gives back the references on root and parent
    // if they are still held.
    virtual void FinalRelease();
    // InitializeChildren calls this on each child before going down into that child's own
    // collections, so a node can count on its parent being up. The node where the walk starts is
    // left to the caller.
    virtual HRESULT InitializeState() = 0;
    // CloseChildren calls this on a child after everything below that child has closed. Here too
    // the starting node is left to the caller.
    virtual HRESULT CloseState() = 0;
    virtual CDriver* GetDriver() = 0;
    virtual CNode* GetDriverNode() = 0;
    // Also runs inside InitializeNode, when root and parent are set but no child exists yet, so an
    // override must not expect its collections to be there.
    virtual HRESULT ResetState();
    virtual void SetRoot(CNode* root);
    virtual void SetParent(CNode* parent);
    virtual bool IsRoot();
    virtual CTraceLog* GetTraceLog() = 0;
    virtual IIoSession* GetIoSession() = 0;
    virtual IErrorReporter* GetErrorReporter() = 0;
    // Returns a reference, so an implementation needs a string that outlives the call, such as a
    // member or a static, and not a temporary.
    virtual const std::string& GetDriverClassName() = 0;
    virtual std::string GetInstrumentModel() = 0;
    virtual std::string GetIoResourceDescriptor() = 0;
    virtual std::string GetInitOption(const std::string& name) = 0;
    virtual std::string GetDriverSetupOption(const std::string& name) = 0;
    virtual bool GetInitialSettingBool(const std::string& name, bool& value) = 0;
    virtual bool GetInitialSettingDouble(const std::string& name, double& value) = 0;
    virtual bool GetInitialSettingLong(const std::string& name, LONG& value) = 0;
    virtual bool GetInitialSettingString(const std::string& name, std::string& value) = 0;
    virtual bool GetInitialSetting(const std::string& name, VARIANT* value) = 0;
    virtual std::string GetPhysicalName(const std::string& virtualName) = 0;
    virtual std::string GetVirtualName(const std::string& physicalName) = 0;
    virtual std::string ResolveQualifiedName(const std::string& first, const std::string& second) = 0;
    virtual bool IsInitialized() = 0;
    virtual bool GetCache() = 0;
    virtual bool GetInterchangeCheck() = 0;
    virtual bool GetQueryInstrumentStatus() = 0;
    virtual bool GetRangeCheck() = 0;
    virtual bool GetRecordCoercions() = 0;
    virtual bool GetSimulate() = 0;
    virtual bool IsModelSupported();
    virtual bool IsModelSupportedImpl();
    virtual bool IsCurrentModelInFamily(const std::string& family);
    virtual bool IsCurrentModelInFamilyImpl(const std::string& family);
    virtual bool IsCurrentModel(const std::string& model);
    virtual bool IsCurrentModelImpl(const std::string& model);
    virtual bool IsModelInFamily(const std::string& model, const std::string& family);
    virtual bool IsModelInFamilyImpl(const std::string& model, const std::string& family);
    // CreateChildCollection asks the parent node for these, once per collection, with an empty
    // list to fill. The names follow the defaults and take the next indexes. A failure code
    // abandons the collection before any child is made. The base version adds none.
    virtual HRESULT GetExtraPhysicalNames(const std::string& collectionName, std::vector<std::string>& names);
    // Null-terminated array of descriptor pointers.
    virtual const CChildCollectionDescriptor* const* GetChildCollectionDescriptors() = 0;
    // The head command is the format; the 32-bit argument is not used.
    virtual HRESULT SendCommandArgs(LONG unused, ...);
    virtual HRESULT SendCommand();
    // The fixed parameter gives the variable arguments something to start after. It must still be
    // passed: the first value in the call lands there and not in the format.
    virtual HRESULT SendCommandArgsNoPoll(LONG unused, ...);
    virtual HRESULT SendCommandNoPoll();
    // Head command and head reply format consume one argument list in turn.
    virtual HRESULT QueryCommand(LONG timeout, ...);
    virtual CCoercionRecordList* GetCoercionRecords() = 0;
    virtual std::string GetName();
    // The virtual form takes the inserts already packed; the templates further down pack them and
    // forward to it. A derived class that overrides just this overload hides those templates in
    // its own scope unless it adds a using-declaration.
    virtual HRESULT ReportError(ULONG messageId, const CMessageInserts& inserts);
    virtual HRESULT ReportErrorWithText(ULONG messageId, const std::string& extra, const CMessageInserts& inserts);
    // The value type is part of the name, so a plain int converts to the chosen type without an
    // ambiguous call. It may also be narrowed on the way: 300 passed here would be reported as 44.
    virtual HRESULT ReportInvalidValueByte(const std::string& method, const std::string& parameter, BYTE value);
    virtual HRESULT ReportInvalidValueShort(const std::string& method, const std::string& parameter, SHORT value);
    virtual HRESULT ReportInvalidValueLong(const std::string& method, const std::string& parameter, LONG value);
    virtual HRESULT ReportInvalidValueFloat(const std::string& method, const std::string& parameter, float value);
    virtual HRESULT ReportInvalidValueDouble(const std::string& method, const std::string& parameter, double value);
    virtual HRESULT ReportInvalidValueString(const std::string& method, const std::string& parameter,
                                             const std::string& value);
    virtual HRESULT ReportInvalidValueWideString(const std::string& method, const std::string& parameter,
                                                 const OLECHAR* value);
    virtual HRESULT ReportIoError();
    virtual HRESULT ReportIoTimeoutError();
    virtual HRESULT ClearDevice();
    virtual HRESULT ReadStatusByte(LONG* status);
    virtual HRESULT SetIoTimeout(LONG milliseconds);
    virtual HRESULT GetIoTimeout(LONG* milliseconds);
    // By the COM rule for out parameters, a string handed back here belongs to the caller, who
    // frees it with SysFreeString. The same rule covers the SAFEARRAY and VARIANT results below,
    // with their own release functions.
    virtual HRESULT QueryCommandBstr(BSTR* reply, LONG timeout);
    virtual HRESULT QueryCommandString(std::string& reply, LONG unusedLength, LONG timeout);
    virtual HRESULT QueryCommandByte(BYTE* value, LONG timeout);
    virtual HRESULT QueryCommandShort(SHORT* value, LONG timeout);
    virtual HRESULT QueryCommandLong(LONG* value, LONG timeout);
    virtual HRESULT QueryCommandFloat(float* value, LONG timeout);
    virtual HRESULT QueryCommandDouble(double* value, LONG timeout);
    virtual HRESULT QueryCommandBoolean(VARIANT_BOOL* value, LONG timeout);
    // Nothing checks the variable arguments against the format. A float arrives as a double, a
    // BYTE or SHORT as an int, and a std::string has to be passed as its c_str().
    virtual HRESULT WriteFormatted(const char* format, ...);
    virtual HRESULT WriteFormattedNoPoll(const char* format, ...);
    virtual HRESULT QueryResponseString(const std::string& command, std::string& reply, LONG maxLength, LONG timeout);
    virtual HRESULT QueryByte(const std::string& command, BYTE* value, LONG timeout);
    virtual HRESULT QueryShort(const std::string& command, SHORT* value, LONG timeout);
    virtual HRESULT QueryLong(const std::string& command, LONG* value, LONG timeout);
    virtual HRESULT QueryFloat(const std::string& command, float* value, LONG timeout);
    virtual HRESULT QueryDouble(const std::string& command, double* value, LONG timeout);
    // The 32-bit argument before the format's arguments is not used.
    virtual HRESULT QueryFormattedString(const char* format, std::string& reply, LONG unused, ...);
    // The result pointer is a fixed parameter, and the format's values start after the third one.
    // For a format with one %d, passing (format, &value, 0, 5) supplies 5, whereas (format,
    // &value, 5) puts 5 in the unused slot and leaves %d without a value.
    virtual HRESULT QueryFormattedByte(const char* format, BYTE* value, LONG unused, ...);
    virtual HRESULT QueryFormattedShort(const char* format, SHORT* value, LONG unused, ...);
    virtual HRESULT QueryFormattedLong(const char* format, LONG* value, LONG unused, ...);
    virtual HRESULT QueryFormattedFloat(const char* format, float* value, LONG unused, ...);
    virtual HRESULT QueryFormattedDouble(const char* format, double* value, LONG unused, ...);
    virtual HRESULT ReadBytesArray(SAFEARRAY** data, int count, LONG timeout);
    virtual HRESULT ReadStringWithTerminator(std::string& text, LONG unused, LONG timeout, bool useTerminator);
    virtual HRESULT ReadBytes(char* data, int count, int* actual, LONG timeout);
    virtual HRESULT WriteBytesArray(SAFEARRAY* data, int count, LONG timeout);
    virtual HRESULT WriteString(const std::string& text, LONG timeout);
    virtual HRESULT WriteBytes(const char* data, int count, int* written, LONG timeout);
    virtual HRESULT WriteBytesArrayNoPoll(SAFEARRAY* data, int count, LONG timeout);
    virtual HRESULT WriteStringNoPoll(const std::string& text, LONG timeout);
    virtual HRESULT WriteBytesNoPoll(const char* data, int count, int* written, LONG timeout);
    virtual HRESULT IoWriteString(const std::string& text, bool sendEnd, LONG timeout);
    virtual HRESULT IoWriteNumberVariant(const VARIANT& value, bool sendEnd, LONG timeout);
    virtual HRESULT IoWriteNumberByte(BYTE value, bool sendEnd, LONG timeout);
    virtual HRESULT IoWriteNumberLong(LONG value, bool sendEnd, LONG timeout);
    virtual HRESULT IoWriteNumberDouble(double value, bool sendEnd, LONG timeout);
    virtual HRESULT IoWriteListVariant(const VARIANT& data, LONG unusedCount, const std::string& separators,
                                       bool sendEnd, LONG timeout);
    virtual HRESULT IoWriteListArray(SAFEARRAY* data, LONG unusedCount, const std::string& separators, bool sendEnd,
                                     LONG timeout);
    virtual HRESULT IoWriteListByte(const BYTE* values, LONG count, const std::string& separators, bool sendEnd,
                                    LONG timeout);
    virtual HRESULT IoWriteListLong(const LONG* values, LONG count, const std::string& separators, bool sendEnd,
                                    LONG timeout);
    virtual HRESULT IoWriteListDouble(const double* values, LONG count, const std::string& separators, bool sendEnd,
                                      LONG timeout);
    virtual HRESULT IoWriteBinaryBlockArray(const std::string& command, SAFEARRAY* data, bool sendEnd, LONG timeout);
    virtual HRESULT IoWriteBinaryBlockVariant(const std::string& command, const VARIANT& data, bool sendEnd,
                                              LONG timeout);
    virtual HRESULT IoWriteBinaryBlockByte(const std::string& command, const BYTE* data, LONG count, bool sendEnd,
                                           LONG timeout);
    virtual HRESULT IoWriteBinaryBlockShort(const std::string& command, const SHORT* data, LONG count, bool sendEnd,
                                            LONG timeout);
    virtual HRESULT IoWriteBinaryBlockLong(const std::string& command, const LONG* data, LONG count, bool sendEnd,
                                           LONG timeout);
    virtual HRESULT IoWriteBinaryBlockDouble(const std::string& command, const double* data, LONG count, bool sendEnd,
                                             LONG timeout);
    virtual HRESULT IoReadStringBstr(BSTR* text, LONG timeout);
    virtual HRESULT IoReadString(std::string& text, LONG timeout);
    virtual HRESULT IoReadNumberVariant(VARIANT* value, bool flushAfter, LONG timeout);
    virtual HRESULT IoReadNumberByte(BYTE* value, bool flushAfter, LONG timeout);
    virtual HRESULT IoReadNumberLong(LONG* value, bool flushAfter, LONG timeout);
    virtual HRESULT IoReadNumberDouble(double* value, bool flushAfter, LONG timeout);
    virtual HRESULT IoReadListArray(VARTYPE elementType, SAFEARRAY** data, const std::string& separators, LONG timeout);
    virtual HRESULT IoReadListVariant(VARTYPE elementType, VARIANT* data, const std::string& separators, LONG timeout);
    virtual HRESULT IoReadListStrings(BSTR* values, LONG count, LONG* actual, const std::string& separators,
                                      LONG timeout);
    virtual HRESULT IoReadListByte(BYTE* values, LONG count, LONG* actual, const std::string& separators, LONG timeout);
    virtual HRESULT IoReadListLong(LONG* values, LONG count, LONG* actual, const std::string& separators, LONG timeout);
    virtual HRESULT IoReadListDouble(double* values, LONG count, LONG* actual, const std::string& separators,
                                     LONG timeout);
    virtual HRESULT IoReadBinaryBlockArray(VARTYPE elementType, SAFEARRAY** data, bool skipToHeader, bool discardRest,
                                           LONG timeout);
    virtual HRESULT IoReadBinaryBlockVariant(VARTYPE elementType, VARIANT* data, bool skipToHeader, bool discardRest,
                                             LONG timeout);
    virtual HRESULT IoReadBinaryBlockByte(BYTE* data, LONG count, LONG* actual, bool skipToHeader, bool discardRest,
                                          LONG timeout);
    virtual HRESULT IoReadBinaryBlockLong(LONG* data, LONG count, LONG* actual, bool skipToHeader, bool discardRest,
                                          LONG timeout);
    virtual HRESULT IoReadBinaryBlockDouble(double* data, LONG count, LONG* actual, bool skipToHeader, bool discardRest,
                                            LONG timeout);
    virtual HRESULT IoFlushWrite(bool sendEnd, LONG timeout);
    virtual HRESULT IoFlushRead(LONG timeout);
    // mask: 16 read buffer, 32 write buffer, 48 both.
    virtual HRESULT IoSetBufferSize(int mask, int size);

    // Report by message id with inserts %1..%3 as narrow strings.
    template <class... Inserts>
    HRESULT ReportError(ULONG messageId, const Inserts&... inserts)
    {
        // This doesn't call itself: for an argument that is already a CMessageInserts both
        // overloads match equally well, and the language then prefers the non-template one. With
        // no inserts at all, an empty CMessageInserts is passed.
        return ReportError(messageId, CMessageInserts(inserts...));
    }
    template <class... Inserts>
    HRESULT ReportErrorWithText(ULONG messageId, const std::string& extra, const Inserts&... inserts)
    {
        // Resolves to the virtual overload in the same way. Converting the inserts here lets the
        // virtual function keep one fixed signature, since a template can't be virtual.
        return ReportErrorWithText(messageId, extra, CMessageInserts(inserts...));
    }

    // Node tree.
    HRESULT InitializeNode(CNode* root, CNode* parent);
    // Needs the node's own root link in place, as the children inherit it. Either the whole
    // collection is stored or, after a failure, none of it.
    HRESULT CreateChildCollection(const CChildCollectionDescriptor& descriptor);
    // Undoes InitializeNode as a whole, so it also clears this node's own links: afterwards
    // GetRoot gives null and IsRoot is false, even for the driver node. CloseChildren has to come
    // first, for later there are no children left to close.
    HRESULT ReleaseChildCollections();
    HRESULT InitializeChildren();
    HRESULT CloseChildren();
    // Calls ResetState on this node and then on everything below it, parents first. There is no
    // result to check, and one node's failure doesn't stop the walk.
    void ResetChildren();
    // Lends the pointer without adding a reference; a caller that keeps it has to call AddRef.
    CNode* GetRoot() const { return m_root; }
    CNode* GetParent() const { return m_parent; }
    // The map is read-only through this, but the nodes it points to are not. The pointers are
    // borrowed and end with ReleaseChildCollections.
    const CChildCollections& GetChildCollections() const { return m_childCollections; }

    // Child-node identity, set by CreateChildCollection. The driver node has none.
    const std::string& GetNodePhysicalName() const { return m_physicalName; }
    // Counts from 0 within one collection, so it identifies a child just together with the
    // collection's name.
    LONG GetNodeIndex() const { return m_index; }

    // Command and response-format stacks; pops of an empty stack raise E_FAIL. The Try forms drop the head and
    // say false for an empty stack, never throwing (for scope guards).
    void PushCommand(std::string command);
    // Hands the text over by value, so it stays usable after the stack entry is gone.
    std::string PopCommand();
    // Being noexcept matters here: a destructor may run while another exception is unwinding, and
    // one more escaping from it would end the process.
    bool TryPopCommand() noexcept;
    const std::string& GetCommandHead() const;
    void PushResponseFormat(std::string format);
    std::string PopResponseFormat();
    bool TryPopResponseFormat() noexcept;
    const std::string& GetResponseFormatHead() const;

    // Attribute cache. The template member lives in NodeCacheTemplates.h.
    template <class T>
    CCacheEntry<T>* GetCacheEntry(const std::string& key);
    void InvalidateCache();
    void ClearCache();
    // Entries can still be changed through this view, because a const unique_ptr gives access to a
    // non-const object. Ownership stays with the map.
    const CAttributeCache& GetAttributeCache() const { return m_attributeCache; }
    double CoerceUp(double value, int count, const double* list);

protected:
    void SetPhysicalName(std::string name) { m_physicalName = std::move(name); }
    void SetIndex(LONG index) { m_index = index; }

    // Counted unless it points to this node itself; a self-reference would keep the root alive for
    // good. Change it through SetRoot, which keeps the count right.
    CNode* m_root = nullptr;
    CNode* m_parent = nullptr;
    // Sorted by collection name, so the walks visit collections in that order and not in
    // descriptor order. Within a collection the children stand in index order.
    CChildCollections m_childCollections;
    // A list leaves its elements in place, so a reference to one command survives further pushes
    // and ends when that command is removed.
    CStringStack m_commands;
    CStringStack m_responseFormats;
    // Owns the entries through pointers, so a rehash of the map doesn't move them; a borrowed
    // entry pointer is good until its entry is removed.
    CAttributeCache m_attributeCache;

private:
    std::string m_physicalName;
    // Stays 0 for a node that is in no collection, the same value as for a first child.
    LONG m_index = 0;
};

// Pushes a command (and for a query its reply format) for the duration of one
// command member; both heads are popped whatever happens. The pops never
// throw: End() gives E_FAIL for a broken call discipline, for the interface
// boundary to return; the destructor only pops.
class CCommandScope {
public:
    // Scopes nest like the stack: with A pushed outside and B inside, B is the head until the
    // inner scope ends, then A again. They must end in reverse order, which local variables do by
    // themselves.
    CCommandScope(CNode& node, std::string command);
    CCommandScope(CNode& node, std::string command, std::string responseFormat);
    ~CCommandScope() { End(); }
    // A copy would pop a second time and take the heads of an enclosing scope.
    CCommandScope(const CCommandScope&) = delete;
    CCommandScope& operator=(const CCommandScope&) = delete;

    // Pops once; later calls repeat the first result.
    HRESULT End() noexcept;

private:
    // Not counted, so the node has to outlive the scope.
    CNode& m_node;
    // Tells the two constructors apart at the end. Popping a reply format that this scope never
    // pushed would take one belonging to an enclosing query.
    bool m_hasResponseFormat;
    // End usually runs twice, once called for its result and once from the destructor; this keeps
    // the second run from popping again.
    bool m_ended = false;
    HRESULT m_result = S_OK;
};

// Whether a value lies in a list within a small relative tolerance.
bool IsValueInList(double value, int count, const double* list);

#include "core/driver/NodeCacheTemplates.h"
