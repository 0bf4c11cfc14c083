reelsmith_test(platform/run/TranscoderRunTest.cpp LIBS rs_engine)
target_compile_definitions(test_platform_run_TranscoderRunTest PRIVATE
    REELSMITH_CONVERT_PATH="$<TARGET_FILE:reelsmith-convert>")
add_dependencies(test_platform_run_TranscoderRunTest reelsmith-convert)
