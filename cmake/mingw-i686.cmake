# Cross compiling the 32-bit Windows programs with MinGW-w64.
# The shipped programs use GCC's win32 thread model: the posix model's run time (winpthreads)
# imports GetTickCount64, which Windows XP and Server 2003 lack, so the programs would not even
# load there. The tests keep the posix model (GoogleTest needs std::mutex, which the win32 model
# of GCC 12 lacks): vanto_use_posix_threads() in VantoTest.cmake switches a test target over.
# A test links the product's libraries, built with the win32 model, to the posix run time: the
# two agree on every type but those holding a thread-library lock, which the win32 model lacks
# (std::mutex and its kind) or lays out otherwise (the file streams of <fstream>). So the
# product's code uses neither; a library only tests link is built with the posix model too.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-win32)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-win32)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32 ${VANTO_JPEG_PREFIX} ${VANTO_ZIP_PREFIX}
    ${VANTO_SODIUM_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
