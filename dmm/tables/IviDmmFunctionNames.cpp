/*
 * Names the values of IviDmmFunctionEnum through one static converter, built on the first call.
 */
#include "dmm/tables/NameConverters.h"

#include "core/cache/EnumNameConverter.h"

#include <ivi/dmm_enums.h>

const IEnumNameConverter* GetIviDmmFunctionNameConverter()
{
    static const auto converter = DORVEX_LISTED_NAME_CONVERTER(IviDmmFunctionEnum, IVIDMM_ENUM_IviDmmFunctionEnum);
    return &converter;
}
