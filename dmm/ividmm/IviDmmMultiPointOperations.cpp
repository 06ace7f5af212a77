// IIviDmmMultiPoint: the meter takes one reading per request. Outside simulation every property is refused; the
// wrapper keeps them while simulating. Configure is refused in every mode.

#include "com/driver/Dorvex.h"
#include "dmm/ividmm/ClassRefusals.h"

HRESULT Dorvex::IIviDmmMultiPoint_Configure(LONG TriggerCount, LONG SampleCount, IviDmmSampleTriggerEnum SampleTrigger,
                                            DOUBLE SampleInterval)
{
    return RefuseClassMethod(*this, "MultiPoint_Configure");
}

#define DORVEX_REFUSED_MULTIPOINT(Name, Type, feature) \
    DORVEX_REFUSED_CLASS_PROPERTY(IIviDmmMultiPoint, Name, Type, "Instrument does not support Multipoint " feature ".")

DORVEX_REFUSED_MULTIPOINT(MeasurementComplete, IviDmmMeasCompleteDestEnum, "Measurement Complete")
DORVEX_REFUSED_MULTIPOINT(Count, LONG, "Count")
DORVEX_REFUSED_MULTIPOINT(SampleCount, LONG, "Sample Count")
DORVEX_REFUSED_MULTIPOINT(SampleInterval, DOUBLE, "Sample Interval")
DORVEX_REFUSED_MULTIPOINT(SampleTrigger, IviDmmSampleTriggerEnum, "Sample Trigger")

#undef DORVEX_REFUSED_MULTIPOINT
