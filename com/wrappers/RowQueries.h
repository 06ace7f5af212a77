#pragma once
// What the frame asks of a member row beyond its fields.

#include "com/interfaces/MemberRow.h"

constexpr bool ChecksInitialization(const MemberRow& row)
{
    return row.kind != MemberKind::PlainNoInitCheck;
}

// Outputs and in-out pointers.
constexpr int OutputCount(const MemberRow& row)
{
    int count = 0;
    for (const MemberParam& param : row.params)
        count += param.direction == ParamDirection::Out || param.direction == ParamDirection::InOut ? 1 : 0;
    return count;
}
