reelsmith_test(app/Application/ConstantsTest.cpp LIBS rs_app_application)
reelsmith_test(app/Application/FontConfigLoaderTest.cpp LIBS rs_app_application PkgConfig::FONTCONFIG Qt5::Gui ${CMAKE_DL_LIBS})
# Its fontconfig calls counted: Qt's platform plugin finds the test's own.
set_target_properties(test_app_Application_FontConfigLoaderTest PROPERTIES ENABLE_EXPORTS ON)
reelsmith_test(app/Application/AfterFirstPaintTest.cpp LIBS rs_app_application rs_testsupport_qtapp Qt5::Test)
reelsmith_test(app/Application/BackingStorePrefaultTest.cpp LIBS rs_app_application rs_testsupport_qtapp Qt5::Test Qt5::GuiPrivate)
# The same under a scale factor (the store in the screen's pixels, larger than the window's size) and
# on an X server, where the store is a shared-memory segment.
add_test(NAME BackingStorePrefault.UnderAScaleFactor
    COMMAND $<TARGET_FILE:test_app_Application_BackingStorePrefaultTest>)
set_tests_properties(BackingStorePrefault.UnderAScaleFactor PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_SCALE_FACTOR=2")
add_test(NAME BackingStorePrefault.OnAVirtualDisplay
    COMMAND xvfb-run -a -s "-screen 0 1600x1000x24" $<TARGET_FILE:test_app_Application_BackingStorePrefaultTest>)
set_tests_properties(BackingStorePrefault.OnAVirtualDisplay PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=xcb" TIMEOUT 300 RESOURCE_LOCK virtual-display)
reelsmith_test(app/Application/HeapPrefaultTest.cpp LIBS rs_app_application)
# The same with the address space laid out the old way, memory mapped apart below the executable.
add_test(NAME HeapPrefault.InTheLegacyLayout
    COMMAND setarch ${CMAKE_SYSTEM_PROCESSOR} --addr-compat-layout $<TARGET_FILE:test_app_Application_HeapPrefaultTest>)
