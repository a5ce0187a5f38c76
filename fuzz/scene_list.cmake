# The scene list reader (a count and the model files to load), with two model
# files beside the list.  Seeds: lists the target writes itself.
halberd_fuzzer(scene_list SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/scene_list.cpp
               LIBS halberd_scene halberd_world SELF_SEEDS)
