reelsmith_test(app/StartUpTest.cpp LIBS rs_app rs_testsupport_plain)
reelsmith_test(app/CoreStartTest.cpp LIBS rs_app rs_testsupport_plain)
reelsmith_test(app/ProgramRunTest.cpp LIBS Qt5::Core)
target_compile_definitions(test_app_ProgramRunTest PRIVATE REELSMITH_PROGRAM="$<TARGET_FILE:reelsmith>"
    REELSMITH_CMAKE="${CMAKE_COMMAND}" REELSMITH_BUILD_DIR="${PROJECT_BINARY_DIR}")
add_dependencies(test_app_ProgramRunTest reelsmith reelsmith-desktop-icons)
