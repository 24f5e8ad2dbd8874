# What a host developer unpacks: the libraries (on win32 with their import libraries
# and .def files), the headers, the host tool, the C example, README and LICENSE.
include(GNUInstallDirs)

install(TARGETS Ormund Gethwick ormund-host host_example
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES include/Ormund.h include/Gethwick.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES README.md LICENSE DESTINATION .)
install(FILES examples/host_example.c DESTINATION examples)
if(WIN32)
  install(FILES discovery/libOrmund.def utils/Gethwick.def DESTINATION ${CMAKE_INSTALL_LIBDIR})
endif()

if(WIN32)
  set(PACKAGE_TARGET_NAME win32)
else()
  set(PACKAGE_TARGET_NAME linux-x86_64)
endif()
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME Ormund)
set(CPACK_PACKAGE_VENDOR "the Ormund and Gethwick developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "libOrmund and Gethwick for host applications")
set(CPACK_PACKAGE_FILE_NAME Ormund-${PROJECT_VERSION}-${PACKAGE_TARGET_NAME})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
