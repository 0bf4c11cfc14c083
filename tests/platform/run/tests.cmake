reelsmith_worker_test(platform/run/TranscoderRunTest.cpp LIBS rs_engine)
