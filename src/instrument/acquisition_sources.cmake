# Data retrieval, equivalent-time sampling, shielding, roll steps, centring and the simulated
# instrument: part of the instrument layer library.
target_sources(k740instrument PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/acquisition_arm.cpp
    ${CMAKE_CURRENT_LIST_DIR}/acquisition_buffers.cpp
    ${CMAKE_CURRENT_LIST_DIR}/acquisition_random.cpp
    ${CMAKE_CURRENT_LIST_DIR}/acquisition_record.cpp
    ${CMAKE_CURRENT_LIST_DIR}/acquisition_trigger.cpp
    ${CMAKE_CURRENT_LIST_DIR}/auto_center.cpp
    ${CMAKE_CURRENT_LIST_DIR}/data.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ets.cpp
    ${CMAKE_CURRENT_LIST_DIR}/roll_step.cpp
    ${CMAKE_CURRENT_LIST_DIR}/shielding.cpp
    ${CMAKE_CURRENT_LIST_DIR}/simulation.cpp
)
