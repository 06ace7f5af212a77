// Basic Windows data types of the COM runtime stand-in.
// Widths follow the Windows LLP64 model: LONG/ULONG are 32-bit, OLECHAR is a UTF-16 unit.
#pragma once

#include <cstddef>
#include <cstdint>

typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
typedef int64_t LONG64;
typedef uint64_t ULONG64;
typedef uint64_t DWORD64;
typedef int16_t SHORT;
typedef uint16_t USHORT;
typedef int INT;
typedef unsigned int UINT;
typedef char CHAR;
typedef signed char SCHAR;
typedef unsigned char UCHAR;
typedef float FLOAT;
typedef double DOUBLE;
// BOOL is 32 bits wide, unlike the 16-bit VARIANT_BOOL below, so a pointer to one cannot stand in
// for a pointer to the other.
typedef int32_t BOOL;
typedef BYTE BOOLEAN;
// A distinct type from wchar_t, so text literals need the u prefix; an L literal does not convert.
typedef char16_t WCHAR;
typedef char16_t OLECHAR;

typedef void VOID;
typedef void* PVOID;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef void* HANDLE;
typedef void* HMODULE;
typedef void* HINSTANCE;
typedef std::size_t SIZE_T;
typedef std::ptrdiff_t SSIZE_T;
typedef intptr_t INT_PTR;
typedef uintptr_t UINT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef uintptr_t DWORD_PTR;

typedef CHAR* LPSTR;
typedef const CHAR* LPCSTR;
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;
typedef OLECHAR* LPOLESTR;
typedef const OLECHAR* LPCOLESTR;

typedef BYTE* LPBYTE;
typedef WORD* LPWORD;
typedef DWORD* LPDWORD;
typedef LONG* LPLONG;
typedef BOOL* LPBOOL;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Signed, so a code with the top bit set, such as 0x80040160, is negative as an HRESULT.
typedef LONG HRESULT;
typedef LONG SCODE;

typedef int16_t VARIANT_BOOL;
// All 16 bits are set, so VARIANT_TRUE == TRUE is false: it compares -1 with 1.
#define VARIANT_TRUE ((VARIANT_BOOL)-1)
#define VARIANT_FALSE ((VARIANT_BOOL)0)

typedef double DATE;
typedef DWORD LCID;
typedef WORD LANGID;
typedef LONG DISPID;
typedef DISPID MEMBERID;
typedef DWORD HREFTYPE;
typedef USHORT VARTYPE;

// To the compiler this is the same type as LPOLESTR, so it accepts a plain string where a BSTR is
// expected, although the BSTR functions read a byte length from the four bytes before the
// characters.
typedef OLECHAR* BSTR;

// Both members overlay the same eight bytes. On a little-endian machine a QuadPart of 0x100000002
// reads as HighPart 1 and LowPart 2.
union LARGE_INTEGER {
    struct {
        DWORD LowPart;
        LONG HighPart;
    } u;
    LONGLONG QuadPart;
};
union ULARGE_INTEGER {
    struct {
        DWORD LowPart;
        DWORD HighPart;
    } u;
    ULONGLONG QuadPart;
};

// Currency: a 64-bit integer scaled by 10 000.
union CY {
    struct {
        ULONG Lo;
        LONG Hi;
    } s;
    // An amount of 1.5 is held as 15000.
    LONGLONG int64;
};

// Locales: the stand-in is locale-independent; these are accepted and ignored.
#define LOCALE_SYSTEM_DEFAULT ((LCID)0x0800)
#define LOCALE_USER_DEFAULT ((LCID)0x0400)
#define LOCALE_NEUTRAL ((LCID)0x0000)
#define LOCALE_INVARIANT ((LCID)0x007F)

// Calling-convention and declaration macros, empty or plain on this platform.
#define WINAPI
#define STDMETHODCALLTYPE
#define STDAPICALLTYPE
// STDMETHOD(Foo)(int) PURE expands to virtual HRESULT Foo(int) = 0.
#define STDMETHOD(method) virtual HRESULT method
#define STDMETHOD_(type, method) virtual type method
#define STDMETHODIMP HRESULT
#define STDMETHODIMP_(type) type
#define PURE = 0
#define STDAPI HRESULT
#define STDAPI_(type) type
