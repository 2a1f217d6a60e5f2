# What `cmake --install` puts in place for programs that link the library quorblend, in two
# components: `library`, the shared library itself (libquorblend.so.<major> and its full-version
# file), and `development`, everything needed to build against it (the headers, the static
# library, the link libquorblend.so, the CMake package quorblendConfig.cmake with its version
# file and targets, and quorblend.pc). The programs and their files install apart from these.
#
# On Windows the library is built static only and not installed: Highway is compiled there into
# the build folder, not found as a package that the CMake package could name.
if(WIN32)
    return()
endif()

include(CMakePackageConfigHelpers)
set(quorblend_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/quorblend)

install(TARGETS quorblend_shared EXPORT quorblendTargets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library
            NAMELINK_COMPONENT development)
install(TARGETS quorblend_static EXPORT quorblendTargets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
install(FILES ${PROJECT_SOURCE_DIR}/include/quorblend/quorblend.h
              ${PROJECT_SOURCE_DIR}/include/quorblend/quorblend.hpp
              ${PROJECT_BINARY_DIR}/include/quorblend/version.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/quorblend COMPONENT development)

install(EXPORT quorblendTargets NAMESPACE quorblend:: FILE quorblendTargets.cmake
        DESTINATION ${quorblend_cmake_dir} COMPONENT development)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/quorblendConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/package/quorblendConfig.cmake
                              INSTALL_DESTINATION ${quorblend_cmake_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/package/quorblendConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/package/quorblendConfig.cmake
              ${PROJECT_BINARY_DIR}/package/quorblendConfigVersion.cmake
        DESTINATION ${quorblend_cmake_dir} COMPONENT development)

# quorblend.pc names the prefix installed to, which `cmake --install --prefix` may choose
# only then: the file is written at install time.
if(IS_ABSOLUTE ${CMAKE_INSTALL_LIBDIR})
    set(quorblend_pc_libdir ${CMAKE_INSTALL_LIBDIR})
else()
    set(quorblend_pc_libdir "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
endif()
if(IS_ABSOLUTE ${CMAKE_INSTALL_INCLUDEDIR})
    set(quorblend_pc_includedir ${CMAKE_INSTALL_INCLUDEDIR})
else()
    set(quorblend_pc_includedir "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
endif()
# Highway is linked into the shared library and named only for static linking (Libs.private):
# the public headers include none of it, so its compile flags stay out of --cflags, where
# pkg-config would put those of a Requires.private package.
set(quorblend_pc_hwy_libs -lhwy)
get_target_property(quorblend_hwy_location hwy::hwy LOCATION)
if(quorblend_hwy_location)
    get_filename_component(quorblend_hwy_libdir ${quorblend_hwy_location} DIRECTORY)
    if(NOT quorblend_hwy_libdir IN_LIST CMAKE_CXX_IMPLICIT_LINK_DIRECTORIES)
        set(quorblend_pc_hwy_libs "-L${quorblend_hwy_libdir} -lhwy")
    endif()
endif()
set(quorblend_pc_file ${PROJECT_BINARY_DIR}/package/quorblend.pc)
install(CODE "
    set(QUORBLEND_PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
    set(QUORBLEND_PC_LIBDIR [=[${quorblend_pc_libdir}]=])
    set(QUORBLEND_PC_INCLUDEDIR [=[${quorblend_pc_includedir}]=])
    set(QUORBLEND_PC_VERSION \"${PROJECT_VERSION}\")
    set(QUORBLEND_PC_HWY_LIBS [=[${quorblend_pc_hwy_libs}]=])
    configure_file(\"${PROJECT_SOURCE_DIR}/cmake/quorblend.pc.in\" \"${quorblend_pc_file}\" @ONLY)
" COMPONENT development)
install(FILES ${quorblend_pc_file} DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
        COMPONENT development)
