# Install layout, desktop integration, manual pages and the Debian package.
#   bin/                          r52config, r52cli, r52sim
#   share/r52config/              GLanguage.lng, Settings/defaults.dfl
#   share/applications/          r52config.desktop
#   share/icons/hicolor/scalable/apps/r52config.svg
#   share/man/man1/               r52config.1.gz, r52cli.1.gz, r52sim.1.gz
#   lib/udev/rules.d/             70-r52config.rules (only with R52_USB_ID)
# The programs look for their data beside themselves first (the build tree),
# then in share/r52config (ProgramDataDirectory()).

set(R52_USB_ID "" CACHE STRING
    "USB identity of the R52 as vendor:product in hex (e.g. 1234:abcd); empty: no udev rule")
set(R52_UDEV_RULES_DIR "lib/udev/rules.d" CACHE STRING
    "Where the udev rule goes, relative to the install prefix")

foreach(program r52config r52cli r52sim)
    if(TARGET ${program})
        install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    endif()
endforeach()
install(FILES ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/GLanguage.lng DESTINATION ${R52_INSTALL_DATADIR})
install(FILES ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/Settings/defaults.dfl
        DESTINATION ${R52_INSTALL_DATADIR}/Settings)
install(FILES ${PROJECT_SOURCE_DIR}/data/desktop/r52config.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/data/icons/r52config.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The udev rule, for the device's USB identity given at configure time.
include(${CMAKE_CURRENT_LIST_DIR}/R52UdevRule.cmake)
if(R52_USB_ID)
    r52_udev_rule("${R52_USB_ID}" ${CMAKE_BINARY_DIR}/udev/70-r52config.rules)
    install(FILES ${CMAKE_BINARY_DIR}/udev/70-r52config.rules DESTINATION ${R52_UDEV_RULES_DIR})
    message(STATUS "udev rule for the R52 at USB ${R52_USB_ID}")
else()
    message(STATUS "No udev rule (R52_USB_ID not set): users need the dialout group")
endif()

# Manual pages, written from the programs' own --help at build time (in the
# sanitizer build too, where a leak report at exit must not fail the page).
find_program(R52_GZIP gzip REQUIRED)
set(r52_man_dir ${CMAKE_BINARY_DIR}/man)
function(r52_man_page program summary)
    set(page ${r52_man_dir}/${program}.1)
    set(extra ${PROJECT_SOURCE_DIR}/data/man/${program}.roff)
    add_custom_command(
        OUTPUT ${page}.gz
        COMMAND ${CMAKE_COMMAND} -E make_directory ${r52_man_dir}
        COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 bash
                ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/man_page.sh $<TARGET_FILE:${program}> ${page}
                ${PROJECT_VERSION} "${summary}" ${extra} ${ARGN}
        COMMAND ${R52_GZIP} -9nf ${page}
        DEPENDS ${program} ${extra} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/man_page.sh
        COMMENT "Writing the manual page of ${program}"
        VERBATIM)
    add_custom_target(${program}_man ALL DEPENDS ${page}.gz)
    install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()
r52_man_page(r52config "configuration tool of the R52 alarm communicator")
r52_man_page(r52cli "reads, writes, inspects and compares R52 configurations" commands)
r52_man_page(r52sim "a simulated R52 alarm communicator on a pseudo-terminal")

include(${CMAKE_CURRENT_LIST_DIR}/R52Package.cmake)
