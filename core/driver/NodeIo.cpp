// Node-level I/O: command operations on the heads of the command lists,
// convenience reads, writes and queries, and forwarders to the I/O session.

#include "core/driver/Node.h"

HRESULT CNode::SendCommandArgs(LONG unused, ...)
{
    return E_NOTIMPL;
}

HRESULT CNode::SendCommand()
{
    return E_NOTIMPL;
}

HRESULT CNode::SendCommandArgsNoPoll(LONG unused, ...)
{
    return E_NOTIMPL;
}

HRESULT CNode::SendCommandNoPoll()
{
    return E_NOTIMPL;
}

HRESULT CNode::QueryCommand(LONG timeout, ...)
{
    return E_NOTIMPL;
}

HRESULT CNode::ClearDevice()
{
    return E_NOTIMPL;
}

HRESULT CNode::ReadStatusByte(LONG* status)
{
    return E_NOTIMPL;
}

HRESULT CNode::SetIoTimeout(LONG milliseconds)
{
    return E_NOTIMPL;
}

HRESULT CNode::GetIoTimeout(LONG* milliseconds)
{
    return E_NOTIMPL;
}

HRESULT CNode::QueryCommandBstr(BSTR* reply, LONG timeout)
{
    return E_NOTIMPL;
}

HRESULT CNode::QueryCommandString(std::string& reply, LONG unusedLength, LONG timeout)
{
    return E_NOTIMPL;
}

HRESULT CNode::QueryCommandByte(BYTE* value, LONG timeout)
{
    return E_NOTIMPL;
}

HRESULT CNode::QueryCommandShort(SHORT* value, LONG timeout)
{
    return E_NOTIMPL;
}

HRESULT CNode::QueryCommandLong(LONG* value, LONG timeout)
{
    return E_NOTIMPL;
}

HRESULT CNode::QueryCommandFloat(float* value, LONG timeout)
{
    return E_NOTIMPL;
}

HRESULT CNode::QueryCommandDouble(double* value, LONG timeout)
{
    return E_NOTIMPL;
}

HRESULT CNode::QueryCommandBoolean(VARIANT_BOOL* value, LONG timeout)
{
    return E_NOTIMPL;
}

HRESULT CNode::WriteFormatted(const char* format, ...)
{
    return E_NOTIMPL;
}

HRESULT CNode::WriteFormattedNoPoll(const char* format, ...)
{
    return E_NOTIMPL;
}

HRESULT CNode::QueryResponseString(const std::string& command, std::string& reply, LONG maxLength, LONG timeout)
{
    return E_NOTIMPL;
}

HRESULT CNode::QueryByte(const std::string& command, BYTE* value, LONG timeout)
{
    return E_NOTIMPL;
}

HRESULT CNode::QueryShort(const std::string& command, SHORT* value, LONG timeout)
{
    return E_NOTIMPL;
}

HRESULT CNode::QueryLong(const std::string& command, LONG* value, LONG timeout)
{
    return E_NOTIMPL;
}

HRESULT CNode::QueryFloat(const std::string& command, float* value, LONG timeout)
{
    return E_NOTIMPL;
}

HRESULT CNode::QueryDouble(const std::string& command, double* value, LONG timeout)
{
    return E_NOTIMPL;
}

HRESULT CNode::QueryFormattedString(const char* format, std::string& reply, LONG unused, ...)
{
    return E_NOTIMPL;
}

HRESULT CNode::QueryFormattedByte(const char* format, BYTE* value, LONG unused, ...)
{
    return E_NOTIMPL;
}

HRESULT CNode::QueryFormattedShort(const char* format, SHORT* value, LONG unused, ...)
{
    return E_NOTIMPL;
}

HRESULT CNode::QueryFormattedLong(const char* format, LONG* value, LONG unused, ...)
{
    return E_NOTIMPL;
}

HRESULT CNode::QueryFormattedFloat(const char* format, float* value, LONG unused, ...)
{
    return E_NOTIMPL;
}

HRESULT CNode::QueryFormattedDouble(const char* format, double* value, LONG unused, ...)
{
    return E_NOTIMPL;
}

HRESULT CNode::ReadBytesArray(SAFEARRAY** data, int count, LONG timeout)
{
    return E_NOTIMPL;
}

HRESULT CNode::ReadStringWithTerminator(std::string& text, LONG unused, LONG timeout, bool useTerminator)
{
    return E_NOTIMPL;
}

HRESULT CNode::ReadBytes(char* data, int count, int* actual, LONG timeout)
{
    return E_NOTIMPL;
}

HRESULT CNode::WriteBytesArray(SAFEARRAY* data, int count, LONG timeout)
{
    return E_NOTIMPL;
}

HRESULT CNode::WriteString(const std::string& text, LONG timeout)
{
    return E_NOTIMPL;
}

HRESULT CNode::WriteBytes(const char* data, int count, int* written, LONG timeout)
{
    return E_NOTIMPL;
}

HRESULT CNode::WriteBytesArrayNoPoll(SAFEARRAY* data, int count, LONG timeout)
{
    return E_NOTIMPL;
}

HRESULT CNode::WriteStringNoPoll(const std::string& text, LONG timeout)
{
    return E_NOTIMPL;
}

HRESULT CNode::WriteBytesNoPoll(const char* data, int count, int* written, LONG timeout)
{
    return E_NOTIMPL;
}

HRESULT CNode::IoWriteString(const std::string& text, bool sendEnd, LONG timeout)
{
    return E_NOTIMPL;
}

HRESULT CNode::IoWriteNumberVariant(const VARIANT& value, bool sendEnd, LONG timeout)
{
    return E_NOTIMPL;
}

HRESULT CNode::IoWriteNumberByte(BYTE value, bool sendEnd, LONG timeout)
{
    return E_NOTIMPL;
}

HRESULT CNode::IoWriteNumberLong(LONG value, bool sendEnd, LONG timeout)
{
    return E_NOTIMPL;
}

HRESULT CNode::IoWriteNumberDouble(double value, bool sendEnd, LONG timeout)
{
    return E_NOTIMPL;
}

HRESULT CNode::IoWriteListVariant(const VARIANT& data, LONG unusedCount, const std::string& separators, bool sendEnd, LONG timeout)
{
    return E_NOTIMPL;
}

HRESULT CNode::IoWriteListArray(SAFEARRAY* data, LONG unusedCount, const std::string& separators, bool sendEnd, LONG timeout)
{
    return E_NOTIMPL;
}

HRESULT CNode::IoWriteListByte(const BYTE* values, LONG count, const std::string& separators, bool sendEnd, LONG timeout)
{
    return E_NOTIMPL;
}

HRESULT CNode::IoWriteListLong(const LONG* values, LONG count, const std::string& separators, bool sendEnd, LONG timeout)
{
    return E_NOTIMPL;
}

HRESULT CNode::IoWriteListDouble(const double* values, LONG count, const std::string& separators, bool sendEnd, LONG timeout)
{
    return E_NOTIMPL;
}

HRESULT CNode::IoWriteBinaryBlockArray(const std::string& command, SAFEARRAY* data, bool sendEnd, LONG timeout)
{
    return E_NOTIMPL;
}

HRESULT CNode::IoWriteBinaryBlockVariant(const std::string& command, const VARIANT& data, bool sendEnd, LONG timeout)
{
    return E_NOTIMPL;
}

HRESULT CNode::IoWriteBinaryBlockByte(const std::string& command, const BYTE* data, LONG count, bool sendEnd, LONG timeout)
{
    return E_NOTIMPL;
}

HRESULT CNode::IoWriteBinaryBlockShort(const std::string& command, const SHORT* data, LONG count, bool sendEnd, LONG timeout)
{
    return E_NOTIMPL;
}

HRESULT CNode::IoWriteBinaryBlockLong(const std::string& command, const LONG* data, LONG count, bool sendEnd, LONG timeout)
{
    return E_NOTIMPL;
}

HRESULT CNode::IoWriteBinaryBlockDouble(const std::string& command, const double* data, LONG count, bool sendEnd, LONG timeout)
{
    return E_NOTIMPL;
}

HRESULT CNode::IoReadStringBstr(BSTR* text, LONG timeout)
{
    return E_NOTIMPL;
}

HRESULT CNode::IoReadString(std::string& text, LONG timeout)
{
    return E_NOTIMPL;
}

HRESULT CNode::IoReadNumberVariant(VARIANT* value, bool flushAfter, LONG timeout)
{
    return E_NOTIMPL;
}

HRESULT CNode::IoReadNumberByte(BYTE* value, bool flushAfter, LONG timeout)
{
    return E_NOTIMPL;
}

HRESULT CNode::IoReadNumberLong(LONG* value, bool flushAfter, LONG timeout)
{
    return E_NOTIMPL;
}

HRESULT CNode::IoReadNumberDouble(double* value, bool flushAfter, LONG timeout)
{
    return E_NOTIMPL;
}

HRESULT CNode::IoReadListArray(VARTYPE elementType, SAFEARRAY** data, const std::string& separators, LONG timeout)
{
    return E_NOTIMPL;
}

HRESULT CNode::IoReadListVariant(VARTYPE elementType, VARIANT* data, const std::string& separators, LONG timeout)
{
    return E_NOTIMPL;
}

HRESULT CNode::IoReadListStrings(BSTR* values, LONG count, LONG* actual, const std::string& separators, LONG timeout)
{
    return E_NOTIMPL;
}

HRESULT CNode::IoReadListByte(BYTE* values, LONG count, LONG* actual, const std::string& separators, LONG timeout)
{
    return E_NOTIMPL;
}

HRESULT CNode::IoReadListLong(LONG* values, LONG count, LONG* actual, const std::string& separators, LONG timeout)
{
    return E_NOTIMPL;
}

HRESULT CNode::IoReadListDouble(double* values, LONG count, LONG* actual, const std::string& separators, LONG timeout)
{
    return E_NOTIMPL;
}

HRESULT CNode::IoReadBinaryBlockArray(VARTYPE elementType, SAFEARRAY** data, bool skipToHeader, bool discardRest, LONG timeout)
{
    return E_NOTIMPL;
}

HRESULT CNode::IoReadBinaryBlockVariant(VARTYPE elementType, VARIANT* data, bool skipToHeader, bool discardRest, LONG timeout)
{
    return E_NOTIMPL;
}

HRESULT CNode::IoReadBinaryBlockByte(BYTE* data, LONG count, LONG* actual, bool skipToHeader, bool discardRest, LONG timeout)
{
    return E_NOTIMPL;
}

HRESULT CNode::IoReadBinaryBlockLong(LONG* data, LONG count, LONG* actual, bool skipToHeader, bool discardRest, LONG timeout)
{
    return E_NOTIMPL;
}

HRESULT CNode::IoReadBinaryBlockDouble(double* data, LONG count, LONG* actual, bool skipToHeader, bool discardRest, LONG timeout)
{
    return E_NOTIMPL;
}

HRESULT CNode::IoFlushWrite(bool sendEnd, LONG timeout)
{
    return E_NOTIMPL;
}

HRESULT CNode::IoFlushRead(LONG timeout)
{
    return E_NOTIMPL;
}

HRESULT CNode::IoSetBufferSize(int mask, int size)
{
    return E_NOTIMPL;
}
