reelsmith_test(app/errors/ErrorTextsTest.cpp LIBS rs_app rs_testsupport_home)
reelsmith_test(app/errors/TranscoderFeaturesAdapterTest.cpp LIBS rs_app rs_testsupport_home)
