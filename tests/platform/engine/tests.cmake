reelsmith_test(platform/engine/TranscoderModelTest.cpp LIBS rs_engine)
