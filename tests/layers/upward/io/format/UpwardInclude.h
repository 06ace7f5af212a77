// Fixture of the layer check: the format engine reaching up into the session it sits below.
#pragma once

#include "io/session/IoSession.h"
