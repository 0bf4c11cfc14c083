reelsmith_test(app/Player/PlayerControllerTest.cpp LIBS rs_app_player rs_testsupport_qtapp Qt5::Test)
reelsmith_worker_test(app/Player/TrimControllerTest.cpp LIBS rs_app_player rs_testsupport_qtapp)
