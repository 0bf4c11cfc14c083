reelsmith_test(app/PlayerWindow/PlayerWidgetTest.cpp LIBS rs_app_playerwindow rs_testsupport_qtapp Qt5::Test)
