reelsmith_test(app/Presets/OutputSizeSliderTest.cpp LIBS rs_app_presets rs_testsupport_qtapp Qt5::Test)
# The preset browser's tests run on one application object with a real settings store.
reelsmith_test(app/Presets/PresetItemsTest.cpp LIBS rs_app_presets rs_testsupport_qtapp Qt5::Test)
reelsmith_test(app/Presets/PresetTilesTest.cpp LIBS rs_app_presets rs_testsupport_qtapp Qt5::Test)
reelsmith_test(app/Presets/PresetTilePicturesTest.cpp LIBS rs_app_presets rs_testsupport_qtapp Qt5::GuiPrivate)
# Its own application, on a screen of two device pixels per pixel.
reelsmith_test(app/Presets/PresetTilePicturesHiDpiTest.cpp LIBS rs_app_presets rs_testsupport_home)
reelsmith_test(app/Presets/PresetsFillerTest.cpp LIBS rs_app_presets rs_testsupport_frameworkapp Qt5::Test)
reelsmith_test(app/Presets/PresetsWidgetTest.cpp LIBS rs_app_presets rs_testsupport_frameworkapp Qt5::Test Qt5::GuiPrivate)
# The browser's forms are compiled into the presets library; the tests use their generated headers.
set_target_properties(test_app_Presets_PresetsWidgetTest PROPERTIES AUTOUIC OFF)
reelsmith_test(app/Presets/PresetsControllerTest.cpp LIBS rs_app_presets rs_testsupport_frameworkapp Qt5::Test)
reelsmith_test(app/Presets/DeviceDetectionDialogTest.cpp LIBS rs_app_presets rs_testsupport_frameworkapp Qt5::Test)
set_target_properties(test_app_Presets_DeviceDetectionDialogTest PROPERTIES AUTOUIC OFF)
reelsmith_test(app/Presets/PresetSummaryPanelsTest.cpp LIBS rs_app_presets rs_testsupport_qtapp Qt5::Test)
reelsmith_test(app/Presets/OutputPathEditorTest.cpp LIBS rs_app_presets rs_testsupport_qtapp Qt5::Test)
reelsmith_worker_test(app/Presets/OutputSizeConversionTest.cpp LIBS rs_app_presets rs_testsupport_qtapp)
reelsmith_test(app/Presets/OutputSizeCopiedItemTest.cpp LIBS rs_app_presets rs_testsupport_qtapp Qt5::Test)
