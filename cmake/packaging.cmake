# What `cmake --install` puts where, and the Debian package built from it
# with `cpack -G DEB`.
include(GNUInstallDirs)

set(DEDAREZAVA_APP_ID org.dedarezava.Dedarezava)

install(TARGETS dedarezava RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripped install (the package's) also drops the compilers' version notes,
# as Debian's own packages do; they serve no one at run time.
string(CONFIGURE [[
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(
        COMMAND "@CMAKE_STRIP@" --remove-section=.comment
                "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/@CMAKE_INSTALL_BINDIR@/dedarezava"
        COMMAND_ERROR_IS_FATAL ANY)
  endif()
]] strip_comment @ONLY)
install(CODE "${strip_comment}")
install(FILES ${PROJECT_SOURCE_DIR}/desktop/${DEDAREZAVA_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/desktop/${DEDAREZAVA_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size IN LISTS DEDAREZAVA_ICON_SIZES)
  install(FILES ${DEDAREZAVA_ICON_DIR}/${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME dedarezava.png)
endforeach()
install(FILES ${DEDAREZAVA_COPYRIGHT_FILE} ${DEDAREZAVA_CHANGELOG_FILE}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/dedarezava)
if(DEDAREZAVA_MAN_PAGE)
  install(FILES ${DEDAREZAVA_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${DEDAREZAVA_JAPANESE_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/ja/man1)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dedarezava)
set(CPACK_PACKAGE_VENDOR Dirararev)
set(CPACK_PACKAGE_CONTACT ${DEDAREZAVA_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "viewer for escape-time fractals")
set(CPACK_PACKAGE_DESCRIPTION [[A small desktop viewer for the Mandelbrot set, filled Julia sets of
z^2 + c and the parameter plane of the exponential map, with a Japanese
interface. It can also write the picture of a view as a BMP or PNG file
from the command line, without a display.]])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The Qt libraries, with their versions, come from dpkg-shlibdeps; what the
# program loads at run time it has to be told: the X11 platform plugin, Qt's
# Japanese dialog texts, the Japanese names of file types that the save
# dialog lists, and the font the window was laid out for.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, qt6-translations-l10n, shared-mime-info, fonts-monapo | fonts-ipafont-gothic")
# On a Wayland desktop the window runs natively with Qt's Wayland plugin
# (through Xwayland without it).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
include(CPack)
