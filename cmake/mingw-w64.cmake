# Cross-compiles for 64-bit Windows with the MinGW-w64 compilers of the posix thread
# model. The program is linked statically, so it needs no runtime DLLs on a bare Windows.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(scribora_mingw_prefix x86_64-w64-mingw32)
set(CMAKE_CXX_COMPILER ${scribora_mingw_prefix}-g++-posix)

set(CMAKE_FIND_ROOT_PATH /usr/${scribora_mingw_prefix})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# CTest starts the Windows program's tests under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tests/wine/wine-run)
