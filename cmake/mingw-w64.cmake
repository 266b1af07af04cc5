# Cross-compiling for Windows with Debian's mingw-w64, included by the
# per-architecture toolchain files after they set PELK_MINGW_TRIPLET.
#
# The -posix compilers are used because the default ones lack std::mutex,
# which GoogleTest needs. Everything is linked statically (libgcc,
# libstdc++, winpthread), so the executables import only system DLLs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${PELK_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PELK_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${PELK_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${PELK_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
