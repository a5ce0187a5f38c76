# The feature-destroyed message a client reads (the bit stream's reads under
# it), applied to a small world of features.  Seeds: messages the host's
# writer makes (SELF_SEEDS).
halberd_fuzzer(units_feature_message SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/units_feature_message.cpp
               LIBS halberd_units halberd_shell halberd_world halberd_net SELF_SEEDS)
