# The vehicle's two network messages (damage and state) as a client reads
# them: any bytes after the framing go to the vehicle reader, which must
# refuse what it cannot read and keep the vehicle's health and flags sane.
# Its seeds are written by the messages' own writers (SELF_SEEDS).
halberd_fuzzer(units_vehicle_messages SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/units_vehicle_messages.cpp
               LIBS halberd_units halberd_shell halberd_world halberd_net SELF_SEEDS)
