# Installing and the Debian package: both executables, the two DOS executables, the manual pages (compressed, viewer186's
# a link to viewer's), the desktop entry and its icons, the copyright file and the changelog.
# `cpack -G DEB` in the build folder makes the package; its Depends come from dpkg-shlibdeps.
# scripts/package builds it with the distribution's hardening flags and checks it with lintian.
include(GNUInstallDirs)
set(VIEWER_MAINTAINER "Viewer Maintainers <viewer-maintainers@example.org>"
    CACHE STRING "The package's maintainer, as \"Name <address>\"")

set(CPACK_PACKAGE_NAME viewer)
set(CPACK_PACKAGE_VERSION 1.0.0)
set(CPACK_PACKAGE_CONTACT "${VIEWER_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VIEWER_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "full-screen GIF viewer and slide show on an emulated SuperVGA PC")
set(CPACK_PACKAGE_DESCRIPTION "Shows GIF pictures one at a time, each in the SuperVGA graphics mode that
suits its size (up to 1024 x 768 in 256 colours), steps through them with the
keyboard or as a timed slide show, and lists the GIF files of a folder to pick
from. The program runs on a small emulated PC of its own, shown in a window
(or headless, for scripts and tests, with key scripts, snapshots and a trace).")

set(DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/${CPACK_PACKAGE_NAME})
set(PACKAGE_FILES ${CMAKE_BINARY_DIR}/package)
find_program(GZIP gzip REQUIRED)
configure_file(${CMAKE_SOURCE_DIR}/data/changelog.in ${PACKAGE_FILES}/changelog @ONLY)
add_custom_command(OUTPUT ${PACKAGE_FILES}/viewer.1.gz ${PACKAGE_FILES}/changelog.gz
  COMMAND ${GZIP} -9 -n -c ${CMAKE_SOURCE_DIR}/data/viewer.1 > ${PACKAGE_FILES}/viewer.1.gz
  COMMAND ${GZIP} -9 -n -c ${PACKAGE_FILES}/changelog > ${PACKAGE_FILES}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E create_symlink viewer.1.gz ${PACKAGE_FILES}/viewer186.1.gz
  DEPENDS ${CMAKE_SOURCE_DIR}/data/viewer.1 ${PACKAGE_FILES}/changelog
  COMMENT "Compressing the manual page and the changelog")
add_custom_target(viewer_package_files ALL DEPENDS ${PACKAGE_FILES}/viewer.1.gz ${PACKAGE_FILES}/changelog.gz)

# a stripped install (the package's) drops what Debian's packaging tools drop
set(CMAKE_STRIP ${CMAKE_SOURCE_DIR}/data/strip-package)
install(TARGETS viewer viewer186 RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PACKAGE_FILES}/viewer.1.gz ${PACKAGE_FILES}/viewer186.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES data/viewer.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/viewer.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 32 64)
  install(FILES ${CMAKE_BINARY_DIR}/generated/viewer-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME viewer.png)
endforeach()
install(FILES data/copyright ${PACKAGE_FILES}/changelog.gz DESTINATION ${DOC_DIR})

# The DOS executables, made by scripts/build-dos with clang -m16 and nasm, for copying to a DOS PC
# or a DOSBox drive.
file(GLOB_RECURSE VIEWER_DOS_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/src/base/* ${CMAKE_SOURCE_DIR}/src/shell/* ${CMAKE_SOURCE_DIR}/src/control/*
  ${CMAKE_SOURCE_DIR}/src/files/* ${CMAKE_SOURCE_DIR}/src/gif/* ${CMAKE_SOURCE_DIR}/src/store/*
  ${CMAKE_SOURCE_DIR}/src/display/* ${CMAKE_SOURCE_DIR}/src/text/* ${CMAKE_SOURCE_DIR}/src/realpc/*
  ${CMAKE_SOURCE_DIR}/src/clib/* ${CMAKE_SOURCE_DIR}/src/pc/*.h)
set(VIEWER_DOS_FILES ${CMAKE_BINARY_DIR}/dos/VIEWER.EXE ${CMAKE_BINARY_DIR}/dos/VIEW186.EXE)
add_custom_command(OUTPUT ${VIEWER_DOS_FILES}
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/build-dos ${CMAKE_BINARY_DIR}/dos >/dev/null
  DEPENDS ${VIEWER_DOS_SOURCES} ${CMAKE_SOURCE_DIR}/scripts/build-dos ${CMAKE_SOURCE_DIR}/tools/dos/make_exe.py
  COMMENT "Building the DOS executables")
add_custom_target(viewer_dos ALL DEPENDS ${VIEWER_DOS_FILES})
install(FILES ${VIEWER_DOS_FILES} DESTINATION ${CMAKE_INSTALL_DATADIR}/viewer/dos)

set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libpng is loaded when the first PNG is written, so dpkg-shlibdeps does not see it: it is named
# here. SDL2 is loaded only when a window opens, so it is recommended rather than required.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libpng16-16 (>= 1.6.2-1)")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libsdl2-2.0-0")
include(CPack)
