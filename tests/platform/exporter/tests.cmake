reelsmith_test(platform/exporter/ITunesExportModuleTest.cpp LIBS rs_exporter)
