// Umbrella header of the IVI Configuration Store stand-in.
#pragma once

#include <iviconfig/interfaces.h>
#include <iviconfig/object.h>
#include <iviconfig/server.h>
