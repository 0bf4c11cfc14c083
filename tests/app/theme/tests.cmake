reelsmith_test(app/theme/RowThumbnailsTest.cpp LIBS rs_app rs_testsupport_qtapp)
