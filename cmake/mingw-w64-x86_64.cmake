# Cross-builds for 64-bit Windows with Debian's mingw-w64 (GCC, posix threads). QM318_WINDOWS_PREFIX
# names the folder that holds the third-party parts built for Windows (Qt, PCRE2, GoogleTest).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(QM318_WINDOWS_PREFIX "$ENV{QM318_WINDOWS_PREFIX}" CACHE PATH "Third-party parts built for Windows")
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${QM318_WINDOWS_PREFIX})
set(CMAKE_PREFIX_PATH ${QM318_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)


# PCRE2 is found through its pkg-config file in the prefix, never through the host's.
set(ENV{PKG_CONFIG_LIBDIR} "${QM318_WINDOWS_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
