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

class CDriver;
class CTraceLog;
class CCoercionRecordList;
class IErrorReporter;
class IIoSession;

class CNode : public IUnknown, public IInstrErrorPoller, public ICallContextProvider {
public:
    using CChildArray = std::vector<CNode*>; // one reference held per child
    using CChildCollections = std::map<std::string, CChildArray>;
    using CStringStack = std::list<std::string>; // head = newest
    using CAttributeCache = std::unordered_map<std::string, std::unique_ptr<CCacheEntryBase>>;

    CNode();
    CNode(const CNode&) = delete;
    CNode& operator=(const CNode&) = delete;

    // 1-3: QueryInterface, AddRef, Release come from IUnknown; the COM object supplies them.
    /* 4 */ virtual ~CNode();
    /* 5 */ virtual HRESULT FinalConstruct();
    /* 6 */ virtual void FinalRelease();
    /* 7 */ virtual HRESULT InitializeState() = 0;
    /* 8 */ virtual HRESULT CloseState() = 0;
    /* 9 */ virtual CDriver* GetDriver() = 0;
    /* 10 */ virtual CNode* GetDriverNode() = 0;
    /* 11 */ virtual HRESULT ResetState();
    /* 12 */ virtual void SetRoot(CNode* root);
    /* 13 */ virtual void SetParent(CNode* parent);
    /* 14 */ virtual bool IsRoot();
    /* 15 */ virtual CTraceLog* GetTraceLog() = 0;
    /* 16 */ virtual IIoSession* GetIoSession() = 0;
    /* 17 */ virtual IErrorReporter* GetErrorReporter() = 0;
    /* 18 */ virtual const std::string& GetDriverClassName() = 0;
    /* 19 */ virtual std::string GetInstrumentModel() = 0;
    /* 20 */ virtual std::string GetIoResourceDescriptor() = 0;
    /* 21 */ virtual std::string GetInitOption(const std::string& name) = 0;
    /* 22 */ virtual std::string GetDriverSetupOption(const std::string& name) = 0;
    /* 23 */ virtual bool GetInitialSettingBool(const std::string& name, bool& value) = 0;
    /* 24 */ virtual bool GetInitialSettingDouble(const std::string& name, double& value) = 0;
    /* 25 */ virtual bool GetInitialSettingLong(const std::string& name, LONG& value) = 0;
    /* 26 */ virtual bool GetInitialSettingString(const std::string& name, std::string& value) = 0;
    /* 27 */ virtual bool GetInitialSetting(const std::string& name, VARIANT* value) = 0;
    /* 28 */ virtual std::string GetPhysicalName(const std::string& virtualName) = 0;
    /* 29 */ virtual std::string GetVirtualName(const std::string& physicalName) = 0;
    /* 30 */ virtual std::string ResolveQualifiedName(const std::string& first, const std::string& second) = 0;
    /* 31 */ virtual bool IsInitialized() = 0;
    /* 32 */ virtual bool GetCache() = 0;
    /* 33 */ virtual bool GetInterchangeCheck() = 0;
    /* 34 */ virtual bool GetQueryInstrumentStatus() = 0;
    /* 35 */ virtual bool GetRangeCheck() = 0;
    /* 36 */ virtual bool GetRecordCoercions() = 0;
    /* 37 */ virtual bool GetSimulate() = 0;
    /* 38 */ virtual bool IsModelSupported();
    /* 39 */ virtual bool IsModelSupportedImpl();
    /* 40 */ virtual bool IsCurrentModelInFamily(const std::string& family);
    /* 41 */ virtual bool IsCurrentModelInFamilyImpl(const std::string& family);
    /* 42 */ virtual bool IsCurrentModel(const std::string& model);
    /* 43 */ virtual bool IsCurrentModelImpl(const std::string& model);
    /* 44 */ virtual bool IsModelInFamily(const std::string& model, const std::string& family);
    /* 45 */ virtual bool IsModelInFamilyImpl(const std::string& model, const std::string& family);
    /* 46 */ virtual HRESULT GetExtraPhysicalNames(const std::string& collectionName, std::vector<std::string>& names);
    // Null-terminated array of descriptor pointers.
    /* 47 */ virtual const CChildCollectionDescriptor* const* GetChildCollectionDescriptors() = 0;
    // The head command is the format; the 32-bit argument is not used.
    /* 48 */ virtual HRESULT SendCommandArgs(LONG unused, ...);
    /* 49 */ virtual HRESULT SendCommand();
    /* 50 */ virtual HRESULT SendCommandArgsNoPoll(LONG unused, ...);
    /* 51 */ virtual HRESULT SendCommandNoPoll();
    // Head command and head reply format consume one argument list in turn.
    /* 52 */ virtual HRESULT QueryCommand(LONG timeout, ...);
    /* 53 */ virtual CCoercionRecordList* GetCoercionRecords() = 0;
    /* 54 */ virtual std::string GetName();
    /* 55 */ virtual HRESULT ReportError(ULONG messageId, const CMessageInserts& inserts);
    /* 56 */ virtual HRESULT ReportErrorWithText(ULONG messageId, const std::string& extra,
                                                 const CMessageInserts& inserts);
    /* 57 */ virtual HRESULT ReportInvalidValueByte(const std::string& method, const std::string& parameter,
                                                    BYTE value);
    /* 58 */ virtual HRESULT ReportInvalidValueShort(const std::string& method, const std::string& parameter,
                                                     SHORT value);
    /* 59 */ virtual HRESULT ReportInvalidValueLong(const std::string& method, const std::string& parameter,
                                                    LONG value);
    /* 60 */ virtual HRESULT ReportInvalidValueFloat(const std::string& method, const std::string& parameter,
                                                     float value);
    /* 61 */ virtual HRESULT ReportInvalidValueDouble(const std::string& method, const std::string& parameter,
                                                      double value);
    /* 62 */ virtual HRESULT ReportInvalidValueString(const std::string& method, const std::string& parameter,
                                                      const std::string& value);
    /* 63 */ virtual HRESULT ReportInvalidValueWideString(const std::string& method, const std::string& parameter,
                                                          const OLECHAR* value);
    /* 64 */ virtual HRESULT ReportIoError();
    /* 65 */ virtual HRESULT ReportIoTimeoutError();
    /* 66 */ virtual HRESULT ClearDevice();
    /* 67 */ virtual HRESULT ReadStatusByte(LONG* status);
    /* 68 */ virtual HRESULT SetIoTimeout(LONG milliseconds);
    /* 69 */ virtual HRESULT GetIoTimeout(LONG* milliseconds);
    /* 70 */ virtual HRESULT QueryCommandBstr(BSTR* reply, LONG timeout);
    /* 71 */ virtual HRESULT QueryCommandString(std::string& reply, LONG unusedLength, LONG timeout);
    /* 72 */ virtual HRESULT QueryCommandByte(BYTE* value, LONG timeout);
    /* 73 */ virtual HRESULT QueryCommandShort(SHORT* value, LONG timeout);
    /* 74 */ virtual HRESULT QueryCommandLong(LONG* value, LONG timeout);
    /* 75 */ virtual HRESULT QueryCommandFloat(float* value, LONG timeout);
    /* 76 */ virtual HRESULT QueryCommandDouble(double* value, LONG timeout);
    /* 77 */ virtual HRESULT QueryCommandBoolean(VARIANT_BOOL* value, LONG timeout);
    /* 78 */ virtual HRESULT WriteFormatted(const char* format, ...);
    /* 79 */ virtual HRESULT WriteFormattedNoPoll(const char* format, ...);
    /* 80 */ virtual HRESULT QueryResponseString(const std::string& command, std::string& reply, LONG maxLength,
                                                 LONG timeout);
    /* 81 */ virtual HRESULT QueryByte(const std::string& command, BYTE* value, LONG timeout);
    /* 82 */ virtual HRESULT QueryShort(const std::string& command, SHORT* value, LONG timeout);
    /* 83 */ virtual HRESULT QueryLong(const std::string& command, LONG* value, LONG timeout);
    /* 84 */ virtual HRESULT QueryFloat(const std::string& command, float* value, LONG timeout);
    /* 85 */ virtual HRESULT QueryDouble(const std::string& command, double* value, LONG timeout);
    // The 32-bit argument before the format's arguments is not used.
    /* 86 */ virtual HRESULT QueryFormattedString(const char* format, std::string& reply, LONG unused, ...);
    /* 87 */ virtual HRESULT QueryFormattedByte(const char* format, BYTE* value, LONG unused, ...);
    /* 88 */ virtual HRESULT QueryFormattedShort(const char* format, SHORT* value, LONG unused, ...);
    /* 89 */ virtual HRESULT QueryFormattedLong(const char* format, LONG* value, LONG unused, ...);
    /* 90 */ virtual HRESULT QueryFormattedFloat(const char* format, float* value, LONG unused, ...);
    /* 91 */ virtual HRESULT QueryFormattedDouble(const char* format, double* value, LONG unused, ...);
    /* 92 */ virtual HRESULT ReadBytesArray(SAFEARRAY** data, int count, LONG timeout);
    /* 93 */ virtual HRESULT ReadStringWithTerminator(std::string& text, LONG unused, LONG timeout, bool useTerminator);
    /* 94 */ virtual HRESULT ReadBytes(char* data, int count, int* actual, LONG timeout);
    /* 95 */ virtual HRESULT WriteBytesArray(SAFEARRAY* data, int count, LONG timeout);
    /* 96 */ virtual HRESULT WriteString(const std::string& text, LONG timeout);
    /* 97 */ virtual HRESULT WriteBytes(const char* data, int count, int* written, LONG timeout);
    /* 98 */ virtual HRESULT WriteBytesArrayNoPoll(SAFEARRAY* data, int count, LONG timeout);
    /* 99 */ virtual HRESULT WriteStringNoPoll(const std::string& text, LONG timeout);
    /* 100 */ virtual HRESULT WriteBytesNoPoll(const char* data, int count, int* written, LONG timeout);
    /* 101 */ virtual HRESULT IoWriteString(const std::string& text, bool sendEnd, LONG timeout);
    /* 102 */ virtual HRESULT IoWriteNumberVariant(const VARIANT& value, bool sendEnd, LONG timeout);
    /* 103 */ virtual HRESULT IoWriteNumberByte(BYTE value, bool sendEnd, LONG timeout);
    /* 104 */ virtual HRESULT IoWriteNumberLong(LONG value, bool sendEnd, LONG timeout);
    /* 105 */ virtual HRESULT IoWriteNumberDouble(double value, bool sendEnd, LONG timeout);
    /* 106 */ virtual HRESULT IoWriteListVariant(const VARIANT& data, LONG unusedCount, const std::string& separators,
                                                 bool sendEnd, LONG timeout);
    /* 107 */ virtual HRESULT IoWriteListArray(SAFEARRAY* data, LONG unusedCount, const std::string& separators,
                                               bool sendEnd, LONG timeout);
    /* 108 */ virtual HRESULT IoWriteListByte(const BYTE* values, LONG count, const std::string& separators,
                                              bool sendEnd, LONG timeout);
    /* 109 */ virtual HRESULT IoWriteListLong(const LONG* values, LONG count, const std::string& separators,
                                              bool sendEnd, LONG timeout);
    /* 110 */ virtual HRESULT IoWriteListDouble(const double* values, LONG count, const std::string& separators,
                                                bool sendEnd, LONG timeout);
    /* 111 */ virtual HRESULT IoWriteBinaryBlockArray(const std::string& command, SAFEARRAY* data, bool sendEnd,
                                                      LONG timeout);
    /* 112 */ virtual HRESULT IoWriteBinaryBlockVariant(const std::string& command, const VARIANT& data, bool sendEnd,
                                                        LONG timeout);
    /* 113 */ virtual HRESULT IoWriteBinaryBlockByte(const std::string& command, const BYTE* data, LONG count,
                                                     bool sendEnd, LONG timeout);
    /* 114 */ virtual HRESULT IoWriteBinaryBlockShort(const std::string& command, const SHORT* data, LONG count,
                                                      bool sendEnd, LONG timeout);
    /* 115 */ virtual HRESULT IoWriteBinaryBlockLong(const std::string& command, const LONG* data, LONG count,
                                                     bool sendEnd, LONG timeout);
    /* 116 */ virtual HRESULT IoWriteBinaryBlockDouble(const std::string& command, const double* data, LONG count,
                                                       bool sendEnd, LONG timeout);
    /* 117 */ virtual HRESULT IoReadStringBstr(BSTR* text, LONG timeout);
    /* 118 */ virtual HRESULT IoReadString(std::string& text, LONG timeout);
    /* 119 */ virtual HRESULT IoReadNumberVariant(VARIANT* value, bool flushAfter, LONG timeout);
    /* 120 */ virtual HRESULT IoReadNumberByte(BYTE* value, bool flushAfter, LONG timeout);
    /* 121 */ virtual HRESULT IoReadNumberLong(LONG* value, bool flushAfter, LONG timeout);
    /* 122 */ virtual HRESULT IoReadNumberDouble(double* value, bool flushAfter, LONG timeout);
    /* 123 */ virtual HRESULT IoReadListArray(VARTYPE elementType, SAFEARRAY** data, const std::string& separators,
                                              LONG timeout);
    /* 124 */ virtual HRESULT IoReadListVariant(VARTYPE elementType, VARIANT* data, const std::string& separators,
                                                LONG timeout);
    /* 125 */ virtual HRESULT IoReadListStrings(BSTR* values, LONG count, LONG* actual, const std::string& separators,
                                                LONG timeout);
    /* 126 */ virtual HRESULT IoReadListByte(BYTE* values, LONG count, LONG* actual, const std::string& separators,
                                             LONG timeout);
    /* 127 */ virtual HRESULT IoReadListLong(LONG* values, LONG count, LONG* actual, const std::string& separators,
                                             LONG timeout);
    /* 128 */ virtual HRESULT IoReadListDouble(double* values, LONG count, LONG* actual, const std::string& separators,
                                               LONG timeout);
    /* 129 */ virtual HRESULT IoReadBinaryBlockArray(VARTYPE elementType, SAFEARRAY** data, bool skipToHeader,
                                                     bool discardRest, LONG timeout);
    /* 130 */ virtual HRESULT IoReadBinaryBlockVariant(VARTYPE elementType, VARIANT* data, bool skipToHeader,
                                                       bool discardRest, LONG timeout);
    /* 131 */ virtual HRESULT IoReadBinaryBlockByte(BYTE* data, LONG count, LONG* actual, bool skipToHeader,
                                                    bool discardRest, LONG timeout);
    /* 132 */ virtual HRESULT IoReadBinaryBlockLong(LONG* data, LONG count, LONG* actual, bool skipToHeader,
                                                    bool discardRest, LONG timeout);
    /* 133 */ virtual HRESULT IoReadBinaryBlockDouble(double* data, LONG count, LONG* actual, bool skipToHeader,
                                                      bool discardRest, LONG timeout);
    /* 134 */ virtual HRESULT IoFlushWrite(bool sendEnd, LONG timeout);
    /* 135 */ virtual HRESULT IoFlushRead(LONG timeout);
    // mask: 16 read buffer, 32 write buffer, 48 both.
    /* 136 */ virtual HRESULT IoSetBufferSize(int mask, int size);

    // Report by message id with inserts %1..%3 as narrow strings.
    template <class... Inserts>
    HRESULT ReportError(ULONG messageId, const Inserts&... inserts)
    {
        return ReportError(messageId, CMessageInserts(inserts...));
    }
    template <class... Inserts>
    HRESULT ReportErrorWithText(ULONG messageId, const std::string& extra, const Inserts&... inserts)
    {
        return ReportErrorWithText(messageId, extra, CMessageInserts(inserts...));
    }

    // Node tree.
    HRESULT InitializeNode(CNode* root, CNode* parent);
    HRESULT CreateChildCollection(const CChildCollectionDescriptor& descriptor);
    HRESULT ReleaseChildCollections();
    HRESULT InitializeChildren();
    HRESULT CloseChildren();
    void ResetChildren();
    CNode* GetRoot() const { return m_root; }
    CNode* GetParent() const { return m_parent; }
    const CChildCollections& GetChildCollections() const { return m_childCollections; }

    // Child-node identity, set by CreateChildCollection. The driver node has none.
    const std::string& GetNodePhysicalName() const { return m_physicalName; }
    LONG GetNodeIndex() const { return m_index; }

    // Command and response-format stacks; pops of an empty stack raise E_FAIL.
    void PushCommand(std::string command);
    std::string PopCommand();
    const std::string& GetCommandHead() const;
    void PushResponseFormat(std::string format);
    std::string PopResponseFormat();
    const std::string& GetResponseFormatHead() const;

    // Attribute cache. The template member lives in NodeCacheTemplates.h.
    template <class T>
    CCacheEntry<T>* GetCacheEntry(const std::string& key);
    void InvalidateCache();
    void ClearCache();
    const CAttributeCache& GetAttributeCache() const { return m_attributeCache; }
    double CoerceUp(double value, int count, const double* list);

protected:
    void SetPhysicalName(std::string name) { m_physicalName = std::move(name); }
    void SetIndex(LONG index) { m_index = index; }

    CNode* m_root = nullptr;
    CNode* m_parent = nullptr;
    CChildCollections m_childCollections;
    CStringStack m_commands;
    CStringStack m_responseFormats;
    CAttributeCache m_attributeCache;

private:
    std::string m_physicalName;
    LONG m_index = 0;
};

// Pushes a command (and for a query its reply format) for the duration of one
// command member; both heads are popped whatever happens.
class CCommandScope {
public:
    CCommandScope(CNode& node, std::string command);
    CCommandScope(CNode& node, std::string command, std::string responseFormat);
    ~CCommandScope();
    CCommandScope(const CCommandScope&) = delete;
    CCommandScope& operator=(const CCommandScope&) = delete;

private:
    CNode& m_node;
    bool m_hasResponseFormat;
};

// Whether a value lies in a list within a small relative tolerance.
bool IsValueInList(double value, int count, const double* list);

#include "core/driver/NodeCacheTemplates.h"
