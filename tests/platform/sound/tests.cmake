reelsmith_test(platform/sound/SoundBackendTest.cpp LIBS rs_sound Qt5::Core glog::glog)
