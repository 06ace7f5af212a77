/* The VISA/IVI-C base types with their standard widths, usable from C and C++. */
#pragma once

#include <stdint.h>

typedef int8_t ViInt8;
typedef uint8_t ViUInt8;
typedef int16_t ViInt16;
typedef uint16_t ViUInt16;
typedef int32_t ViInt32;
typedef uint32_t ViUInt32;
typedef int64_t ViInt64;
typedef uint64_t ViUInt64;
typedef float ViReal32;
typedef double ViReal64;

/* An integer, not a C++ bool: callers can pass values other than 0 and 1, so test for zero or
   non-zero. */
typedef uint16_t ViBoolean;
typedef char ViChar;
typedef unsigned char ViByte;
typedef void* ViAddr;

typedef ViChar* ViString;
typedef const ViChar* ViConstString;
typedef ViString ViRsrc;
typedef ViConstString ViConstRsrc;

/* Signed, which lets one return value carry either a status or a positive buffer size. */
typedef ViInt32 ViStatus;
typedef ViUInt32 ViObject;
typedef ViObject ViSession;
typedef ViUInt32 ViAttr;

typedef ViInt8* ViPInt8;
typedef ViInt16* ViPInt16;
typedef ViInt32* ViPInt32;
typedef ViInt64* ViPInt64;
typedef ViReal64* ViPReal64;
typedef ViBoolean* ViPBoolean;
typedef ViStatus* ViPStatus;
typedef ViSession* ViPSession;
typedef ViByte* ViPByte;
typedef ViAddr* ViPAddr;

/* An untyped 0, so it serves both as a null pointer and as the handle that names no session. */
#define VI_NULL 0
#define VI_TRUE ((ViBoolean)1)
#define VI_FALSE ((ViBoolean)0)
#define VI_SUCCESS ((ViStatus)0)
