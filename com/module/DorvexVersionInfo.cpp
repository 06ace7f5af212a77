// The library's version record. The method trace reads CompanyName from it to find its style-sheet folder.

#include <comrt/module.h>

COMRT_DECLARE_VERSION_INFO({.CompanyName = "Brevalon",
                            .FileDescription = "Dorvex Module",
                            .FileVersion = "1, 1, 0, 0",
                            .InternalName = "Dorvex",
                            .OriginalFilename = "dorvex.dll",
                            .ProductName = "Dorvex Module",
                            .ProductVersion = "1, 1, 0, 0",
                            .Comments = "IVI Driver for Dorvex",
                            .LegalTrademarks = "",
                            .OLESelfRegister = "",
                            .PrivateBuild = "",
                            .SpecialBuild = "",
                            .Language = 0x0409,
                            .CodePage = 1200});
