reelsmith_test(app/folders/DestinationDirectoryMediatorTest.cpp LIBS rs_app_mediators rs_testsupport_home Qt5::Test)
reelsmith_test(app/folders/ExportManagerTest.cpp LIBS rs_app rs_testsupport_home Qt5::Test)
