# FPUPACK, the x87 co-processor maths unit: find_package(fpupack) gives the
# imported target fpupack::fpupack (the header <fpupack/fpupack.h> and the
# static archive).
include("${CMAKE_CURRENT_LIST_DIR}/fpupack-targets.cmake")
