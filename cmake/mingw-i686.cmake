# The Windows program: 32-bit x86 console executable, cross-built with MinGW-w64.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(mingw_triple i686-w64-mingw32)
# The win32 thread model: the posix one links libwinpthread, which imports
# GetTickCount64, a function Windows XP does not have.
set(mingw_variant -win32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
