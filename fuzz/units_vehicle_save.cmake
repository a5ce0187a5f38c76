# The vehicle's part of a saved game as the saved-game loader reads it: any
# bytes go to the tail reader, which must refuse what is cut short and keep
# the vehicle's words within their ranges.  Its seeds are written by the
# tail's own writer (SELF_SEEDS).
halberd_fuzzer(units_vehicle_save SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/units_vehicle_save.cpp
               LIBS halberd_units halberd_shell halberd_world halberd_net SELF_SEEDS)
