// Enumerations, status codes and attribute identifiers of the VISA-COM stand-in.
// The numbers are VISA's own; a VISA status 0x3FFFnnnn / 0xBFFFnnnn travels as the HRESULT 0x0004nnnn / 0x8004nnnn.
#pragma once

#include <comrt/hresult.h>
#include <comrt/types.h>

// LONG fixes the size of the enumeration, which is passed by value through the COM interfaces.
enum AccessMode : LONG {
    NO_LOCK = 0,
    EXCLUSIVE_LOCK = 1,
    SHARED_LOCK = 2,
    LOAD_CONFIG = 4
};

// Numbering starts at 1, so a zero-initialised variable holds none of the named protocols.
enum IOProtocol : LONG {
    P_NORMAL = 1,
    P_FDC = 2,
    P_HS488 = 3,
    P_4882_STRS = 4,
    P_USBTMC_VENDOR = 5
};

enum TriggerProtocol : LONG {
    TRIG_PROT_DEFAULT = 0,
    TRIG_PROT_ON = 1,
    TRIG_PROT_OFF = 2,
    TRIG_PROT_SET = 3,
    TRIG_PROT_RESERVE = 4,
    TRIG_PROT_SYNC = 5
};

// SHORT matches the type through which get_HardwareInterfaceType returns its value.
enum HardwareInterfaceType : SHORT {
    INTF_GPIB = 1,
    INTF_VXI = 2,
    INTF_GPIB_VXI = 3,
    INTF_ASRL = 4,
    INTF_PXI = 5,
    INTF_TCPIP = 6,
    INTF_USB = 7
};

enum EventType : LONG {
    EVENT_IO_COMPLETION = 0x3FFF2009,
    // The cast is required: 0xBFFF200A does not fit a 32-bit signed LONG, and an enumerator may
    // not narrow. The value becomes negative, so compare event types for equality, not by order.
    EVENT_TRIG = static_cast<LONG>(0xBFFF200Au),
    EVENT_SERVICE_REQ = 0x3FFF200B,
    EVENT_EXCEPTION = static_cast<LONG>(0xBFFF200Eu),
    EVENT_GPIB_CIC = 0x3FFF2012,
    EVENT_GPIB_TALK = 0x3FFF2013,
    EVENT_GPIB_LISTEN = 0x3FFF2014,
    EVENT_VXI_VME_SYSFAIL = 0x3FFF201D,
    EVENT_VXI_VME_SYSRESET = 0x3FFF201E,
    EVENT_VXI_SIGP = 0x3FFF2020,
    EVENT_VXI_VME_INTR = static_cast<LONG>(0xBFFF2021u),
    EVENT_TCPIP_CONNECT = 0x3FFF2036,
    EVENT_USB_INTR = 0x3FFF2037,
    ALL_ENABLED_EVENTS = 0x3FFF7FFF,
    EVENT_CUSTOM_ALL = -1
};

// The mechanisms are single bits and can be combined: EVENT_QUEUE | EVENT_HNDLR is 3, an int that
// needs a cast back to this type. EVENT_ALL_MECH has every bit set.
enum EventMechanism : LONG {
    EVENT_QUEUE = 1,
    EVENT_HNDLR = 2,
    EVENT_SUSPEND_HNDLR = 4,
    EVENT_ALL_MECH = -1
};

// The values have a gap from 5 to 8, so they cannot serve as a dense index. The PXI BAR spaces are
// consecutive: BAR n is 11 + n, which makes BAR5 16.
enum AddressSpace : SHORT {
    A16_SPACE = 1,
    A24_SPACE = 2,
    A32_SPACE = 3,
    A64_SPACE = 4,
    PXI_ALLOC_SPACE = 9,
    PXI_CFG_SPACE = 10,
    PXI_BAR0_SPACE = 11,
    PXI_BAR1_SPACE = 12,
    PXI_BAR2_SPACE = 13,
    PXI_BAR3_SPACE = 14,
    PXI_BAR4_SPACE = 15,
    PXI_BAR5_SPACE = 16
};

// Each value is the width in bytes, so a count of elements times the width gives a size: ten
// elements of WIDTH_32 take 40 bytes.
enum DataWidth : LONG {
    WIDTH_8 = 1,
    WIDTH_16 = 2,
    WIDTH_32 = 4,
    WIDTH_64 = 8
};

// Statuses.
inline constexpr HRESULT VISA_S_EVENT_EN = static_cast<HRESULT>(0x00040002u);  // event already enabled
// The VISA_S_ codes have the top bit clear and pass SUCCEEDED, yet differ from S_OK. A test for
// S_OK alone would take a read that ended here for a failure.
inline constexpr HRESULT VISA_S_TERM_CHAR = static_cast<HRESULT>(0x00040005u); // read stopped at the term char
inline constexpr HRESULT VISA_S_MAX_CNT = static_cast<HRESULT>(0x00040006u);   // read stopped at the count
inline constexpr HRESULT VISA_S_NESTED_EXCLUSIVE = static_cast<HRESULT>(0x0004019Au);
inline constexpr HRESULT VISA_S_NESTED_SHARED = static_cast<HRESULT>(0x00040199u);
// From here on the top bit is set, so the values are negative and FAILED holds. The cast is needed
// because the literals are unsigned.
inline constexpr HRESULT VISA_E_SYSTEM_ERROR = static_cast<HRESULT>(0x80040000u);
// 0x8004 is COM's interface-specific facility: the same number may mean something else when it
// comes from another interface, so interpret it by the interface that returned it.
inline constexpr HRESULT VISA_E_INV_OBJECT = static_cast<HRESULT>(0x8004000Eu); // session closed
inline constexpr HRESULT VISA_E_RSRC_LOCKED = static_cast<HRESULT>(0x8004000Fu);
inline constexpr HRESULT VISA_E_INV_ACC_MODE = static_cast<HRESULT>(0x80040010u);
inline constexpr HRESULT VISA_E_RSRC_NFOUND = static_cast<HRESULT>(0x80040011u);
inline constexpr HRESULT VISA_E_INV_RSRC_NAME = static_cast<HRESULT>(0x80040012u);
// VISA's 0xBFFF0015 under the mapping above: the low half is kept and the high half replaced.
inline constexpr HRESULT VISA_E_TMO = static_cast<HRESULT>(0x80040015u);
inline constexpr HRESULT VISA_E_NSUP_ATTR = static_cast<HRESULT>(0x8004001Du);
inline constexpr HRESULT VISA_E_NSUP_ATTR_STATE = static_cast<HRESULT>(0x8004001Eu);
inline constexpr HRESULT VISA_E_ATTR_READONLY = static_cast<HRESULT>(0x8004001Fu);
inline constexpr HRESULT VISA_E_INV_EVENT = static_cast<HRESULT>(0x80040026u);
inline constexpr HRESULT VISA_E_IO = static_cast<HRESULT>(0x8004003Eu);
inline constexpr HRESULT VISA_E_NSUP_OPER = static_cast<HRESULT>(0x80040067u);
inline constexpr HRESULT VISA_E_SESN_NLOCKED = static_cast<HRESULT>(0x8004009Cu);
inline constexpr HRESULT VISA_E_CONN_LOST = static_cast<HRESULT>(0x800400A6u);
inline constexpr HRESULT VISA_E_INV_SETUP = static_cast<HRESULT>(0x8004003Au);

// Time-out value that never expires.
inline constexpr LONG VISA_TMO_INFINITE = -1;

// Attribute identifiers (VISA's numbers) that the message sessions answer.
inline constexpr LONG VISA_ATTR_RSRC_CLASS = static_cast<LONG>(0xBFFF0001u);
inline constexpr LONG VISA_ATTR_RSRC_NAME = static_cast<LONG>(0xBFFF0002u);
inline constexpr LONG VISA_ATTR_SEND_END_EN = 0x3FFF0016;
// The character and the switch that enables it have separate identifiers, as they have separate
// properties in IMessage.
inline constexpr LONG VISA_ATTR_TERMCHAR = 0x3FFF0018;
inline constexpr LONG VISA_ATTR_TMO_VALUE = 0x3FFF001A;
inline constexpr LONG VISA_ATTR_IO_PROT = 0x3FFF001C;
inline constexpr LONG VISA_ATTR_ASRL_BAUD = 0x3FFF0021;
inline constexpr LONG VISA_ATTR_TERMCHAR_EN = 0x3FFF0038;
inline constexpr LONG VISA_ATTR_INTF_TYPE = 0x3FFF0171;
inline constexpr LONG VISA_ATTR_INTF_NUM = 0x3FFF0176;
// Cast like the other 0xBFFF identifiers, because attributes travel as signed LONG.
inline constexpr LONG VISA_ATTR_INTF_INST_NAME = static_cast<LONG>(0xBFFF00E9u);
