reelsmith_test(app/MainWindow/MainFormTest.cpp LIBS rs_app_mainwindow rs_testsupport_qtapp Qt5::Test)
