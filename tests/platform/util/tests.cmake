reelsmith_test(platform/util/FunctorExecutionForwarderTest.cpp LIBS rs_util Qt5::Test)
reelsmith_test(platform/util/StringSerializationTest.cpp LIBS rs_util Qt5::Gui)
reelsmith_test(platform/util/SystemServicesTest.cpp LIBS rs_util glog::glog)
reelsmith_test(platform/util/SizeAndDurationTextsTest.cpp LIBS rs_util Qt5::Gui)
