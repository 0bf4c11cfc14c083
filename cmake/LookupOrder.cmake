# The order in which the dynamic linker searches a windowed program's libraries.
# At start the dynamic linker resolves every symbol the program and its libraries import that is not
# bound lazily (the vtables of the program's Qt classes, data, each library's own exported symbols) by
# asking the loaded libraries one after the other, in the order of the program's list of needed
# libraries and then of theirs, breadth first. By default the linker lists libstdc++ and libc last,
# and the libraries Qt loads come after all of the program's own, so with some sixty libraries loaded
# most lookups first ask dozens of libraries that do not have the symbol (the lookups are nine tenths
# of the dynamic linker's work before `main`).
# reelsmith_lookup_order(target) names first, in the target's list, the libraries where most of those
# lookups end: libstdc++, libc, Qt Widgets, Gui and Core, and the libraries below Qt that resolve many
# symbols of their own (ICU, Xlib). All of them are loaded by the program anyway,
# and none defines a symbol that another library loaded before the first window also defines, so only
# the length of each search changes, not what it finds. A library not found here is left out. Naming
# a library loads it: one the program no longer loads otherwise leaves the list (libsystemd and
# libdbus left it with Qt D-Bus, which only the desktop bus module links).
set(REELSMITH_LOOKUP_FIRST
    libstdc++.so.6 libc.so.6
    libicuuc.so.[0-9][0-9] libX11.so.6)

function(reelsmith_lookup_order target)
    get_target_property(qt_core Qt5::Core LOCATION)
    get_filename_component(dir "${qt_core}" DIRECTORY)
    set(first)
    foreach(pattern ${REELSMITH_LOOKUP_FIRST})
        file(GLOB found "${dir}/${pattern}")
        if(found)
            list(GET found 0 library)
            list(APPEND first "${library}")
        endif()
        # Qt right after libstdc++ and libc, ahead of the libraries below it.
        if(pattern STREQUAL "libc.so.6")
            list(APPEND first "$<TARGET_FILE:Qt5::Widgets>" "$<TARGET_FILE:Qt5::Gui>" "$<TARGET_FILE:Qt5::Core>")
        endif()
    endforeach()
    # Link options come before the objects, so these libraries head the list; without --as-needed,
    # which would drop a library that no object before it uses.
    target_link_options(${target} PRIVATE "LINKER:--push-state,--no-as-needed" ${first} "LINKER:--pop-state")
endfunction()
