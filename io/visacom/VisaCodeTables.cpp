/*
 * Translates the session's small codes to VISA's values and back. Each array of pairs is wrapped,
 * together with its refusal text, in a VisaCodeTable that the header exports; ToVisa searches the
 * first column and ToCode the second. A miss comes back as an empty optional, and it is left to
 * the caller to act on it and to use the refusal text.
 */
#include "io/visacom/VisaCodeTables.h"

#include <visacom/VisaComTypes.h>

#include "io/visacom/IVisaComEventManager.h"
#include "io/visacom/IVisaIoSession.h"
#include "io/visacom/IVisaLowLevelIo.h"
#include "io/visacom/IVisaMemoryIo.h"
#include "io/visacom/IVisaSessionInfo.h"

// A linear scan, so rows may stand in any order. With kDataWidths, kVisaWidth16 stops at the
// second row and returns WIDTH_16, while kVisaWidth64 passes all three and returns nullopt.
std::optional<LONG> VisaCodeTable::ToVisa(LONG code) const
{
    for (const VisaCodeEntry& entry : entries) {
        if (entry.code == code) {
            return entry.visa;
        }
    }
    return std::nullopt;
}

// The first match wins, so two rows sharing a VISA value would both come back as the earlier code;
// values must stay unique within a table for a round trip.
std::optional<LONG> VisaCodeTable::ToCode(LONG visa) const
{
    for (const VisaCodeEntry& entry : entries) {
        if (entry.visa == visa) {
            return entry.code;
        }
    }
    return std::nullopt;
}

namespace {

constexpr VisaCodeEntry kIoProtocols[] = {
    {kVisaProtocolNormal, P_NORMAL},
    {kVisaProtocolFastDataChannel, P_FDC},
    {kVisaProtocolHs488, P_HS488},
    {kVisaProtocol4882Strings, P_4882_STRS},
    {kVisaProtocolUsbtmcVendor, P_USBTMC_VENDOR},
};

constexpr VisaCodeEntry kTriggerProtocols[] = {
    {kVisaTriggerDefault, TRIG_PROT_DEFAULT},
    {kVisaTriggerOn, TRIG_PROT_ON},
    {kVisaTriggerOff, TRIG_PROT_OFF},
    {kVisaTriggerSync, TRIG_PROT_SYNC},
};

// kVisaInterfaceOther has no row: ToCode returns nullopt for an unlisted type, and the caller has
// to supply that code itself.
constexpr VisaCodeEntry kInterfaceTypes[] = {
    {kVisaInterfaceGpib, INTF_GPIB},   {kVisaInterfaceVxi, INTF_VXI}, {kVisaInterfaceGpibVxi, INTF_GPIB_VXI},
    {kVisaInterfaceSerial, INTF_ASRL}, {kVisaInterfacePxi, INTF_PXI}, {kVisaInterfaceTcpip, INTF_TCPIP},
    {kVisaInterfaceUsb, INTF_USB},
};

constexpr VisaCodeEntry kAddressSpaces[] = {
    {kVisaSpaceA16, A16_SPACE},           {kVisaSpaceA24, A24_SPACE},
    {kVisaSpaceA32, A32_SPACE},           {kVisaSpaceA64, A64_SPACE},
    {kVisaSpacePxiConfig, PXI_CFG_SPACE}, {kVisaSpacePxiBar0, PXI_BAR0_SPACE},
    {kVisaSpacePxiBar1, PXI_BAR1_SPACE},  {kVisaSpacePxiBar2, PXI_BAR2_SPACE},
    {kVisaSpacePxiBar3, PXI_BAR3_SPACE},  {kVisaSpacePxiBar4, PXI_BAR4_SPACE},
    {kVisaSpacePxiBar5, PXI_BAR5_SPACE},  {kVisaSpacePxiAllocated, PXI_ALLOC_SPACE},
};

// 64-bit moves are beyond what VISA-COM carries, so the 64-bit code has no entry.
constexpr VisaCodeEntry kDataWidths[] = {
    {kVisaWidth8, WIDTH_8},
    {kVisaWidth16, WIDTH_16},
    {kVisaWidth32, WIDTH_32},
};

// Code 3 has no row and so ends in nullopt. Rows are matched by value, not by position, so the gap
// shifts nothing.
constexpr VisaCodeEntry kEventTypes[] = {
    {kVisaEventIoCompletion, EVENT_IO_COMPLETION},
    {kVisaEventTrigger, EVENT_TRIG},
    {kVisaEventServiceRequest, EVENT_SERVICE_REQ},
    {kVisaEventException, EVENT_EXCEPTION},
    {kVisaEventGpibControllerInCharge, EVENT_GPIB_CIC},
    {kVisaEventGpibTalker, EVENT_GPIB_TALK},
    {kVisaEventGpibListener, EVENT_GPIB_LISTEN},
    {kVisaEventVxiVmeSysfail, EVENT_VXI_VME_SYSFAIL},
    {kVisaEventVxiVmeSysreset, EVENT_VXI_VME_SYSRESET},
    {kVisaEventVxiSignal, EVENT_VXI_SIGP},
    {kVisaEventVxiVmeInterrupt, EVENT_VXI_VME_INTR},
    {kVisaEventTcpipConnect, EVENT_TCPIP_CONNECT},
    {kVisaEventUsbInterrupt, EVENT_USB_INTR},
    {kVisaEventAllEnabled, ALL_ENABLED_EVENTS},
    {kVisaEventCustomAll, EVENT_CUSTOM_ALL},
};

constexpr VisaCodeEntry kEventMechanisms[] = {
    {kVisaMechanismQueue, EVENT_QUEUE},
    {kVisaMechanismHandler, EVENT_HNDLR},
    {kVisaMechanismSuspendedHandler, EVENT_SUSPEND_HNDLR},
    {kVisaMechanismAll, EVENT_ALL_MECH},
};

} // namespace

// Each table's span points into an array above, which has static storage and so stays valid. With
// constinit the compiler rejects an initializer that would have to run at start-up, so other
// static objects can use the tables during their own construction.
constinit const VisaCodeTable kVisaIoProtocols{kIoProtocols, "Unsupported VISA I/O protocol."};
constinit const VisaCodeTable kVisaTriggerProtocols{kTriggerProtocols, "Unsupported VISA trigger protocol."};
constinit const VisaCodeTable kVisaInterfaceTypes{kInterfaceTypes, "Unsupported VISA interface type."};
constinit const VisaCodeTable kVisaAddressSpaces{kAddressSpaces, "Unsupported VISA address space."};
constinit const VisaCodeTable kVisaDataWidths{kDataWidths, "Unsupported VISA data width."};
constinit const VisaCodeTable kVisaEventTypes{kEventTypes, "Unsupported VISA event type."};
constinit const VisaCodeTable kVisaEventMechanisms{kEventMechanisms, "Unsupported VISA event mechanism."};
