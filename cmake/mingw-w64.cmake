# Cross-builds for 64-bit Windows; the tests run under Wine. The windows need a Qt built for
# mingw-w64 (tools/build-qt-mingw.sh): give its folder as DRUMO_QT_PREFIX.
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-compilers.cmake)
if(DRUMO_QT_PREFIX)
    list(APPEND CMAKE_FIND_ROOT_PATH ${DRUMO_QT_PREFIX})
    list(APPEND CMAKE_PREFIX_PATH ${DRUMO_QT_PREFIX})
    # moc, rcc and uic come from Debian's own Qt for this machine.
    set(QT_HOST_PATH /usr)
    set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)
endif()
# No runtime DLLs to look for under Wine.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

find_program(WINE NAMES wine wine64 wine-stable PATHS /usr/lib/wine REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${WINE})
