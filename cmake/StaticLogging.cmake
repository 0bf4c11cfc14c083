# glog and gflags inside the windowed program instead of beside it. Every library the program loads
# costs its start the dynamic linker's mapping, relocating and symbol lookups; glog and gflags are two
# small ones that only the program itself uses (no library it loads, then or later, links them), so
# reelsmith_static_logging(target) links their static archives whole into the target, ahead of
# everything else, and the shared libglog and libgflags further down the line are then not needed
# (the toolchain links --as-needed) and stay out of the program's list. Their symbols are not
# exported, so that nothing else could bind to this copy. libunwind, which glog's stack traces use,
# stays a shared library (its archive cannot go into a position-independent program).
# (CMake drops a repeated link option, so the archives are framed by options of their own.)
# Under the sanitizers, which link without --as-needed, the shared libraries would stay as well and
# the process would hold two glogs: there the target links glog as every other target does.
find_library(REELSMITH_GLOG_ARCHIVE NAMES libglog.a)
find_library(REELSMITH_GFLAGS_ARCHIVE NAMES libgflags.a)
find_library(REELSMITH_UNWIND_LIBRARY NAMES unwind)
mark_as_advanced(REELSMITH_GLOG_ARCHIVE REELSMITH_GFLAGS_ARCHIVE REELSMITH_UNWIND_LIBRARY)

function(reelsmith_static_logging target)
    if(REELSMITH_SANITIZE OR REELSMITH_TSAN OR NOT REELSMITH_GLOG_ARCHIVE OR NOT REELSMITH_GFLAGS_ARCHIVE
       OR NOT REELSMITH_UNWIND_LIBRARY)
        return()
    endif()
    target_link_options(${target} PRIVATE
        "LINKER:--whole-archive" ${REELSMITH_GLOG_ARCHIVE} ${REELSMITH_GFLAGS_ARCHIVE}
        "LINKER:--no-whole-archive" ${REELSMITH_UNWIND_LIBRARY}
        "LINKER:--exclude-libs,libglog.a:libgflags.a")
endfunction()
