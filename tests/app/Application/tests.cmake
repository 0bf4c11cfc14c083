reelsmith_test(app/Application/ConstantsTest.cpp LIBS rs_app_application)
reelsmith_test(app/Application/FontConfigLoaderTest.cpp LIBS rs_app_application PkgConfig::FONTCONFIG Qt5::Gui)
reelsmith_test(app/Application/AfterFirstPaintTest.cpp LIBS rs_app_application rs_testsupport_qtapp Qt5::Test)
reelsmith_test(app/Application/BackingStorePrefaultTest.cpp LIBS rs_app_application rs_testsupport_qtapp Qt5::Test)
