reelsmith_test(platform/media/MediaProbeTest.cpp LIBS rs_media)
reelsmith_test(platform/media/CodecFactoryTest.cpp LIBS rs_media glog::glog)
reelsmith_test(platform/media/CompositionCaptionsTest.cpp LIBS rs_media rs_util)
