reelsmith_test(app/Player/PlayerControllerTest.cpp LIBS rs_app_player rs_testsupport_qtapp Qt5::Test)
reelsmith_test(app/Player/ControlPanelTest.cpp LIBS rs_app_player rs_testsupport_qtapp Qt5::Test)
