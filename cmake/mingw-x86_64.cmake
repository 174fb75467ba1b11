# The same Windows program as a 64-bit executable, run under Wine's 64-bit
# loader for the tests (this machine cannot run 32-bit code). The posix-threads
# compilers, because GoogleTest needs std::mutex.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(mingw_triple x86_64-w64-mingw32)
set(mingw_variant -posix)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run)
