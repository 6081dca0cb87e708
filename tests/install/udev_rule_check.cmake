# cmake -DOUT_DIR=<dir> -P udev_rule_check.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/R52UdevRule.cmake)

r52_udev_rule("ABCD:12eF" ${OUT_DIR}/70-r52config.rules)
file(READ ${OUT_DIR}/70-r52config.rules rule)
foreach(wanted
        [[SUBSYSTEM=="tty", SUBSYSTEMS=="usb", ATTRS{idVendor}=="abcd", ATTRS{idProduct}=="12ef", ENV{ID_MM_DEVICE_IGNORE}="1", TAG+="uaccess"]]
        [[SUBSYSTEM=="usb", ENV{DEVTYPE}=="usb_device", ATTR{idVendor}=="abcd", ATTR{idProduct}=="12ef", ENV{ID_MM_DEVICE_IGNORE}="1"]]
        [[ACTION=="remove", GOTO="r52config_end"]] [[LABEL="r52config_end"]])
    string(FIND "${rule}" "${wanted}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "The rule lacks: ${wanted}\n${rule}")
    endif()
endforeach()
if(rule MATCHES "@")
    message(FATAL_ERROR "The rule holds an unfilled placeholder:\n${rule}")
endif()

# Each bad identity must stop the configure with a message naming the format.
foreach(bad "abcd" "abcd:12e" "abcd:12efg" "abcd-12ef" "wxyz:12ef" " abcd:12ef" "abcd:12ef\"")
    file(WRITE ${OUT_DIR}/bad.cmake
         "include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/R52UdevRule.cmake)\n"
         "r52_udev_rule([[${bad}]] ${OUT_DIR}/bad.rules)\n")
    execute_process(COMMAND ${CMAKE_COMMAND} -P ${OUT_DIR}/bad.cmake RESULT_VARIABLE result
                    ERROR_VARIABLE error)
    if(result EQUAL 0 OR NOT error MATCHES "vendor:product in hex")
        message(FATAL_ERROR "'${bad}' was taken as a USB identity (${result}): ${error}")
    endif()
endforeach()
