// IIviDmmTrigger: the meter takes a reading whenever one is asked for, so it has no trigger to configure. Outside
// simulation, slope and source are unimplemented and the delay is refused; the wrapper keeps all three while
// simulating.

#include "com/driver/Dorvex.h"
#include "dmm/ividmm/ClassRefusals.h"
#include "com/driver/SubInterfaceGetter.h"

HRESULT Dorvex::IIviDmmTrigger_Configure(IviDmmTriggerSourceEnum TriggerSource, DOUBLE TriggerDelay)
{
    return ReturnNotImplemented(TriggerSource, TriggerDelay);
}

DORVEX_UNIMPLEMENTED_CLASS_PROPERTY(IIviDmmTrigger, Slope, IviDmmTriggerSlopeEnum)
DORVEX_REFUSED_CLASS_PROPERTY(IIviDmmTrigger, Delay, DOUBLE, "Instrument does not support trigger delay.")
DORVEX_UNIMPLEMENTED_CLASS_PROPERTY(IIviDmmTrigger, Source, IviDmmTriggerSourceEnum)
DORVEX_SUB_INTERFACE_GETTER(IIviDmmTrigger, MultiPoint, IIviDmmMultiPoint)
