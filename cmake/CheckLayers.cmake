# Script mode: cmake -DROOT=<tree> -P CheckLayers.cmake checks the #include lines of the ranked folders under <tree>;
# cmake -DGRAPH=<file> -P CheckLayers.cmake checks a target graph written at configure time. Fails on an edge that
# does not go down a layer, and on a cycle in the graph.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/Layers.cmake)
if(DEFINED ROOT)
  dorvex_check_includes(${ROOT})
endif()
if(DEFINED GRAPH)
  dorvex_check_target_graph(${GRAPH})
endif()
if(NOT DEFINED ROOT AND NOT DEFINED GRAPH)
  message(FATAL_ERROR "usage: cmake -DROOT=<tree> | -DGRAPH=<file> -P CheckLayers.cmake")
endif()
