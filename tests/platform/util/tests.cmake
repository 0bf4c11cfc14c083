reelsmith_test(platform/util/FunctorExecutionForwarderTest.cpp LIBS rs_util Qt5::Test)
reelsmith_test(platform/util/StringSerializationTest.cpp LIBS rs_util Qt5::Gui)
reelsmith_test(platform/util/SystemServicesTest.cpp LIBS rs_util glog::glog)
reelsmith_test(platform/util/SizeAndDurationTextsTest.cpp LIBS rs_util Qt5::Gui)
reelsmith_test(platform/util/AutoLauncherTest.cpp LIBS rs_util)
reelsmith_test(platform/util/PicturesTest.cpp LIBS rs_util rs_testsupport_qtapp Qt5::GuiPrivate)
reelsmith_test(platform/util/DesktopBusTest.cpp LIBS rs_util glog::glog)
# Links Qt D-Bus itself for the stand-in services; the module finds it loaded.
reelsmith_test(platform/util/DesktopBusCallsTest.cpp LIBS rs_util Qt5::DBus glog::glog)
