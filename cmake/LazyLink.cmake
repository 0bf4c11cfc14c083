# FFmpeg's libraries as the program's libraries use them: `rs_ffmpeg` links them, except into a target
# whose property REELSMITH_LAZY_FFMPEG is on (the windowed program): there it links rs_lazybind, stubs
# that load each library on the first call of one of its functions (platform/lazybind/LazyBinding.h),
# so that starting the program does not load FFmpeg and the hundred-odd codec libraries behind it
# (`rs_dvdread` and `rs_libusb` do the same for libdvdread and libusb).
# The stubs are generated for exactly the functions the program's libraries import (rs_lazybind's
# folder is added last, when all of them are known); a function without a stub fails the link.
# The stubs are x86-64 assembly; elsewhere every target links FFmpeg directly.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
    set(REELSMITH_LAZY_FFMPEG_SUPPORTED ON)
    enable_language(ASM)
else()
    set(REELSMITH_LAZY_FFMPEG_SUPPORTED OFF)
endif()
add_library(rs_ffmpeg INTERFACE)
target_link_libraries(rs_ffmpeg INTERFACE
    "$<IF:$<BOOL:$<TARGET_PROPERTY:REELSMITH_LAZY_FFMPEG>>,rs_lazybind,PkgConfig::FFMPEG>")
target_include_directories(rs_ffmpeg INTERFACE "$<TARGET_PROPERTY:PkgConfig::FFMPEG,INTERFACE_INCLUDE_DIRECTORIES>")
# The same for libdvdread, which the program needs only to open a DVD, and libusb, only to detect a
# device.
add_library(rs_dvdread INTERFACE)
target_link_libraries(rs_dvdread INTERFACE
    "$<IF:$<BOOL:$<TARGET_PROPERTY:REELSMITH_LAZY_FFMPEG>>,rs_lazybind,PkgConfig::DVDREAD>")
target_include_directories(rs_dvdread INTERFACE "$<TARGET_PROPERTY:PkgConfig::DVDREAD,INTERFACE_INCLUDE_DIRECTORIES>")
add_library(rs_libusb INTERFACE)
target_link_libraries(rs_libusb INTERFACE
    "$<IF:$<BOOL:$<TARGET_PROPERTY:REELSMITH_LAZY_FFMPEG>>,rs_lazybind,PkgConfig::LIBUSB>")
target_include_directories(rs_libusb INTERFACE "$<TARGET_PROPERTY:PkgConfig::LIBUSB,INTERFACE_INCLUDE_DIRECTORIES>")

# Makes `target` load FFmpeg, libdvdread and libusb on first use.
function(reelsmith_lazy_ffmpeg target)
    if(NOT REELSMITH_LAZY_FFMPEG_SUPPORTED)
        return()
    endif()
    set_target_properties(${target} PROPERTIES REELSMITH_LAZY_FFMPEG ON)
endfunction()
