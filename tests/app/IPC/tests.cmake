# The message bus: its wire format, and members in processes of their own (the BusPeer program).
reelsmith_test(app/IPC/Bazaar/WireTest.cpp LIBS rs_app_ipc_bazaar rs_testsupport_plain)
add_executable(test-bus-peer app/IPC/Bazaar/BusPeer.cpp)
target_link_libraries(test-bus-peer PRIVATE rs_app_ipc_bazaar)
# Qt's own local socket is the foreign peer here: members written apart from the bus's code, as the
# sibling programs are. Only these tests use Qt Network.
find_package(Qt5 5.15 REQUIRED COMPONENTS Network)
reelsmith_test(app/IPC/Bazaar/ContextTest.cpp LIBS rs_app_ipc_bazaar rs_testsupport_qtapp Qt5::Network)
reelsmith_test(app/IPC/Bazaar/BusTest.cpp LIBS rs_app_ipc_bazaar rs_testsupport_qtapp Qt5::Network)
target_compile_definitions(test_app_IPC_Bazaar_BusTest PRIVATE BUS_PEER_PATH="$<TARGET_FILE:test-bus-peer>")
add_dependencies(test_app_IPC_Bazaar_BusTest test-bus-peer)

# The packet reader under libFuzzer (clang): built when the option is on and clang++ is found, and run
# for a few seconds as a test on the seed corpus in tests/data/bus-packets. The README says how to run
# it longer.
if(REELSMITH_BUILD_FUZZ)
    find_program(REELSMITH_CLANGXX NAMES clang++ clang++-14)
    if(REELSMITH_CLANGXX)
        set(bus_fuzz ${CMAKE_CURRENT_BINARY_DIR}/fuzz-bus-packet-reader)
        set(bus_src ${PROJECT_SOURCE_DIR}/app/IPC/Bazaar)
        set(bus_fuzz_sources ${CMAKE_CURRENT_SOURCE_DIR}/app/IPC/Bazaar/PacketReaderFuzz.cpp ${bus_src}/Wire.cpp
            ${bus_src}/IOUtils.cpp ${bus_src}/LocalAccess.cpp)
        get_target_property(qt_core_includes Qt5::Core INTERFACE_INCLUDE_DIRECTORIES)
        add_custom_command(OUTPUT ${bus_fuzz}
            COMMAND ${REELSMITH_CLANGXX} -std=c++17 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined
                -fno-sanitize-recover=undefined -I${PROJECT_SOURCE_DIR}/app "-I$<JOIN:${qt_core_includes},;-I>"
                ${bus_fuzz_sources} -lQt5Core -lglog -o ${bus_fuzz}
            DEPENDS ${bus_fuzz_sources} ${bus_src}/Wire.h ${bus_src}/IOUtils.h ${bus_src}/LocalAccess.h
                ${bus_src}/Bazaar.h
            COMMAND_EXPAND_LISTS VERBATIM
            COMMENT "Building the bus packet reader's fuzz target with clang")
        add_custom_target(bus-fuzz-target ALL DEPENDS ${bus_fuzz})
        file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/bus-fuzz-corpus)
        add_test(NAME BusPacketReaderFuzz
            COMMAND ${bus_fuzz} -max_total_time=10 -rss_limit_mb=1024 -timeout=10
                ${CMAKE_CURRENT_BINARY_DIR}/bus-fuzz-corpus ${CMAKE_CURRENT_SOURCE_DIR}/data/bus-packets
            WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    else()
        message(STATUS "clang++ not found: the bus packet reader's fuzz target is not built")
    endif()
endif()

# The text protocol, the IPC controller with a peer process, and the program itself on the bus.
reelsmith_test(app/IPC/Protocols/DefaultProtocolTest.cpp LIBS rs_app_ipc_protocol rs_testsupport_plain)
reelsmith_test(app/IPC/IPCController/IPCControllerTest.cpp LIBS rs_app_ipc_controller rs_testsupport_qtapp)
target_compile_definitions(test_app_IPC_IPCController_IPCControllerTest PRIVATE BUS_PEER_PATH="$<TARGET_FILE:test-bus-peer>")
add_dependencies(test_app_IPC_IPCController_IPCControllerTest test-bus-peer)
reelsmith_test(app/IPC/ProgramBusTest.cpp LIBS rs_app rs_testsupport_plain)
target_compile_definitions(test_app_IPC_ProgramBusTest PRIVATE BUS_PEER_PATH="$<TARGET_FILE:test-bus-peer>")
add_dependencies(test_app_IPC_ProgramBusTest test-bus-peer)
