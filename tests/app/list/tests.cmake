reelsmith_test(app/list/StreamsPanelTest.cpp LIBS rs_app Qt5::Test)
reelsmith_test(app/list/SubtitlesPanelTest.cpp LIBS rs_app Qt5::Test)
reelsmith_test(app/list/SizeButtonsTest.cpp LIBS rs_app Qt5::Test)
reelsmith_test(app/list/DragDropListViewTest.cpp LIBS rs_app Qt5::Test)
