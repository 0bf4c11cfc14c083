add_library(rs_testsupport_mainwindow STATIC app/MainWindow/AppTestMain.cpp)
target_link_libraries(rs_testsupport_mainwindow PUBLIC rs_testsupport_home rs_framework GTest::gtest)
reelsmith_test(app/MainWindow/MainFormTest.cpp LIBS rs_app_mainwindow rs_testsupport_mainwindow Qt5::Test)
reelsmith_test(app/MainWindow/MainFormAddMediaTest.cpp LIBS rs_app_mainwindow rs_testsupport_mainwindow Qt5::Test)
