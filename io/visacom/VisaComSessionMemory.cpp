// Register and memory I/O over IRegister and ISharedRegister. Every operation checks, in order: its pointer, that
// the resource offers the interface, its offsets, its address spaces (and, for Move, its widths); the first
// failure is reported and nothing reaches VISA-COM.
#include "io/visacom/VisaComSession.h"

#include <cstring>
#include <string>

#include <comlib/comlib.h>

#include "contracts/IErrorReporter.h"
#include "io/visacom/VisaCodeTables.h"

namespace {

// The largest value of a signed 32-bit LONG, which is how IRegister takes offsets. The interface
// here uses 64 bits, so an unchecked 0x80000000 would arrive as -2147483648.
constexpr ULONGLONG kMaxVisaComOffset = 0x7FFFFFFF;

// The IRegister members of one element width.
template <class T>
struct RegisterWidth;
// The primary template has no definition, so a move with an element type that has no
// specialization fails to compile. The two strings name the method in error reports; in and out
// are the members that the move templates call.
template <>
struct RegisterWidth<BYTE> {
    static constexpr const char* moveIn = "MoveIn8";
    static constexpr const char* moveOut = "MoveOut8";
    static constexpr auto in = &IRegister::MoveIn8;
    static constexpr auto out = &IRegister::MoveOut8;
};
template <>
struct RegisterWidth<USHORT> {
    static constexpr const char* moveIn = "MoveIn16";
    static constexpr const char* moveOut = "MoveOut16";
    static constexpr auto in = &IRegister::MoveIn16;
    static constexpr auto out = &IRegister::MoveOut16;
};
template <>
struct RegisterWidth<ULONG> {
    static constexpr const char* moveIn = "MoveIn32";
    static constexpr const char* moveOut = "MoveOut32";
    static constexpr auto in = &IRegister::MoveIn32;
    static constexpr auto out = &IRegister::MoveOut32;
};

// The single-value members.
template <class T>
struct RegisterValue;
template <>
struct RegisterValue<BYTE> {
    static constexpr auto in = &IRegister::In8;
    static constexpr auto out = &IRegister::Out8;
};
// The 16- and 32-bit single values are signed here while the block moves use USHORT and ULONG:
// each trait must match the parameter types of its IRegister members.
template <>
struct RegisterValue<SHORT> {
    static constexpr auto in = &IRegister::In16;
    static constexpr auto out = &IRegister::Out16;
};
template <>
struct RegisterValue<LONG> {
    static constexpr auto in = &IRegister::In32;
    static constexpr auto out = &IRegister::Out32;
};

// The number of T elements an array returned by a move in holds, when it is a one-dimensional array of T-sized
// elements; otherwise E_INVALIDARG.
template <class T>
HRESULT ElementsOf(SAFEARRAY* psa, ULONG& elements)
{
    // The element size is compared, not the variant type: an array of signed 16-bit integers
    // passes for USHORT. Null is tested first, so the calls after it get a real array.
    if (psa == nullptr || SafeArrayGetDim(psa) != 1 || SafeArrayGetElemsize(psa) != sizeof(T)) {
        return E_INVALIDARG;
    }
    // With one dimension established, the first bound describes the whole array, and its cElements
    // is the length whatever the lower bound is.
    elements = psa->rgsabound[0].cElements;
    return S_OK;
}

// Builds the text for a move that returned too little, for example "MoveIn16 transferred 3 of 4
// elements."
std::string ShortTransfer(const char* method, ULONG received, ULONG count)
{
    return std::string(method) + " transferred " + std::to_string(received) + " of " + std::to_string(count) +
           " elements.";
}

} // namespace

// ---- the common steps ----

HRESULT CVisaComSession::RequireRegister()
{
    // Guards each use of m_register: callers go on to dereference the pointer only after this
    // returned S_OK.
    return m_register ? S_OK : ReportIo("The VISA-COM session does not support register-based operations.");
}

HRESULT CVisaComSession::RequireSharedRegister()
{
    return m_sharedRegister
               ? S_OK
               : ReportIo("The VISA-COM session does not support shared memory register-based operations.");
}

// The limit itself is allowed: 0x7FFFFFFF passes and 0x80000000 is reported. After success the
// casts to LONG further down keep the value.
HRESULT CVisaComSession::ValidateOffset(ULONGLONG offset)
{
    return offset <= kMaxVisaComOffset
               ? S_OK
               : ReportIo("Address space offset is greater than the 32-bit maximum value supported by VISA-COM.");
}

// Common preparation for single values and block moves. Each step runs only if the one before
// succeeded, so exactly one problem is reported. On success visaSpace holds the translated space
// and offset is fit for a cast to LONG.
HRESULT CVisaComSession::PrepareRegisterAccess(LONG space, ULONGLONG offset, AddressSpace& visaSpace)
{
    HRESULT hr = RequireRegister();
    if (SUCCEEDED(hr)) {
        hr = ValidateOffset(offset);
    }
    LONG visa = 0;
    if (SUCCEEDED(hr)) {
        hr = Translate(kVisaAddressSpaces, space, visa);
    }
    // Assigned on failure too, so the value means something only when the result is a success; the
    // callers return before using it otherwise.
    visaSpace = static_cast<AddressSpace>(visa);
    return hr;
}

// The answer of all 64-bit operations. It is a failure in both cases, but a resource without
// IRegister gets the more basic message that registers are not supported at all.
HRESULT CVisaComSession::Refuse64Bit()
{
    HRESULT hr = RequireRegister();
    return FAILED(hr) ? hr : ReportIo("The VISA-COM session does not support 64-bit register-based operations.");
}

// ---- single values ----

template <class T>
HRESULT CVisaComSession::RegisterIn(const char* method, const char* parameter, LONG space, ULONGLONG offset, T* value)
{
    // The pointer comes first, so a null argument is reported even on a resource without
    // registers. Method and parameter are passed in because the report should name the public
    // method, not this template.
    if (value == nullptr) {
        return ReportNull(method, parameter);
    }
    AddressSpace visaSpace{};
    HRESULT hr = PrepareRegisterAccess(space, offset, visaSpace);
    if (FAILED(hr)) {
        return hr;
    }
    // T selects the member: a BYTE pointer leads to In8, SHORT to In16 and LONG to In32. The value
    // is written by VISA-COM directly into the caller's variable.
    return (m_register.p->*RegisterValue<T>::in)(visaSpace, static_cast<LONG>(offset), value);
}

// Mirror of RegisterIn for writing. The value is passed by copy, so there is no pointer to check
// and no method name to carry.
template <class T>
HRESULT CVisaComSession::RegisterOut(LONG space, ULONGLONG offset, T value)
{
    AddressSpace visaSpace{};
    HRESULT hr = PrepareRegisterAccess(space, offset, visaSpace);
    if (FAILED(hr)) {
        return hr;
    }
    return (m_register.p->*RegisterValue<T>::out)(visaSpace, static_cast<LONG>(offset), value);
}

HRESULT CVisaComSession::In8(LONG space, ULONGLONG offset, BYTE* value)
{
    return RegisterIn("In8", "puVal", space, offset, value);
}
HRESULT CVisaComSession::In16(LONG space, ULONGLONG offset, SHORT* value)
{
    return RegisterIn("In16", "psVal", space, offset, value);
}
HRESULT CVisaComSession::In32(LONG space, ULONGLONG offset, LONG* value)
{
    return RegisterIn("In32", "plVal", space, offset, value);
}
HRESULT CVisaComSession::Out8(LONG space, ULONGLONG offset, BYTE value)
{
    return RegisterOut(space, offset, value);
}
HRESULT CVisaComSession::Out16(LONG space, ULONGLONG offset, SHORT value)
{
    return RegisterOut(space, offset, value);
}
HRESULT CVisaComSession::Out32(LONG space, ULONGLONG offset, LONG value)
{
    return RegisterOut(space, offset, value);
}
// The arguments are unnamed because they are not looked at: even a null pointer gets the answer
// that 64-bit access is not supported.
HRESULT CVisaComSession::In64(LONG, ULONGLONG, LONGLONG*)
{
    return Refuse64Bit();
}
HRESULT CVisaComSession::Out64(LONG, ULONGLONG, LONGLONG)
{
    return Refuse64Bit();
}

// ---- block moves in ----

template <class T>
HRESULT CVisaComSession::MoveInSafeArray(LONG space, ULONGLONG offset, ULONG count, SAFEARRAY** data)
{
    // MoveInArray and MoveInBuffer come through here as well, but with the address of their own
    // holder, so for them this test does not fire.
    if (data == nullptr) {
        return ReportNull(RegisterWidth<T>::moveIn, "ppsaBuf");
    }
    AddressSpace visaSpace{};
    HRESULT hr = PrepareRegisterAccess(space, offset, visaSpace);
    if (FAILED(hr)) {
        return hr;
    }
    // The array is returned as VISA-COM delivered it, without a check of its length or element
    // type. The two templates below add that check with ElementsOf because they rely on the
    // content.
    return (m_register.p->*RegisterWidth<T>::in)(visaSpace, static_cast<LONG>(offset), static_cast<LONG>(count), data);
}

// Moves into a fresh array first and then lets data take it over without copying the elements. On
// any failure before Attach, data still has its old array.
template <class T>
HRESULT CVisaComSession::MoveInArray(LONG space, ULONGLONG offset, ULONG count, CRegisterArray<T>& data)
{
    CComSafeArrayHolder received;
    HRESULT hr = MoveInSafeArray<T>(space, offset, count, &received);
    if (FAILED(hr)) {
        return hr;
    }
    // Everything about the new array is checked before the object gives up its old one.
    ULONG elements = 0;
    if (FAILED(ElementsOf<T>(received, elements))) {
        return E_INVALIDARG;
    }
    // Only a shortfall is an error. If more elements than requested arrive, data takes over the
    // whole array, surplus included.
    if (elements < count) {
        return ReportIo(ShortTransfer(RegisterWidth<T>::moveIn, elements, count));
    }
    HRESULT attached = data.Attach(received);
    if (FAILED(attached)) {
        return attached;
    }
    // After a successful Attach the array belongs to data. The holder has to let go of it, or two
    // owners would refer to the same array.
    received.Detach();
    return hr;
}

// Moves into a temporary array and copies from there, since IRegister's block moves deliver a
// SAFEARRAY while the caller supplies plain memory for count elements.
template <class T>
HRESULT CVisaComSession::MoveInBuffer(LONG space, ULONGLONG offset, ULONG count, T* data)
{
    if (data == nullptr) {
        return ReportNull(RegisterWidth<T>::moveIn, "pBuf");
    }
    CComSafeArrayHolder received;
    HRESULT hr = MoveInSafeArray<T>(space, offset, count, &received);
    if (FAILED(hr)) {
        return hr;
    }
    // Only what the array holds is copied, and never more than the caller's count.
    ULONG elements = 0;
    if (FAILED(ElementsOf<T>(received, elements))) {
        hr = ReportIo(std::string(RegisterWidth<T>::moveIn) + " function failed to copy data into the user buffer.");
    } else if (elements < count) {
        // A short transfer is refused as a whole: if 10 elements were asked for and 7 arrived, the
        // report says so and the caller's buffer is left untouched.
        hr = ReportIo(ShortTransfer(RegisterWidth<T>::moveIn, elements, count));
    } else if (count > 0) {
        // The access object lives only in this branch, so it has ended before Destroy is called on
        // the array below.
        CComSafeArrayAccess<T> source(received);
        if (!source.Succeeded()) {
            hr =
                ReportIo(std::string(RegisterWidth<T>::moveIn) + " function failed to copy data into the user buffer.");
        } else {
            // The size is in bytes: 4 elements of ULONG copy 16 bytes. The earlier branch ensured
            // that the array holds at least count elements, so the read stays within it.
            std::memcpy(data, source.Data(), sizeof(T) * count);
        }
    }
    HRESULT destroyed = received.Destroy();
    // The first failure is the one returned; a failed Destroy is seen only if the data was copied,
    // or count was 0.
    return FAILED(hr) ? hr : destroyed;
}

// Each width's three forms of the interface forward to the templates above.
#define DORVEX_MOVE_IN(BITS, T)                                                                               \
    HRESULT CVisaComSession::MoveIn##BITS(LONG space, ULONGLONG offset, ULONG count, CRegisterArray<T>& data) \
    {                                                                                                         \
        return MoveInArray(space, offset, count, data);                                                       \
    }                                                                                                         \
    HRESULT CVisaComSession::MoveIn##BITS(LONG space, ULONGLONG offset, ULONG count, SAFEARRAY** data)        \
    {                                                                                                         \
        return MoveInSafeArray<T>(space, offset, count, data);                                                \
    }                                                                                                         \
    HRESULT CVisaComSession::MoveIn##BITS(LONG space, ULONGLONG offset, ULONG count, T* data)                 \
    {                                                                                                         \
        return MoveInBuffer(space, offset, count, data);                                                      \
    }
// Each line defines three overloads that differ in their last parameter. T is given explicitly for
// the SAFEARRAY form because that parameter does not reveal the element type; the other two forms
// deduce it. BITS and T must agree, since T alone picks the IRegister member.
DORVEX_MOVE_IN(8, BYTE)
DORVEX_MOVE_IN(16, USHORT)
DORVEX_MOVE_IN(32, ULONG)
#undef DORVEX_MOVE_IN
HRESULT CVisaComSession::MoveIn64(LONG, ULONGLONG, ULONG, CRegisterArray<ULONGLONG>&)
{
    // The 64-bit overloads are written out by hand because RegisterWidth has no ULONGLONG
    // specialization and the templates would not compile for it.
    return Refuse64Bit();
}
HRESULT CVisaComSession::MoveIn64(LONG, ULONGLONG, ULONG, SAFEARRAY**)
{
    return Refuse64Bit();
}
HRESULT CVisaComSession::MoveIn64(LONG, ULONGLONG, ULONG, ULONGLONG*)
{
    return Refuse64Bit();
}

// ---- block moves out ----

template <class T>
HRESULT CVisaComSession::MoveOutSafeArray(LONG space, ULONGLONG offset, ULONG count, SAFEARRAY* data)
{
    // Also reached from MoveOutArray, where a null from data.Get() is reported under the parameter
    // name of the SAFEARRAY form.
    if (data == nullptr) {
        return ReportNull(RegisterWidth<T>::moveOut, "psaBuf");
    }
    AddressSpace visaSpace{};
    HRESULT hr = PrepareRegisterAccess(space, offset, visaSpace);
    if (FAILED(hr)) {
        return hr;
    }
    // The member wants the address of a SAFEARRAY pointer. It gets that of the local parameter, so
    // a change to the pointer would not reach the caller's variable.
    return (m_register.p->*RegisterWidth<T>::out)(visaSpace, static_cast<LONG>(offset), static_cast<LONG>(count),
                                                  &data);
}

template <class T>
HRESULT CVisaComSession::MoveOutArray(LONG space, ULONGLONG offset, ULONG count, const CRegisterArray<T>& data)
{
    // Checked ahead of MoveOutSafeArray, which tests its pointer first. Without this line an
    // object without an array would get the null report even where the resource has no registers.
    HRESULT hr = RequireRegister();
    return FAILED(hr) ? hr : MoveOutSafeArray<T>(space, offset, count, data.Get());
}

// Copies the caller's elements into a temporary array of the matching variant type and sends that
// through MoveOutSafeArray. Offset and address space are checked there, so a bad one is found only
// after the copy.
template <class T>
HRESULT CVisaComSession::MoveOutBuffer(LONG space, ULONGLONG offset, ULONG count, const T* data)
{
    const char* method = RegisterWidth<T>::moveOut;
    if (data == nullptr) {
        return ReportNull(method, "pBuf");
    }
    // Asked before the allocation, so that no array is built and filled for a resource that cannot
    // take it.
    HRESULT hr = RequireRegister();
    if (FAILED(hr)) {
        return hr;
    }
    CComSafeArrayHolder array;
    if (!array.CreateVector(RegisterElement<T>::vt, 0, count)) {
        return ReportIo(std::string(method) + " could not allocate SAFEARRAY.");
    }
    {
        // The access must end before the array is sent and destroyed, hence the extra scope. With
        // a count of 0 nothing is copied, but the empty array is still sent.
        CComSafeArrayAccess<T> target(array);
        if (!target.Succeeded()) {
            hr = ReportIo(std::string(method) + " could not copy data to SAFEARRAY.");
        } else if (count > 0) {
            std::memcpy(target.Data(), data, sizeof(T) * count);
        }
    }
    if (SUCCEEDED(hr)) {
        hr = MoveOutSafeArray<T>(space, offset, count, array);
    }
    // Runs whether or not the move succeeded, so the temporary array is freed on both paths; the
    // move's own failure takes precedence in the result.
    HRESULT destroyed = array.Destroy();
    return FAILED(hr) ? hr : destroyed;
}

#define DORVEX_MOVE_OUT(BITS, T)                                                                                     \
    HRESULT CVisaComSession::MoveOut##BITS(LONG space, ULONGLONG offset, ULONG count, const CRegisterArray<T>& data) \
    {                                                                                                                \
        return MoveOutArray(space, offset, count, data);                                                             \
    }                                                                                                                \
    HRESULT CVisaComSession::MoveOut##BITS(LONG space, ULONGLONG offset, ULONG count, SAFEARRAY* data)               \
    {                                                                                                                \
        return MoveOutSafeArray<T>(space, offset, count, data);                                                      \
    }                                                                                                                \
    HRESULT CVisaComSession::MoveOut##BITS(LONG space, ULONGLONG offset, ULONG count, const T* data)                 \
    {                                                                                                                \
        return MoveOutBuffer(space, offset, count, data);                                                            \
    }
// As for the moves in, the last parameter tells the three overloads apart and T decides which
// MoveOut member is called. The sources are const except for the raw SAFEARRAY pointer.
DORVEX_MOVE_OUT(8, BYTE)
DORVEX_MOVE_OUT(16, USHORT)
DORVEX_MOVE_OUT(32, ULONG)
#undef DORVEX_MOVE_OUT
HRESULT CVisaComSession::MoveOut64(LONG, ULONGLONG, ULONG, const CRegisterArray<ULONGLONG>&)
{
    return Refuse64Bit();
}
HRESULT CVisaComSession::MoveOut64(LONG, ULONGLONG, ULONG, SAFEARRAY*)
{
    return Refuse64Bit();
}
HRESULT CVisaComSession::MoveOut64(LONG, ULONGLONG, ULONG, const ULONGLONG*)
{
    return Refuse64Bit();
}

// ---- moves between spaces ----

HRESULT CVisaComSession::Move(LONG sourceSpace, ULONGLONG sourceOffset, LONG sourceWidth, LONG destinationSpace,
                              ULONGLONG destinationOffset, LONG destinationWidth, ULONG length)
{
    // These receive the translated codes. They are used only after all seven steps succeeded, so
    // the zeros set here never reach VISA-COM.
    LONG visaSourceSpace = 0;
    LONG visaDestinationSpace = 0;
    LONG visaSourceWidth = 0;
    LONG visaDestinationWidth = 0;
    // PrepareRegisterAccess handles one space and one offset, so the chain is spelled out here.
    // Both offsets are checked before either space is translated, and the source goes before the
    // destination; with several bad arguments the first in that order is reported.
    HRESULT hr = RequireRegister();
    if (SUCCEEDED(hr)) {
        hr = ValidateOffset(sourceOffset);
    }
    if (SUCCEEDED(hr)) {
        hr = ValidateOffset(destinationOffset);
    }
    if (SUCCEEDED(hr)) {
        hr = Translate(kVisaAddressSpaces, sourceSpace, visaSourceSpace);
    }
    if (SUCCEEDED(hr)) {
        hr = Translate(kVisaAddressSpaces, destinationSpace, visaDestinationSpace);
    }
    if (SUCCEEDED(hr)) {
        hr = Translate(kVisaDataWidths, sourceWidth, visaSourceWidth);
    }
    if (SUCCEEDED(hr)) {
        hr = Translate(kVisaDataWidths, destinationWidth, visaDestinationWidth);
    }
    if (FAILED(hr)) {
        return hr;
    }
    // Source and destination each carry their own width, and the two are not compared here:
    // whether a mixed pair is acceptable is left to VISA-COM.
    return m_register->Move(static_cast<AddressSpace>(visaSourceSpace), static_cast<LONG>(sourceOffset),
                            static_cast<DataWidth>(visaSourceWidth), static_cast<AddressSpace>(visaDestinationSpace),
                            static_cast<LONG>(destinationOffset), static_cast<DataWidth>(visaDestinationWidth),
                            static_cast<LONG>(length));
}

HRESULT CVisaComSession::MoveAsync(LONG, ULONGLONG, LONG, LONG, ULONGLONG, LONG, ULONG, LONG*)
{
    // As in Refuse64Bit, missing register support is reported in preference to the missing
    // operation. No job is started and the job pointer is not written.
    HRESULT hr = RequireRegister();
    return FAILED(hr) ? hr : ReportIo("The VISA-COM session does not support the MoveAsync operation.");
}

// ---- move settings ----

HRESULT CVisaComSession::SetRegisterFlag(HRESULT (IRegister::*put)(VARIANT_BOOL), bool value)
{
    // Shared setter of the two byte-order flags. The member pointer names the property, and the
    // bool becomes VARIANT_TRUE or VARIANT_FALSE as COM expects.
    HRESULT hr = RequireRegister();
    return FAILED(hr) ? hr : (m_register.p->*put)(value ? VARIANT_TRUE : VARIANT_FALSE);
}

HRESULT CVisaComSession::GetRegisterFlag(HRESULT (IRegister::*get)(VARIANT_BOOL*), const char* method, bool* value)
{
    // One parameter name serves both flag getters, so only the method name is passed in for the
    // report.
    if (value == nullptr) {
        return ReportNull(method, "pbBigEndian");
    }
    HRESULT hr = RequireRegister();
    if (FAILED(hr)) {
        return hr;
    }
    // Goes through a local VARIANT_BOOL because the property's type is wider than bool; the
    // caller's value is set only on success.
    VARIANT_BOOL flag = VARIANT_FALSE;
    hr = (m_register.p->*get)(&flag);
    if (SUCCEEDED(hr)) {
        *value = flag != VARIANT_FALSE;
    }
    return hr;
}

HRESULT CVisaComSession::SetRegisterIncrement(HRESULT (IRegister::*put)(LONG), LONG value)
{
    // The increment is passed on without a range check, so a value the resource does not accept is
    // refused by VISA-COM, not here.
    HRESULT hr = RequireRegister();
    return FAILED(hr) ? hr : (m_register.p->*put)(value);
}

HRESULT CVisaComSession::GetRegisterIncrement(HRESULT (IRegister::*get)(LONG*), const char* method, LONG* value)
{
    if (value == nullptr) {
        return ReportNull(method, "plIncrement");
    }
    HRESULT hr = RequireRegister();
    // Needs no local copy, unlike the flags: property and parameter are both LONG, so the getter
    // writes straight to the caller's variable.
    return FAILED(hr) ? hr : (m_register.p->*get)(value);
}

HRESULT CVisaComSession::SetSourceBigEndian(bool bigEndian)
{
    return SetRegisterFlag(&IRegister::put_SourceBigEndian, bigEndian);
}
HRESULT CVisaComSession::GetSourceBigEndian(bool* bigEndian)
{
    // The method name is passed as text because the helper cannot tell from the member pointer
    // which getter the caller used.
    return GetRegisterFlag(&IRegister::get_SourceBigEndian, "GetSourceBigEndian", bigEndian);
}
HRESULT CVisaComSession::SetDestinationBigEndian(bool bigEndian)
{
    return SetRegisterFlag(&IRegister::put_DestinationBigEndian, bigEndian);
}
HRESULT CVisaComSession::GetDestinationBigEndian(bool* bigEndian)
{
    return GetRegisterFlag(&IRegister::get_DestinationBigEndian, "GetDestinationBigEndian", bigEndian);
}
HRESULT CVisaComSession::SetSourceIncrement(LONG increment)
{
    return SetRegisterIncrement(&IRegister::put_SourceIncrement, increment);
}
HRESULT CVisaComSession::GetSourceIncrement(LONG* increment)
{
    return GetRegisterIncrement(&IRegister::get_SourceIncrement, "GetSourceIncrement", increment);
}
HRESULT CVisaComSession::SetDestinationIncrement(LONG increment)
{
    return SetRegisterIncrement(&IRegister::put_DestinationIncrement, increment);
}
HRESULT CVisaComSession::GetDestinationIncrement(LONG* increment)
{
    return GetRegisterIncrement(&IRegister::get_DestinationIncrement, "GetDestinationIncrement", increment);
}

// ---- shared memory ----

HRESULT CVisaComSession::AllocateMemory(ULONGLONG size, ULONGLONG* offset)
{
    if (offset == nullptr) {
        return ReportNull("AllocateMemory", "pullOffset");
    }
    HRESULT hr = RequireSharedRegister();
    if (SUCCEEDED(hr)) {
        // The size is held to the offset limit because AllocateMemory takes a LONG as well. A
        // request of 0x80000000 bytes is therefore refused with the message about offsets.
        hr = ValidateOffset(size);
    }
    if (FAILED(hr)) {
        return hr;
    }
    // VISA-COM returns a 32-bit offset, received here first and widened to the 64-bit type of the
    // interface; on failure the caller's offset is not changed.
    LONG allocated = 0;
    hr = m_sharedRegister->AllocateMemory(static_cast<LONG>(size), &allocated);
    if (SUCCEEDED(hr)) {
        *offset = static_cast<ULONGLONG>(static_cast<LONGLONG>(allocated));
    }
    return hr;
}

// Counterpart of AllocateMemory: takes the offset that it returned. The range check comes before
// the cast, so that an oversized value cannot be cut down to the offset of some other block.
HRESULT CVisaComSession::FreeMemory(ULONGLONG offset)
{
    HRESULT hr = RequireSharedRegister();
    if (SUCCEEDED(hr)) {
        hr = ValidateOffset(offset);
    }
    return FAILED(hr) ? hr : m_sharedRegister->FreeMemory(static_cast<LONG>(offset));
}
