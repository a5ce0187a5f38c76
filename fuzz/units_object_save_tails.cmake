# The soldiers', items', weapons' and corpses' parts of a saved game as the
# saved-game loader reads them, into a small world whose links must stay
# whole.  Its seeds are written by the tails' own writers (SELF_SEEDS).
halberd_fuzzer(units_object_save_tails SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/units_object_save_tails.cpp
               LIBS halberd_units halberd_shell halberd_world halberd_net SELF_SEEDS)
