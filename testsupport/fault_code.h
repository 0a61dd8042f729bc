// fault_code.h - the code of the fault an operation throws, for tables of failure cases.
#pragma once

#include "common/faults.h"

namespace bravik::testsupport {

// The code of the fault that f throws; 0 when it throws none.
template <typename F>
faults::FaultCode faultCodeOf(F&& f) {
    try {
        f();
    } catch (const faults::IFaultBase& fault) {
        return fault.code();
    }
    return 0;
}

}  // namespace bravik::testsupport
