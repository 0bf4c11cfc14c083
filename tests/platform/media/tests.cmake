reelsmith_test(platform/media/MediaProbeTest.cpp LIBS rs_media)
