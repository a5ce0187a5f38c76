# The network library's readers: the bit stream's reads, and (as they are
# built) the datagram path, the records, the system messages, the host
# enumeration query and answer, a client's bundle of messages, the connect
# data, the rewrite of an oversized packet's fragments in a received
# datagram, and the opening of a packed one.  Every target writes its own seeds through the library's
# writers (SELF_SEEDS).
halberd_fuzzer(net_bit_stream SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/net_bit_stream.cpp
               LIBS halberd_net SELF_SEEDS)
halberd_fuzzer(net_datagram SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/net_datagram.cpp LIBS halberd_net SELF_SEEDS)
halberd_fuzzer(net_records SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/net_records.cpp LIBS halberd_net SELF_SEEDS)
halberd_fuzzer(net_enumeration SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/net_enumeration.cpp LIBS platform_dplay8 SELF_SEEDS)
halberd_fuzzer(net_bundle SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/net_bundle.cpp LIBS platform_dplay8 SELF_SEEDS)
halberd_fuzzer(net_connect_data SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/net_connect_data.cpp LIBS halberd_net SELF_SEEDS)
halberd_fuzzer(net_enet_fragments SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/net_enet_fragments.cpp LIBS platform_dplay8
               SELF_SEEDS)
halberd_fuzzer(net_enet_packed SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/net_enet_packed.cpp LIBS platform_dplay8
               SELF_SEEDS)
