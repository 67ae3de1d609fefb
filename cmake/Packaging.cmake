# The Debian package: `cpack -G DEB` in the build folder writes pagivo_<version>_amd64.deb from
# what `cmake --install` lays out, under /usr.

set(PAGIVO_PACKAGE_MAINTAINER "Pagivo maintainers <packages@pagivo.invalid>" CACHE STRING
    "Maintainer named in the Debian package")
# The day the version above was released, as the AppStream description records it.
set(PAGIVO_RELEASE_DATE "2026-12-18")

# AppStream names a program by its maker's domain, reversed: pagivo.invalid -> invalid.pagivo.
string(REPLACE "." ";" domain_parts "${PAGIVO_ORGANIZATION_DOMAIN}")
list(REVERSE domain_parts)
list(JOIN domain_parts "." reversed_domain)
set(PAGIVO_APPSTREAM_ID "${reversed_domain}.Pagivo")
set(PAGIVO_METAINFO_FILE "${PROJECT_BINARY_DIR}/${PAGIVO_APPSTREAM_ID}.metainfo.xml")
configure_file(${PROJECT_SOURCE_DIR}/resources/desktop/pagivo.metainfo.xml.in
               ${PAGIVO_METAINFO_FILE} @ONLY)

# Debian wants the change log and the manual page compressed without a time stamp, so that
# rebuilds are identical.
if(UNIX AND NOT APPLE)
    find_program(GZIP_EXECUTABLE gzip REQUIRED)
    foreach(document changelog pagivo.1)
        set(source ${PROJECT_SOURCE_DIR}/resources/package/${document})
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
        execute_process(COMMAND ${GZIP_EXECUTABLE} -9 -n -c ${source}
                        OUTPUT_FILE ${PROJECT_BINARY_DIR}/${document}.gz
                        COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
    set(PAGIVO_CHANGELOG_FILE "${PROJECT_BINARY_DIR}/changelog.gz")
    set(PAGIVO_MANUAL_FILE "${PROJECT_BINARY_DIR}/pagivo.1.gz")
endif()

# Folders made by installing are readable by everyone, whatever the umask of the one building.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pagivo)
set(CPACK_PACKAGE_VENDOR norvane)
set(CPACK_PACKAGE_CONTACT "${PAGIVO_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_HOMEPAGE_URL "${PAGIVO_WEBSITE}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "cut long screenshots into pages for PDF or print")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${PAGIVO_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The summary above is the synopsis; this is the extended description below it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Pagivo turns one very tall image (a long screenshot, a captured web page, a
chat log, a web comic strip) into pages you can print or save as a PDF. It
moves every page break onto a nearby light row so that no break cuts through a
line of text, lets you drag any break by hand, trims blank borders, and lays
out one or four pages per A4 sheet with margins and page numbers.")
# The libraries the program links, found by dpkg-shlibdeps. Recommended: the fonts for the
# Chinese interface and for the page numbers (Liberation Serif stands in for Times New Roman),
# and Qt's readers of WebP, TIFF and other formats beyond PNG and JPEG, and the Chinese texts of
# Qt's own dialogs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded when the first page is read, so not found among the libraries the program links.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libtesseract5")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "fonts-noto-cjk, fonts-liberation, qt6-image-formats-plugins, qt6-translations-l10n, tesseract-ocr-eng, tesseract-ocr-chi-sim")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
