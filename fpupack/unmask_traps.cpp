// The unit's optional arithmetic environment: the x87 traps as run-time
// errors, which the program asks for by calling fpupack_unmask_traps.
#include "fpupack/fpupack.h"

#include "services/fpservices.h"

namespace fpupack {

void fpupack_unmask_traps() {
    services::fp_classify_once();
    services::fp_environment_start();
}

} // namespace fpupack
