# Run by CPack (CPACK_PRE_BUILD_SCRIPTS) on the staged installation before it is packed: adds what
# a Debian package carries beyond the installation, in Debian's forms: the copyright file in
# Debian's format and the changelog in the documentation folder, and manual pages compressed.
# (file(COPY), not file(INSTALL): CPack sets DESTDIR while it runs.) gzip -9n stores no name and no time, so the same files give the same bytes.

set(root "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(doc "${root}/${CPACK_KRISTALL_DOC_DIR}")

file(COPY "${CPACK_KRISTALL_DEBIAN_COPYRIGHT}" DESTINATION "${doc}"
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
file(COPY "${CPACK_KRISTALL_DEBIAN_CHANGELOG}" DESTINATION "${doc}"
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

file(GLOB_RECURSE manual_pages "${root}/${CPACK_KRISTALL_MAN_DIR}/*.[1-9]")
foreach(file "${doc}/changelog.Debian" ${manual_pages})
    execute_process(COMMAND gzip -9nf "${file}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
