# WASI as a platform, which CMake 3.25 does not know yet: a WebAssembly
# program, named .wasm, built as the toolchain file (wasm32-wasi.cmake) says.
set(CMAKE_EXECUTABLE_SUFFIX .wasm)
