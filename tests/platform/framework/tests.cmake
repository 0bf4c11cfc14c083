# Test mains with a private home folder: one with a QApplication, one with the framework's
# application object and a settings store, one without (tests that make their own application
# objects). Also used by the application's tests.
add_library(rs_testsupport_home STATIC platform/framework/TestEnvironment.cpp)
target_include_directories(rs_testsupport_home PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/platform/framework)
target_link_libraries(rs_testsupport_home PUBLIC Qt5::Core glog::glog GTest::gtest)
add_library(rs_testsupport_qtapp STATIC platform/framework/QtAppTestMain.cpp)
target_link_libraries(rs_testsupport_qtapp PUBLIC rs_testsupport_home Qt5::Widgets)
add_library(rs_testsupport_frameworkapp STATIC platform/framework/FrameworkAppTestMain.cpp)
target_link_libraries(rs_testsupport_frameworkapp PUBLIC rs_testsupport_home rs_framework)
add_library(rs_testsupport_plain STATIC platform/framework/PlainTestMain.cpp)
target_link_libraries(rs_testsupport_plain PUBLIC rs_testsupport_home)

reelsmith_test(platform/framework/SettingsManagerTest.cpp LIBS rs_framework rs_testsupport_plain)
reelsmith_test(platform/framework/CustomizationManagerTest.cpp LIBS rs_framework rs_testsupport_plain)
reelsmith_test(platform/framework/LookAndFeelManagerTest.cpp LIBS rs_framework rs_testsupport_qtapp)
reelsmith_test(platform/framework/AlertBoxTest.cpp LIBS rs_framework rs_testsupport_qtapp)
reelsmith_test(platform/framework/ApplicationTest.cpp LIBS rs_framework rs_testsupport_plain)
reelsmith_test(platform/framework/CrashlyticsTrackerTest.cpp LIBS rs_framework rs_testsupport_plain)
reelsmith_test(platform/framework/CodecPolicyControllerTest.cpp LIBS rs_framework rs_testsupport_plain)
reelsmith_test(platform/framework/HotkeyManagerTest.cpp LIBS rs_framework rs_testsupport_qtapp Qt5::Test)
reelsmith_test(platform/framework/OpenglWarmUpTest.cpp LIBS rs_framework rs_testsupport_qtapp)
