# The soldiers' five network messages (state, event to the clients, item,
# pair, event to the host) as a client or the host reads them, applied to a
# small world of soldiers and items.  Seeds: messages the soldiers' writers
# make (SELF_SEEDS) and, when the two-machine test has run, the streams it
# recorded (HALBERD_SOLDIER_STREAMS, else halberd_soldier_streams in the
# temporary folder).
halberd_fuzzer(units_soldier_messages SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/units_soldier_messages.cpp
               LIBS halberd_units halberd_shell halberd_world halberd_net SELF_SEEDS)
