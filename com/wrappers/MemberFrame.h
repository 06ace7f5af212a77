#pragma once
// The frame every interface member runs in, produced from the member's row:
//   lock the object; push the member's descriptor; check initialisation (unless the member skips it); clear the
//   thread's error information; check the outputs; start the method trace; run the kind's body; end the trace;
//   pop the descriptor; release the lock; return the result.
// Checks that fail before the trace starts are not traced. No exception leaves the frame: it becomes the result,
// the trace ends with it, and everything pushed is popped on the way out.

#include "com/errors/MessageTable.h"
#include "com/interfaces/CallDescriptor.h"
#include "com/wrappers/MemberKinds.h"
#include "com/wrappers/OutputChecks.h"
#include "com/wrappers/RowQueries.h"
#include "com/wrappers/TraceRecords.h"
#include "core/driver/Driver.h"
#include "core/trace/MethodTrace.h"

#include <comrt/com.h>

#include <type_traits>
#include <utility>

// The result that an exception inside the frame becomes. Call only from a catch handler.
HRESULT CurrentExceptionResult() noexcept;

template <const MemberRow& Row, class T, class... P>
HRESULT RunMember(T& driver, HRESULT (T::*impl)(P...), std::type_identity_t<P>... args) noexcept
{
    static_assert(sizeof...(P) == Row.params.size(), "one parameter row per argument");
    using Indices = std::index_sequence_for<P...>;
    HRESULT result = S_OK;
    const typename T::ObjectLock lock(&driver);
    try {
        const CCallContext& context = kCallDescriptor<Row>;
        CDriver& core = *driver.GetDriver();
        CCallContextScope pushed(core, context);
        if constexpr (ChecksInitialization(Row)) {
            if (!core.IsInitialized())
                return driver.ReportError(MSG_NOT_INITIALIZED);
        }
        SetErrorInfo(0, nullptr);
        result = CheckOutputs<Row>(driver, Indices{}, args...);
        if (FAILED(result))
            return result;

        const auto body = [&] {
            try {
                result = MemberBody<Row.kind>::template Run<Row>(context, driver, impl, args...);
            } catch (...) {
                result = CurrentExceptionResult();
            }
        };
        // The records only for a trace that writes them: a call that starts untraced stays so.
        CTraceLog* log = core.GetTraceLog();
        if (CMethodTrace::Writes(log)) {
            const auto records = MakeTraceRecords<Row>(Indices{}, args...);
            const CMethodTrace trace(log, Row.owner->name, Row.name, &result, records, true);
            body();
        } else {
            const CMethodTrace trace(log, Row.owner->name, Row.name, &result, {}, false);
            body();
        }
        // A call context that is no longer there is a broken call discipline: the member fails with E_FAIL.
        const HRESULT popped = pushed.End();
        if (SUCCEEDED(result) && FAILED(popped))
            result = popped;
    } catch (...) {
        result = CurrentExceptionResult();
    }
    return result;
}
