# Cross-compiling for Windows with Debian's mingw-w64, included by the
# per-architecture toolchain files after they set PELK_MINGW_TRIPLET.
#
# The -posix compilers are used because the default ones lack std::mutex,
# which GoogleTest needs. Everything is linked statically (libgcc,
# libstdc++, winpthread, libssp), so the executables import only system
# DLLs.
#
# Hardened as Debian hardens the Linux programs: a stack protector and
# fortified calls of the C library (mingw-w64's headers check sizes the
# compiler knows; the checks live in libssp, which -fstack-protector-strong
# brings to the link). The linker's defaults keep ASLR, high-entropy ASLR
# and DEP on (DYNAMIC_BASE, HIGH_ENTROPY_VA, NX_COMPAT).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${PELK_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PELK_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${PELK_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${PELK_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(PELK_MINGW_HARDENING "-fstack-protector-strong -D_FORTIFY_SOURCE=2")
set(CMAKE_C_FLAGS_INIT "${PELK_MINGW_HARDENING}")
set(CMAKE_CXX_FLAGS_INIT "${PELK_MINGW_HARDENING}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++ -fstack-protector-strong")
