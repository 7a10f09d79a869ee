# The rooms of the house: each folder of sources is a static library of its
# own, and the code reaches a room's headers by the folder's name
# ("decode/FfmpegDemuxer.h"). A library's include folder holds its room
# alone (a link to the sources), so a header of a room the library does not
# link, however it is spelled, is not found; tests/include_graph.py holds
# the rules that linking cannot state.
#
#   quorl_room(TARGET FOLDER SOURCES file... [PUBLIC lib...] [PRIVATE lib...])
#
# FOLDER is relative to the calling CMakeLists.txt ("decode", or "." for the
# folder itself); the room's name is the folder's.
function(quorl_room target folder)
  cmake_parse_arguments(ROOM "" "" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
  get_filename_component(sources "${CMAKE_CURRENT_SOURCE_DIR}/${folder}" ABSOLUTE)
  get_filename_component(room "${sources}" NAME)
  list(TRANSFORM ROOM_SOURCES PREPEND "${folder}/")
  add_library(${target} STATIC ${ROOM_SOURCES})
  set(root "${PROJECT_BINARY_DIR}/rooms/${target}")
  file(MAKE_DIRECTORY "${root}")
  file(CREATE_LINK "${sources}" "${root}/${room}" SYMBOLIC)
  target_include_directories(${target} PUBLIC "${root}")
  target_link_libraries(${target} PUBLIC ${ROOM_PUBLIC} PRIVATE ${ROOM_PRIVATE})
endfunction()
