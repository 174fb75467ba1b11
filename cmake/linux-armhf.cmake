# typea for 32-bit ARM Linux with hardware floating point (armhf: ARMv7,
# Raspberry Pi OS 32-bit), cross-built with Debian's GCC.
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(cross_triple arm-linux-gnueabihf)
set(TYPEA_DEB_ARCHITECTURE armhf)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross-common.cmake)
