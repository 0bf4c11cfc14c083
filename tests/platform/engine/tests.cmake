reelsmith_test(platform/engine/TranscoderModelTest.cpp LIBS rs_engine)
reelsmith_test(platform/engine/SerialExecutorTest.cpp LIBS rs_engine)
reelsmith_test(platform/engine/ConversionJournalTest.cpp LIBS rs_engine)
