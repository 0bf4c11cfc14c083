# Linked as the windowed program is: FFmpeg through the lazy-binding stubs.
if(REELSMITH_LAZY_FFMPEG_SUPPORTED)
    reelsmith_test(platform/lazybind/LazyBindingTest.cpp LIBS rs_ffmpeg rs_dvdread rs_lazybind glog::glog)
    if(TARGET test_platform_lazybind_LazyBindingTest)
        reelsmith_lazy_ffmpeg(test_platform_lazybind_LazyBindingTest)
    endif()
endif()
