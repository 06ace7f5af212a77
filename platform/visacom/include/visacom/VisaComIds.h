// Every interface and class identifier of the VISA-COM stand-in, in one place.
#pragma once

#include <comrt/guid.h>

// Interfaces whose identifiers are fixed by the VISA-COM binding the driver talks to.
inline constexpr IID IID_IResourceManager = MakeGuid("{DB8CBF02-D6D3-11D4-AA51-00A024EE30BD}");
inline constexpr IID IID_IMessage = MakeGuid("{DB8CBF05-D6D3-11D4-AA51-00A024EE30BD}");
inline constexpr IID IID_IAsyncMessage = MakeGuid("{DB8CBF06-D6D3-11D4-AA51-00A024EE30BD}");
inline constexpr IID IID_IRegister = MakeGuid("{DB8CBF07-D6D3-11D4-AA51-00A024EE30BD}");
inline constexpr IID IID_ISharedRegister = MakeGuid("{DB8CBF08-D6D3-11D4-AA51-00A024EE30BD}");
inline constexpr IID IID_IEventManager = MakeGuid("{DB8CBF14-D6D3-11D4-AA51-00A024EE30BD}");
inline constexpr IID IID_IFormattedIO488 = MakeGuid("{DB8CBF1A-D6D3-11D4-AA51-00A024EE30BD}");

// The global resource manager: the standard class first, the second one as the fallback a client tries.
inline constexpr CLSID CLSID_ResourceManager = MakeGuid("{DB8CBF1C-D6D3-11D4-AA51-00A024EE30BD}");
inline constexpr CLSID CLSID_ResourceManagerAlt = MakeGuid("{36F6E303-A9CE-11D4-98E5-00108301CB39}");
// The formatted-I/O component.
inline constexpr CLSID CLSID_FormattedIO488 = MakeGuid("{DB8CBF1D-D6D3-11D4-AA51-00A024EE30BD}");

// Identifiers of this stand-in's own choosing (no fixed value is imposed on them).
inline constexpr IID IID_IVisaSession = MakeGuid("{7B3E6A10-52C4-4F0E-9D61-3A8C2E4B7D01}");
inline constexpr IID IID_IEvent = MakeGuid("{7B3E6A10-52C4-4F0E-9D61-3A8C2E4B7D02}");
inline constexpr IID IID_IEventHandler = MakeGuid("{7B3E6A10-52C4-4F0E-9D61-3A8C2E4B7D03}");
inline constexpr IID IID_IMessageMemory = MakeGuid("{7B3E6A10-52C4-4F0E-9D61-3A8C2E4B7D04}");
