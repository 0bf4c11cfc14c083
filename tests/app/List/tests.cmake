reelsmith_test(app/listmodel/MediaFileListModelTest.cpp LIBS rs_app rs_app_presets rs_testsupport_qtapp Qt5::Test)
reelsmith_test(app/listmodel/DataItemWidgetTest.cpp LIBS rs_app rs_app_presets rs_testsupport_qtapp Qt5::Test)
reelsmith_test(app/listmodel/FileListTest.cpp LIBS rs_app rs_app_presets rs_testsupport_qtapp Qt5::Test)
# The row form is compiled into rs_app; the tests use its generated header.
set_target_properties(test_app_listmodel_DataItemWidgetTest PROPERTIES AUTOUIC OFF)
set_target_properties(test_app_listmodel_FileListTest PROPERTIES AUTOUIC OFF)
