reelsmith_test(platform/widgets/LabelsTest.cpp LIBS rs_widgets Qt5::Test)
reelsmith_test(platform/widgets/PreviewImageLabelTest.cpp LIBS rs_widgets Qt5::Test)
reelsmith_test(platform/widgets/DragDropEventFilterTest.cpp LIBS rs_widgets Qt5::Test)
