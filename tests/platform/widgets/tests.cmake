reelsmith_test(platform/widgets/LabelsTest.cpp LIBS rs_widgets Qt5::Test)
reelsmith_test(platform/widgets/PreviewImageLabelTest.cpp LIBS rs_widgets Qt5::Test)
reelsmith_test(platform/widgets/DragDropEventFilterTest.cpp LIBS rs_widgets Qt5::Test)
# The editor's saved preset is converted by the worker.
reelsmith_worker_test(platform/widgets/PresetDialogTest.cpp LIBS rs_widgets rs_testsupport_qtapp Qt5::Test)
set_target_properties(test_platform_widgets_PresetDialogTest PROPERTIES AUTOUIC OFF)
reelsmith_test(platform/widgets/PlayerWidgetsTest.cpp LIBS rs_widgets rs_testsupport_qtapp Qt5::Test)
reelsmith_test(platform/widgets/SelectionFrameTest.cpp LIBS rs_widgets rs_testsupport_qtapp)
reelsmith_test(platform/widgets/RColorPickerTest.cpp LIBS rs_widgets rs_testsupport_qtapp Qt5::Test)
