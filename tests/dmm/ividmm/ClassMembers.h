#pragma once
// Every member of the eleven IviDmm class interfaces the driver serves, with what it does outside simulation on an
// initialised driver.

#include "dmm/ividmm/ClassMemberCalls.h"

#include <string>
#include <vector>

enum class Outside {
    Getter,          // hands back another interface of the object, initialised or not
    Mapped,          // reaches the driver's own interfaces
    NotImplemented,  // E_NOTIMPL, no error information
    MethodRefused,   // message 9, insert = the method text
    PropertyRefused, // message 10, insert = the property, explanation on its own line
    Answers,         // S_OK with `out`
};

struct ClassMember {
    ClassMemberCall call;
    Outside outside;
    std::string insert = {};
    std::string explanation = {};
    double out = 0; // the output after the refusal (or the answer)
};

const std::vector<ClassMember>& AllClassMembers();
