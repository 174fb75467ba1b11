# The Windows program: 32-bit x86 console executable, cross-built with MinGW-w64.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(mingw_triple i686-w64-mingw32)
set(mingw_variant "")
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
