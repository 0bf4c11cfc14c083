reelsmith_test(app/Mediators/DestinationDirectoryMediatorTest.cpp LIBS rs_app_mediators rs_testsupport_home Qt5::Test)
reelsmith_worker_test(app/Mediators/ConversionRoadTest.cpp LIBS rs_app_mediators rs_testsupport_home Qt5::Test)
reelsmith_test(app/Mediators/MediatorTest.cpp LIBS rs_app_mediators rs_testsupport_home Qt5::Test)
reelsmith_worker_test(app/Mediators/PlayerWindowTest.cpp LIBS rs_app_mediators rs_testsupport_home Qt5::Test)
