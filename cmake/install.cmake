# What `cmake --install` puts beside the module and kelhost for people who
# write their own host: the ABI header, the host core and the reference host
# libraries with their headers, and the package files behind find_package(kelifft).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

install(FILES host/host_abi.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/host)
install(FILES refhost/refhost.h refhost/messages.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/refhost)
install(FILES hostcore/host_core.h hostcore/messages.h hostcore/record_io.h hostcore/length_limit.h
              hostcore/input_limit.h hostcore/block_pool.h hostcore/call_books.h hostcore/call_sentences.h
              hostcore/own_folder.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/hostcore)
set_target_properties(kelifft_refhost PROPERTIES EXPORT_NAME refhost)
set_target_properties(kelifft_hostcore PROPERTIES EXPORT_NAME hostcore)
install(TARGETS kelifft_refhost kelifft_hostcore EXPORT kelifftTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

set(kelifft_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/kelifft)
install(EXPORT kelifftTargets NAMESPACE kelifft:: DESTINATION ${kelifft_cmake_dir})
set(KELIFFT_INSTALL_MODULE ${CMAKE_INSTALL_LIBDIR}/${CMAKE_SHARED_LIBRARY_PREFIX}kelifft${CMAKE_SHARED_LIBRARY_SUFFIX})
configure_package_config_file(cmake/kelifftConfig.cmake.in ${PROJECT_BINARY_DIR}/kelifftConfig.cmake
                              INSTALL_DESTINATION ${kelifft_cmake_dir}
                              PATH_VARS KELIFFT_INSTALL_MODULE)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/kelifftConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/kelifftConfig.cmake ${PROJECT_BINARY_DIR}/kelifftConfigVersion.cmake
        DESTINATION ${kelifft_cmake_dir})
