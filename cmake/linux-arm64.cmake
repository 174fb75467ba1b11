# typea for 64-bit ARM Linux (arm64: Raspberry Pi 3 and later with a 64-bit
# system, ARM laptops and servers), cross-built with Debian's GCC.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(cross_triple aarch64-linux-gnu)
set(TYPEA_DEB_ARCHITECTURE arm64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross-common.cmake)
