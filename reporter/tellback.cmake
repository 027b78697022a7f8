# The reporter program's own start-up and dialog (included by this folder's CMakeLists.txt
# once the Tellback target exists): pure rules in tellback_core, the dialog in tellback_dialog.
add_library(tellback_core STATIC tellback_rules.cpp)
target_include_directories(tellback_core PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(tellback_core PUBLIC common_core)

if(VANTO_WINDOWS)
  add_library(tellback_dialog STATIC tellback_dlg.cpp tellback_report_calls.cpp)
  target_link_libraries(tellback_dialog PUBLIC tellback_core reporter_lib common_ui common_win
                        comctl32 shell32 shlwapi ole32)
  target_link_libraries(Tellback PRIVATE tellback_dialog)
  # The reporter shows the lobby's icon.
  target_include_directories(Tellback PRIVATE ${CMAKE_BINARY_DIR}/icons)
  add_dependencies(Tellback lobby_icons)
  set_source_files_properties(Tellback.rc PROPERTIES
    OBJECT_DEPENDS "${CMAKE_BINARY_DIR}/icons/VantoGame.ico;${CMAKE_CURRENT_SOURCE_DIR}/resource.h;${CMAKE_CURRENT_SOURCE_DIR}/Tellback.manifest")
endif()

add_subdirectory(tellback_tests)
