// Umbrella header of the class-library helpers.
#pragma once

#include <comrt/com.h>

#include <comlib/comptr.h>
#include <comlib/combstr.h>
#include <comlib/comvariant.h>
#include <comlib/safearray_holder.h>
#include <comlib/critsec.h>
#include <comlib/module.h>
#include <comlib/objroot.h>
#include <comlib/objects.h>
#include <comlib/coclass.h>
