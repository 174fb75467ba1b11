# What `cmake --install` puts where, and the packages CPack makes of it: on
# Windows a zip with typea.exe and a readme for Windows users, for
# WebAssembly a zip of the page, elsewhere a Debian package with the
# program, its manual page and its documents.
include(GNUInstallDirs)
set(TYPEA_MAINTAINER "typea developers <typea@typea-lab.org>" CACHE STRING "The packages' maintainer")

if(CMAKE_SYSTEM_NAME STREQUAL "WASI")
    # The page, with a readme: open index.html, or put the folder on any
    # static host.
    install(DIRECTORY ${CMAKE_BINARY_DIR}/web/ DESTINATION .)
    configure_file(packaging/web/README.txt.in README.txt @ONLY)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/README.txt DESTINATION .)
    set(CPACK_GENERATOR ZIP)
    set(CPACK_PACKAGE_FILE_NAME "typea-web-${PROJECT_VERSION}")
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
elseif(WIN32)
    install(TARGETS typea RUNTIME DESTINATION .)
    # Notepad shows it right: UTF-8 with a byte order mark, CR LF line ends.
    configure_file(packaging/windows/README.txt.in README.txt @ONLY NEWLINE_STYLE CRLF)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/README.txt DESTINATION .)
    set(CPACK_GENERATOR ZIP)
    set(CPACK_PACKAGE_FILE_NAME "typea-${PROJECT_VERSION}-windows-x86")
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
    install(TARGETS typea RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
    # The manual page and the Debian changelog, compressed as Debian wants
    # them (gzip -9n: no name, no time stamp).
    configure_file(packaging/typea.1 typea.1 @ONLY)
    configure_file(packaging/changelog.in changelog @ONLY)
    find_program(TYPEA_GZIP gzip REQUIRED)
    foreach(file typea.1 changelog)
        add_custom_command(OUTPUT ${file}.gz
            COMMAND ${TYPEA_GZIP} -9n -c ${file} > ${file}.gz
            DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/${file}
            COMMENT "Compressing ${file}")
    endforeach()
    add_custom_target(typea_documents ALL DEPENDS typea.1.gz changelog.gz)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/typea.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
    # The program is linked statically on purpose: it starts faster.
    install(FILES packaging/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME typea)
    set(CPACK_GENERATOR DEB)
    set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    # Cross builds name their Debian architecture (their toolchain file does);
    # otherwise it is this machine's.
    if(TYPEA_DEB_ARCHITECTURE)
        set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${TYPEA_DEB_ARCHITECTURE})
    endif()
    set(CPACK_DEBIAN_PACKAGE_SECTION science)
    set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
    # The synopsis is the summary below; CPack indents these lines.
    set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "typea asks how many times a quantity was measured, takes each measured
value, and prints the arithmetic mean and the Type A standard uncertainty
of the mean (Bessel's formula), computed in IEEE double, then waits for one
key. The dialogue is in Simplified Chinese: at a terminal in the terminal's
character set (UTF-8, or GBK at a GBK one), to files and pipes as GBK
bytes. Values may come from a file or a pipe.")
    # A font with the Chinese characters, for terminals that have none.
    set(CPACK_DEBIAN_PACKAGE_SUGGESTS fonts-noto-cjk)
endif()
set(CPACK_PACKAGE_NAME typea)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${TYPEA_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_SOURCE_DIR}/dist)
include(CPack)
