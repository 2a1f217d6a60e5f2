# The Windows deliverables, made by CPack from one installation of the program: the archive of
# `make windows-zip` (ZIP), quorblend.exe with the licence, the photograph's notice and a short
# read-me in Chinese and English, in one folder named with the version,
# quorblend-<version>-windows-x86; and the installer of `make windows-installer` (NSIS),
# quorblend-<version>-windows-x86-setup.exe, which puts the same four files into a folder of
# Program Files, with a Start-menu shortcut and an entry in the system's list of installed
# programs, and an uninstaller that takes all of it away again.
#
# The text files are for Notepad: Windows line ends (before Windows 10 1809 it shows a file of
# bare line feeds as one line), and the notice, Markdown in the source tree, as plain text.
set(windows_package_dir ${CMAKE_BINARY_DIR}/windows-package)
configure_file(${PROJECT_SOURCE_DIR}/resources/README-windows.txt
               ${windows_package_dir}/README.txt @ONLY NEWLINE_STYLE CRLF)

# quorblend_windows_text(SOURCE DESTINATION): SOURCE as plain text with Windows line ends. The
# Markdown marks it may hold (a heading's #, code's back quotes) go; a multiplication sign
# becomes an x, so that the file is plain ASCII, which every Notepad reads alike.
function(quorblend_windows_text source destination)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
    file(READ ${source} text)
    string(REGEX REPLACE "(^|\n)#+ " "\\1" text "${text}")
    string(REPLACE "`" "" text "${text}")
    string(REPLACE "×" "x" text "${text}")
    string(REPLACE "\r\n" "\n" text "${text}")
    string(REPLACE "\n" "\r\n" text "${text}")
    set(old "")
    if(EXISTS ${destination})
        file(READ ${destination} old)
    endif()
    if(NOT old STREQUAL text)
        file(WRITE ${destination} "${text}")
    endif()
endfunction()
quorblend_windows_text(${PROJECT_SOURCE_DIR}/LICENSE ${windows_package_dir}/LICENSE.txt)
quorblend_windows_text(${PROJECT_SOURCE_DIR}/resources/NOTICE.md ${windows_package_dir}/NOTICE.txt)
install(FILES ${windows_package_dir}/README.txt ${windows_package_dir}/LICENSE.txt
              ${windows_package_dir}/NOTICE.txt
        DESTINATION .)

# The installer's script is CPack's own NSIS template, changed where this installer differs:
# a Unicode installer (NSIS 3), so that its Chinese shows whatever the system's code page; in
# Simplified Chinese alone, without a prompt for the language; without CPack's page of PATH
# options (the program has nothing to put on PATH, and the page's texts are English only); and
# the uninstaller's Start-menu shortcut named in Chinese; and the publisher's registry key,
# which the uninstaller empties, removed too. A template that no longer holds what
# is changed stops the configuration rather than give a different installer.
set(nsis_template ${CMAKE_ROOT}/Modules/Internal/CPack/NSIS.template.in)
file(READ ${nsis_template} nsis)
function(quorblend_nsis_change pattern replacement)
    string(REGEX MATCH "${pattern}" found "${nsis}")
    if(NOT found)
        message(FATAL_ERROR "${nsis_template} holds no '${pattern}': the installer's changes to "
                            "it need a look (cmake/windows-package.cmake)")
    endif()
    string(REGEX REPLACE "${pattern}" "${replacement}" nsis "${nsis}")
    set(nsis "${nsis}" PARENT_SCOPE)
endfunction()
quorblend_nsis_change("; CPack install script" "Unicode true\n; CPack install script")
quorblend_nsis_change("(  !insertmacro MUI_LANGUAGE \"[A-Za-z]+\"[^\n]*\n)+"
                      "  !insertmacro MUI_LANGUAGE \"SimpChinese\"\n")
quorblend_nsis_change("\n  Page custom InstallOptionsPage\n" "\n")
quorblend_nsis_change("Uninstall\\.lnk" "卸载 Quorblend.lnk")
quorblend_nsis_change("(\n  DeleteRegKey /ifempty SHCTX \"Software\\\\@CPACK_PACKAGE_VENDOR@)(\\\\@CPACK_PACKAGE_INSTALL_REGISTRY_KEY@\"\n)"
                      "\\1\\2\\1\"\n")
file(WRITE ${CMAKE_BINARY_DIR}/nsis/NSIS.template.in "${nsis}")
list(APPEND CMAKE_MODULE_PATH ${CMAKE_BINARY_DIR}/nsis)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME quorblend)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Quorblend developers")
set(QUORBLEND_WINDOWS_PACKAGE quorblend-${PROJECT_VERSION}-windows-x86)
set(QUORBLEND_WINDOWS_INSTALLER ${QUORBLEND_WINDOWS_PACKAGE}-setup)
set(CPACK_PACKAGE_FILE_NAME ${QUORBLEND_WINDOWS_PACKAGE})
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
set(CPACK_OUTPUT_CONFIG_FILE ${CMAKE_BINARY_DIR}/CPackConfig.cmake)

# The installer: C:\Program Files\Quorblend, the Start-menu folder Quorblend with the program
# and its uninstaller, the licence shown before anything is installed, and the program's own
# icon for the installer, the uninstaller and the entry in the list of installed programs.
# `setup.exe /S` installs without a question, `Uninstall.exe /S` removes the same way.
set(CPACK_PACKAGE_INSTALL_DIRECTORY Quorblend)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Quorblend)
set(CPACK_NSIS_PACKAGE_NAME Quorblend)
set(CPACK_NSIS_DISPLAY_NAME Quorblend)
set(CPACK_PACKAGE_EXECUTABLES quorblend Quorblend)
set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
set(CPACK_NSIS_INSTALLED_ICON_NAME quorblend.exe)
set(CPACK_NSIS_MUI_ICON ${PROJECT_SOURCE_DIR}/resources/quorblend.ico)
set(CPACK_NSIS_MUI_UNIICON ${PROJECT_SOURCE_DIR}/resources/quorblend.ico)
set(CPACK_RESOURCE_FILE_LICENSE ${windows_package_dir}/LICENSE.txt)
set(CPACK_NSIS_URL_INFO_ABOUT https://github.com/quorblend/quorblend)
set(CPACK_NSIS_CONTACT quorblend@users.noreply.github.com)
set(CPACK_NSIS_COMPRESSOR "/SOLID lzma")
# Per generator: the installer's name, and no top folder inside it (the archive has one).
set(windows_cpack_options ${CMAKE_BINARY_DIR}/CPackOptions.cmake)
file(WRITE ${windows_cpack_options} "
if(CPACK_GENERATOR STREQUAL \"NSIS\")
    set(CPACK_PACKAGE_FILE_NAME ${QUORBLEND_WINDOWS_INSTALLER})
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
endif()
")
set(CPACK_PROJECT_CONFIG_FILE ${windows_cpack_options})
include(CPack)
