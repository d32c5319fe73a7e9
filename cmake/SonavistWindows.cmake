# The Windows build (make windows): the two programs with every DLL and plugin they need beside
# them, installed by `cmake --install` into deploy/ and packed by CPack into an NSIS installer
# with the demo banks, a Start menu entry and an uninstaller. Its tests run under Wine through
# wine-run.sh.

# The mingw runtime the programs and Qt link to.
set(SONAVIST_RUNTIME_DLLS)
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
        OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${path}")
        find_file(path ${dll} PATHS /usr/${SONAVIST_MINGW_PREFIX}/lib NO_CMAKE_FIND_ROOT_PATH
            REQUIRED)
    endif()
    list(APPEND SONAVIST_RUNTIME_DLLS ${path})
    unset(path CACHE)
endforeach()

install(TARGETS sonavist-cli DESTINATION .)
install(FILES ${SONAVIST_RUNTIME_DLLS} DESTINATION .)
if(SONAVIST_UI)
    set_target_properties(sonavist PROPERTIES WIN32_EXECUTABLE ON)
    install(TARGETS sonavist DESTINATION .)
    install(FILES $<TARGET_FILE:Qt6::Core> $<TARGET_FILE:Qt6::Gui> $<TARGET_FILE:Qt6::Widgets>
        DESTINATION .)
    # The window on the desktop, offscreen for tests and screenshots, and the native look.
    install(FILES $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin>
        $<TARGET_FILE:Qt6::QOffscreenIntegrationPlugin> DESTINATION platforms)
    install(FILES $<TARGET_FILE:Qt6::QWindowsVistaStylePlugin> DESTINATION styles)
endif()
install(FILES ${CMAKE_SOURCE_DIR}/res/banks/Demo1.s1v ${CMAKE_SOURCE_DIR}/res/banks/Demo2.s1v
    DESTINATION banks)

# Wine runs the tests, with the Qt and mingw DLLs found where they were built.
set(SONAVIST_WINEPREFIX ${CMAKE_BINARY_DIR}/wine)
list(GET SONAVIST_RUNTIME_DLLS 0 runtime)
get_filename_component(runtime_dir ${runtime} DIRECTORY)
set(SONAVIST_WINEPATH "Z:${QT6_INSTALL_PREFIX}/bin;Z:${runtime_dir};Z:/usr/${SONAVIST_MINGW_PREFIX}/lib")
string(REPLACE "/" "\\\\" SONAVIST_WINEPATH "${SONAVIST_WINEPATH}")
configure_file(${CMAKE_SOURCE_DIR}/cmake/wine-run.sh.in ${CMAKE_BINARY_DIR}/wine-run.sh
    @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)

set(CPACK_GENERATOR NSIS)
set(CPACK_PACKAGE_NAME Sonavist)
set(CPACK_PACKAGE_VENDOR Sonavist)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH})
set(CPACK_PACKAGE_FILE_NAME Sonavist-${CPACK_PACKAGE_VERSION}-win64)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "voice librarian for EX5, EX5R and EX7 synthesizers")
set(CPACK_PACKAGE_INSTALL_DIRECTORY Sonavist)
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/res/debian/copyright)
set(CPACK_STRIP_FILES ON)
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_DISPLAY_NAME Sonavist)
set(CPACK_NSIS_PACKAGE_NAME Sonavist)
set(CPACK_NSIS_INSTALLED_ICON_NAME sonavist.exe)
# The Start menu entry starts in Documents: each job appends to Sonavist.log in the current
# folder, and a user may not write where the program is installed.
set(CPACK_NSIS_CREATE_ICONS_EXTRA [[
  SetOutPath "$DOCUMENTS"
  CreateShortCut "$SMPROGRAMS\$STARTMENU_FOLDER\Sonavist.lnk" "$INSTDIR\sonavist.exe"
  CreateShortCut "$SMPROGRAMS\$STARTMENU_FOLDER\Demo banks.lnk" "$INSTDIR\banks"
  SetOutPath "$INSTDIR"
]])
set(CPACK_NSIS_DELETE_ICONS_EXTRA [[
  Delete "$SMPROGRAMS\$MUI_TEMP\Sonavist.lnk"
  Delete "$SMPROGRAMS\$MUI_TEMP\Demo banks.lnk"
]])
include(CPack)
