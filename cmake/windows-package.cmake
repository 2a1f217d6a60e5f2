# The Windows archive of `make windows-zip` (CPack, ZIP): quorblend.exe, the licence, the
# photograph's notice and a short read-me in Chinese and English, in one folder named with the
# version, quorblend-<version>-windows-x86.
set(windows_package_dir ${CMAKE_BINARY_DIR}/windows-package)
configure_file(${PROJECT_SOURCE_DIR}/resources/README-windows.txt
               ${windows_package_dir}/README.txt @ONLY NEWLINE_STYLE CRLF)
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${windows_package_dir}/LICENSE.txt COPYONLY)
configure_file(${PROJECT_SOURCE_DIR}/resources/NOTICE.md ${windows_package_dir}/NOTICE.txt
               COPYONLY)
install(FILES ${windows_package_dir}/README.txt ${windows_package_dir}/LICENSE.txt
              ${windows_package_dir}/NOTICE.txt
        DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME quorblend)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(QUORBLEND_WINDOWS_PACKAGE quorblend-${PROJECT_VERSION}-windows-x86)
set(CPACK_PACKAGE_FILE_NAME ${QUORBLEND_WINDOWS_PACKAGE})
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
set(CPACK_OUTPUT_CONFIG_FILE ${CMAKE_BINARY_DIR}/CPackConfig.cmake)
include(CPack)
