reelsmith_test(platform/proc/FilterSettingsTest.cpp LIBS rs_proc)
