# The Windows installer (Debian's makensis, through CPack) and the licences installed beside the
# program. Included by the top-level CMakeLists.txt for Windows builds.

# Every licence the installed parts are under. The third-party notes are the Debian packages'
# own copyright files, from the packages the build took each part from.
set(licence_dir ${CMAKE_INSTALL_DATADIR}/doc/drumo)
install(FILES ${PROJECT_SOURCE_DIR}/COPYING DESTINATION ${licence_dir} RENAME COPYING.txt)
install(FILES ${PROJECT_SOURCE_DIR}/resources/debian/copyright DESTINATION ${licence_dir}
        RENAME copyright.txt)
# NAME=PACKAGE: third-party/NAME.txt is the copyright file of Debian's PACKAGE.
set(third_party mingw-w64=mingw-w64-x86-64-dev gcc-mingw-w64=g++-mingw-w64-x86-64-posix
    nsis=nsis zlib=libz-mingw-w64-dev)
if(DRUMO_GUI)
    list(APPEND third_party qt6-base=libqt6core6 qt6-translations=qt6-translations-l10n
         fonts-liberation=fonts-liberation fonts-liberation2=fonts-liberation2
         comic-neue=fonts-comic-neue fonts-urw-base35=fonts-urw-base35)
endif()
foreach(entry ${third_party})
    string(REPLACE "=" ";" entry ${entry})
    list(GET entry 0 name)
    list(GET entry 1 package)
    if(NOT EXISTS /usr/share/doc/${package}/copyright)
        message(FATAL_ERROR "/usr/share/doc/${package}/copyright is missing: the Windows build "
                            "carries part of ${package} and must carry its licence")
    endif()
    install(FILES /usr/share/doc/${package}/copyright DESTINATION ${licence_dir}/third-party
            RENAME ${name}.txt)
endforeach()
# The licences those notes name by their Debian place, /usr/share/common-licenses.
foreach(licence GPL-2 GPL-3 LGPL-2.1 LGPL-3 Apache-2.0)
    install(FILES /usr/share/common-licenses/${licence} DESTINATION ${licence_dir}/common-licenses
            RENAME ${licence}.txt)
endforeach()

# Where each part's source is: the versions of Debian's source packages this build took them from.
function(drumo_debian_version variable package)
    execute_process(COMMAND dpkg-query -W -f=\${Version} ${package} OUTPUT_VARIABLE version
                    RESULT_VARIABLE failed)
    if(failed OR version STREQUAL "")
        message(FATAL_ERROR "cannot tell the version of Debian's ${package}")
    endif()
    set(${variable} ${version} PARENT_SCOPE)
endfunction()
if(DRUMO_GUI)
    drumo_debian_version(DRUMO_QT_VERSION qt6-base-dev)
    string(REPLACE "+" "%2B" DRUMO_QT_VERSION_URL ${DRUMO_QT_VERSION})
    drumo_debian_version(DRUMO_QT_TRANSLATIONS_VERSION qt6-translations-l10n)
    drumo_debian_version(DRUMO_FONTS_LIBERATION_VERSION fonts-liberation)
    drumo_debian_version(DRUMO_FONTS_URW_VERSION fonts-urw-base35)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/SORGENTI.txt.in ${PROJECT_BINARY_DIR}/SORGENTI.txt
                   @ONLY)
    install(FILES ${PROJECT_BINARY_DIR}/SORGENTI.txt DESTINATION ${licence_dir})
    # The installer's licence page: a summary in Italian, then the GPL itself.
    configure_file(${CMAKE_CURRENT_LIST_DIR}/licenza.txt.in ${PROJECT_BINARY_DIR}/licenza.txt
                   @ONLY)
    file(READ ${PROJECT_SOURCE_DIR}/COPYING gpl)
    file(APPEND ${PROJECT_BINARY_DIR}/licenza.txt "${gpl}")
    set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_BINARY_DIR}/licenza.txt)
endif()

# The installer: both programs, the history, the licences, a Start-menu folder with the program
# and its uninstaller, from our own template (NSIS.template.in, beside this file).
set(CPACK_GENERATOR NSIS)
set(CPACK_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR})
# A 64-bit installer, for the 64-bit program, and for Wine without its 32-bit half.
set(CPACK_NSIS_DEFINES "Target amd64-unicode")
set(CPACK_PACKAGE_VENDOR "Drumo developers")
set(CPACK_PACKAGE_INSTALL_DIRECTORY Drumo)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Drumo)
set(CPACK_PACKAGE_FILE_NAME drumo-${PROJECT_VERSION}-win64)
set(CPACK_NSIS_DISPLAY_NAME Drumo)
set(CPACK_NSIS_PACKAGE_NAME Drumo)
set(CPACK_NSIS_INSTALLED_ICON_NAME bin\\\\drumo.exe)
set(CPACK_DRUMO_COPYRIGHT "2026 Drumo developers; GNU GPL versione 3 o successiva")
if(DRUMO_GUI)
    set(CPACK_PACKAGE_EXECUTABLES drumo Drumo)
    set(CPACK_NSIS_MUI_FINISHPAGE_RUN drumo.exe)
    set(CPACK_NSIS_MUI_ICON ${DRUMO_PICTURES_DIR}/drumo.ico)
    set(CPACK_NSIS_MUI_UNIICON ${DRUMO_PICTURES_DIR}/drumo.ico)
    set(CPACK_DRUMO_HEADER_BITMAP ${DRUMO_PICTURES_DIR}/installer-header.bmp)
    set(CPACK_DRUMO_SIDE_BITMAP ${DRUMO_PICTURES_DIR}/installer-side.bmp)
endif()
