/*
 * Declares the register side of the session: codes for address spaces and data widths, and the
 * abstract interface whose calls take them as plain LONG values. Single values travel through In
 * and Out, blocks through MoveIn and MoveOut, and Move copies between two spaces. The move calls
 * have no argument for byte order or increment, so those are set separately through the setters. A
 * block from AllocateMemory is known by its offset until that offset is given to FreeMemory.
 */
#pragma once

#include <comrt/com.h>

#include "io/visacom/RegisterArray.h"

// The session's address-space codes.
enum VisaAddressSpaceCode : LONG {
    // These numbers are what callers pass, and kAddressSpaces pairs them with VISA's values;
    // renumbering one would send existing callers to a different space.
    kVisaSpaceA16 = 0,
    kVisaSpaceA24 = 1,
    kVisaSpaceA32 = 2,
    kVisaSpaceA64 = 3,
    kVisaSpacePxiConfig = 4,
    kVisaSpacePxiBar0 = 5,
    kVisaSpacePxiBar1 = 6,
    kVisaSpacePxiBar2 = 7,
    kVisaSpacePxiBar3 = 8,
    kVisaSpacePxiBar4 = 9,
    kVisaSpacePxiBar5 = 10,
    kVisaSpacePxiAllocated = 11
};

// The session's data-width codes (64 bits is named, and refused: VISA-COM carries 32).
enum VisaDataWidthCode : LONG {
    kVisaWidth8 = 0,
    kVisaWidth16 = 1,
    kVisaWidth32 = 2,
    // Has no row in kDataWidths, so looking it up yields no VISA value.
    kVisaWidth64 = 3
};

// Register-based access to the resource: single values, block moves, moves between spaces, the move settings and
// shared memory. Offsets are 64-bit but VISA-COM carries only 0..0x7FFFFFFF; the 64-bit operations and MoveAsync
// are refused. Block moves take an array object, a SAFEARRAY or a caller buffer of count elements.
class IVisaMemoryIo {
public:
    virtual HRESULT In8(LONG space, ULONGLONG offset, BYTE* value) = 0;
    // Single 16- and 32-bit values are signed while the block moves are unsigned: register bits
    // 0xFFFF read as -1 here and as 65535 through MoveIn16.
    virtual HRESULT In16(LONG space, ULONGLONG offset, SHORT* value) = 0;
    virtual HRESULT In32(LONG space, ULONGLONG offset, LONG* value) = 0;
    virtual HRESULT In64(LONG space, ULONGLONG offset, LONGLONG* value) = 0;
    virtual HRESULT Out8(LONG space, ULONGLONG offset, BYTE value) = 0;
    virtual HRESULT Out16(LONG space, ULONGLONG offset, SHORT value) = 0;
    virtual HRESULT Out32(LONG space, ULONGLONG offset, LONG value) = 0;
    virtual HRESULT Out64(LONG space, ULONGLONG offset, LONGLONG value) = 0;

    // The array object comes by non-const reference, so an implementation can replace the
    // SAFEARRAY it holds; pointers taken earlier from Data() should not be kept across the call.
    virtual HRESULT MoveIn8(LONG space, ULONGLONG offset, ULONG count, CRegisterArray<BYTE>& data) = 0;
    // The second level of indirection lets the call hand back an array. A bare nullptr fits this
    // form and the buffer form equally well, so it needs a typed pointer to compile.
    virtual HRESULT MoveIn8(LONG space, ULONGLONG offset, ULONG count, SAFEARRAY** data) = 0;
    // No size travels with the pointer, so the buffer must have room for count elements: a count
    // of 16 needs 16 bytes here and 64 in MoveIn32.
    virtual HRESULT MoveIn8(LONG space, ULONGLONG offset, ULONG count, BYTE* data) = 0;
    virtual HRESULT MoveIn16(LONG space, ULONGLONG offset, ULONG count, CRegisterArray<USHORT>& data) = 0;
    virtual HRESULT MoveIn16(LONG space, ULONGLONG offset, ULONG count, SAFEARRAY** data) = 0;
    virtual HRESULT MoveIn16(LONG space, ULONGLONG offset, ULONG count, USHORT* data) = 0;
    virtual HRESULT MoveIn32(LONG space, ULONGLONG offset, ULONG count, CRegisterArray<ULONG>& data) = 0;
    virtual HRESULT MoveIn32(LONG space, ULONGLONG offset, ULONG count, SAFEARRAY** data) = 0;
    virtual HRESULT MoveIn32(LONG space, ULONGLONG offset, ULONG count, ULONG* data) = 0;
    virtual HRESULT MoveIn64(LONG space, ULONGLONG offset, ULONG count, CRegisterArray<ULONGLONG>& data) = 0;
    virtual HRESULT MoveIn64(LONG space, ULONGLONG offset, ULONG count, SAFEARRAY** data) = 0;
    virtual HRESULT MoveIn64(LONG space, ULONGLONG offset, ULONG count, ULONGLONG* data) = 0;

    // The const covers only which array is held. Data() still returns a writable element pointer,
    // so an implementation must itself leave the elements alone.
    virtual HRESULT MoveOut8(LONG space, ULONGLONG offset, ULONG count, const CRegisterArray<BYTE>& data) = 0;
    virtual HRESULT MoveOut8(LONG space, ULONGLONG offset, ULONG count, SAFEARRAY* data) = 0;
    virtual HRESULT MoveOut8(LONG space, ULONGLONG offset, ULONG count, const BYTE* data) = 0;
    virtual HRESULT MoveOut16(LONG space, ULONGLONG offset, ULONG count, const CRegisterArray<USHORT>& data) = 0;
    virtual HRESULT MoveOut16(LONG space, ULONGLONG offset, ULONG count, SAFEARRAY* data) = 0;
    virtual HRESULT MoveOut16(LONG space, ULONGLONG offset, ULONG count, const USHORT* data) = 0;
    virtual HRESULT MoveOut32(LONG space, ULONGLONG offset, ULONG count, const CRegisterArray<ULONG>& data) = 0;
    virtual HRESULT MoveOut32(LONG space, ULONGLONG offset, ULONG count, SAFEARRAY* data) = 0;
    virtual HRESULT MoveOut32(LONG space, ULONGLONG offset, ULONG count, const ULONG* data) = 0;
    virtual HRESULT MoveOut64(LONG space, ULONGLONG offset, ULONG count, const CRegisterArray<ULONGLONG>& data) = 0;
    virtual HRESULT MoveOut64(LONG space, ULONGLONG offset, ULONG count, SAFEARRAY* data) = 0;
    virtual HRESULT MoveOut64(LONG space, ULONGLONG offset, ULONG count, const ULONGLONG* data) = 0;

    // Widths are VisaDataWidthCode values; length counts source elements.
    virtual HRESULT Move(LONG sourceSpace, ULONGLONG sourceOffset, LONG sourceWidth, LONG destinationSpace,
                         ULONGLONG destinationOffset, LONG destinationWidth, ULONG length) = 0;
    virtual HRESULT MoveAsync(LONG sourceSpace, ULONGLONG sourceOffset, LONG sourceWidth, LONG destinationSpace,
                              ULONGLONG destinationOffset, LONG destinationWidth, ULONG length, LONG* jobId) = 0;

    virtual HRESULT SetSourceBigEndian(bool bigEndian) = 0;
    virtual HRESULT GetSourceBigEndian(bool* bigEndian) = 0;
    virtual HRESULT SetDestinationBigEndian(bool bigEndian) = 0;
    virtual HRESULT GetDestinationBigEndian(bool* bigEndian) = 0;
    // In VISA's terms an increment of 1 steps through successive elements, while 0 stays on one
    // offset, as when draining a FIFO register.
    virtual HRESULT SetSourceIncrement(LONG increment) = 0;
    virtual HRESULT GetSourceIncrement(LONG* increment) = 0;
    virtual HRESULT SetDestinationIncrement(LONG increment) = 0;
    virtual HRESULT GetDestinationIncrement(LONG* increment) = 0;

    virtual HRESULT AllocateMemory(ULONGLONG size, ULONGLONG* offset) = 0;
    virtual HRESULT FreeMemory(ULONGLONG offset) = 0;

protected:
    ~IVisaMemoryIo() = default;
};
