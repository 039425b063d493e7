# The libraries, the headers, the host, and a package for find_package(oxarCarto).
include(CMakePackageConfigHelpers)

# The servers lie beside the platform library, which is where its runtime looks for classes.
file(RELATIVE_PATH libraries_from_programs ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
set_target_properties(oxarCarto oxarSuite PROPERTIES INSTALL_RPATH $ORIGIN)
set_target_properties(oxarmap PROPERTIES INSTALL_RPATH $ORIGIN/${libraries_from_programs})
# Built with the installed search path, which holds in the build folder too. Otherwise CMake pads the build's path
# with an empty entry to leave room for the installed one, and an empty entry is the working folder.
set_target_properties(oxarCarto oxarSuite PROPERTIES BUILD_WITH_INSTALL_RPATH ON)
if(libraries_from_programs STREQUAL "../lib")
    set_target_properties(oxarmap PROPERTIES BUILD_WITH_INSTALL_RPATH ON)
endif()
set_target_properties(oxarPlatform PROPERTIES EXPORT_NAME runtime)
set_target_properties(oxar_headers PROPERTIES EXPORT_NAME headers)
target_compile_features(oxar_headers INTERFACE cxx_std_20)

install(TARGETS oxarCarto oxarSuite oxarmap)
install(FILES $<TARGET_FILE:oxarCarto>.libraries $<TARGET_FILE:oxarSuite>.libraries TYPE LIB)
install(TARGETS oxarPlatform oxar_headers EXPORT oxarCarto INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY include/oxar TYPE INCLUDE)

set(package_folder ${CMAKE_INSTALL_LIBDIR}/cmake/oxarCarto)
install(EXPORT oxarCarto NAMESPACE oxar:: FILE oxarCartoConfig.cmake DESTINATION ${package_folder})
write_basic_package_version_file(oxarCartoConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/oxarCartoConfigVersion.cmake DESTINATION ${package_folder})
