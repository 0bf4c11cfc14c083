reelsmith_test(app/Application/ConstantsTest.cpp LIBS rs_app_application)
reelsmith_test(app/Application/FontConfigLoaderTest.cpp LIBS rs_app_application PkgConfig::FONTCONFIG Qt5::Gui ${CMAKE_DL_LIBS})
# Its fontconfig calls counted: Qt's platform plugin finds the test's own.
set_target_properties(test_app_Application_FontConfigLoaderTest PROPERTIES ENABLE_EXPORTS ON)
reelsmith_test(app/Application/AfterFirstPaintTest.cpp LIBS rs_app_application rs_testsupport_qtapp Qt5::Test)
