# Tests of data retrieval, equivalent-time sampling, shielding, roll steps, centring and the
# simulated instrument.
k740_test(acquisition_tests
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/acquisition_fake_device.cpp
        ${CMAKE_CURRENT_LIST_DIR}/auto_center_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/data_ets_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/data_virtual_instrument_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/data_modes_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ets_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/roll_step_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/shielding_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/simulation_test.cpp
    LIBS k740instrument k740virtual)
