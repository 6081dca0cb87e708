# r52_udev_rule(<vendor:product> <output>): writes the udev rule for the R52 with
# that USB identity (four hex digits each); anything else stops the configure.
function(r52_udev_rule usb_id output)
    string(TOLOWER "${usb_id}" usb_id)
    if(NOT usb_id MATCHES "^([0-9a-f][0-9a-f][0-9a-f][0-9a-f]):([0-9a-f][0-9a-f][0-9a-f][0-9a-f])$")
        message(FATAL_ERROR
                "R52_USB_ID must be vendor:product in hex, e.g. 1234:abcd, not '${usb_id}'")
    endif()
    set(R52_USB_VENDOR ${CMAKE_MATCH_1})
    set(R52_USB_PRODUCT ${CMAKE_MATCH_2})
    configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../data/udev/70-r52config.rules.in ${output}
                   @ONLY)
endfunction()
