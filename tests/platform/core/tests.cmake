reelsmith_test(platform/core/PropertyTest.cpp LIBS rs_core)
reelsmith_test(platform/core/PropertySerializerTest.cpp LIBS rs_core)
reelsmith_test(platform/core/CoreHelpersTest.cpp LIBS rs_core)
reelsmith_test(platform/core/AppLocationsTest.cpp LIBS rs_core)
