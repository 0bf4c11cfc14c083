reelsmith_worker_test(platform/run/TranscoderRunTest.cpp LIBS rs_engine)

# The application side of a conversion as a program of its own, for the test that kills it.
add_executable(test_support_conversion_side platform/run/ConversionApplicationSide.cpp)
target_include_directories(test_support_conversion_side PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(test_support_conversion_side PRIVATE rs_engine)
target_compile_definitions(test_support_conversion_side PRIVATE REELSMITH_CONVERT_PATH="$<TARGET_FILE:reelsmith-convert>")
reelsmith_worker_test(platform/run/OrphanedWorkerTest.cpp LIBS rs_engine)
target_compile_definitions(test_platform_run_OrphanedWorkerTest PRIVATE
    CONVERSION_SIDE_PATH="$<TARGET_FILE:test_support_conversion_side>")
add_dependencies(test_platform_run_OrphanedWorkerTest test_support_conversion_side)
