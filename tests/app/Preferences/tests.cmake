reelsmith_test(app/Preferences/AccelerationHelperTest.cpp LIBS rs_app_preferences)
reelsmith_test(app/Preferences/SettingsDialogTest.cpp LIBS rs_app_preferences rs_testsupport_home Qt5::Test)
