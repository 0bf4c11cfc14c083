reelsmith_test(app/MainWindow/MainFormTest.cpp LIBS rs_app_mainwindow rs_testsupport_frameworkapp Qt5::Test)
reelsmith_test(app/MainWindow/MainFormAddMediaTest.cpp LIBS rs_app_mainwindow rs_testsupport_frameworkapp Qt5::Test)
reelsmith_test(app/MainWindow/MainFormMenusTest.cpp LIBS rs_app_mainwindow rs_testsupport_frameworkapp Qt5::Test)
reelsmith_test(app/MainWindow/MainFormWindowStateTest.cpp LIBS rs_app_mainwindow rs_testsupport_frameworkapp Qt5::Test)
