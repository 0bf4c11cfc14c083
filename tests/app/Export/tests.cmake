reelsmith_test(app/Export/ExportManagerTest.cpp LIBS rs_app_export rs_testsupport_home Qt5::Test)
