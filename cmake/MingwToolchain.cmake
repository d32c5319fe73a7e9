# Cross build for 64-bit Windows with Debian's mingw-w64 (the posix thread model, which
# std::thread needs).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(SONAVIST_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${SONAVIST_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${SONAVIST_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${SONAVIST_MINGW_PREFIX}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${SONAVIST_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The libraries built for mingw outside the system (scripts/windows-deps.sh), searched like the
# system's own.
if(SONAVIST_WINDOWS_DEPS)
    list(APPEND CMAKE_FIND_ROOT_PATH ${SONAVIST_WINDOWS_DEPS})
    list(APPEND CMAKE_PREFIX_PATH ${SONAVIST_WINDOWS_DEPS})
    set(ENV{PKG_CONFIG_LIBDIR} ${SONAVIST_WINDOWS_DEPS}/lib/pkgconfig)
endif()
