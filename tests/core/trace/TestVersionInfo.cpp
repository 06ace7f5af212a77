// The version record of the test program: the trace writer looks for style sheets in its company's folder.
#include <comrt/module.h>

COMRT_DECLARE_VERSION_INFO({.CompanyName = "Brevalon", .FileVersion = "1.1.0.0"});
